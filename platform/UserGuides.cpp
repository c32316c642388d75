/*
 * Both functions only join path text onto the shared folder and never check that the guide exists,
 * so callers must test the result themselves.
 */
#include "UserGuides.h"

#include "SharedDocumentsFolder.h"

juce::File userGuideFolder (const juce::String& makerName, const juce::String& productName)
{
    return sharedDocumentsFolder().getChildFile (makerName).getChildFile (productName).getChildFile ("User Guides");
}

juce::File userGuideFile (const juce::String& makerName, const juce::String& productName, const juce::String& suffix)
{
    return userGuideFolder (makerName, productName).getChildFile (productName + " User Guide-" + suffix);
}
