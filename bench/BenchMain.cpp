// The benchmark main: presets and options go to a scratch folder, never the user's documents.
#include <benchmark/benchmark.h>
#include <juce_core/juce_core.h>

#include "SharedDocumentsFolder.h"

int main (int argc, char** argv)
{
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("k507-bench");
    scratch.createDirectory();
    setSharedDocumentsFolderOverride (scratch);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    scratch.deleteRecursively();
    return 0;
}
