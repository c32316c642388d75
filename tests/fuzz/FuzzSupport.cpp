#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include "SharedDocumentsFolder.h"

namespace fuzzsupport
{
juce::File scratchFolder()
{
    static const juce::File folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("k507-fuzz-" + juce::String (juce::Time::currentTimeMillis()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

void initialiseOnce()
{
    static juce::ScopedJuceInitialiser_GUI* juce = [] {
        setSharedDocumentsFolderOverride (scratchFolder());
        return new juce::ScopedJuceInitialiser_GUI();
    }();
    juce::ignoreUnused (juce);
}
}
