// The benchmark main: presets and options go to a scratch folder, never the user's documents.
// JUCE's GUI is initialised for the whole run (the editor benchmarks need a message thread).
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "SharedDocumentsFolder.h"

int main (int argc, char** argv)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("k507-bench");
    scratch.createDirectory();
    setSharedDocumentsFolderOverride (scratch);

    {
        juce::ScopedJuceInitialiser_GUI gui;
        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    scratch.deleteRecursively();
    return 0;
}
