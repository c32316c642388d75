#pragma once

#include <juce_core/juce_core.h>

/**
    Where the user guides live: files an installer puts below the shared documents folder (see
    sharedDocumentsFolder), "<maker>/<product>/User Guides/<product> User Guide-<suffix>", one per
    language and reading mode. The plug-in never writes them; it only opens one that exists.
*/
juce::File userGuideFolder (const juce::String& makerName, const juce::String& productName);

/** The guide with this suffix (e.g. "EN.pdf", "EN_D.pdf") inside userGuideFolder. */
juce::File userGuideFile (const juce::String& makerName, const juce::String& productName, const juce::String& suffix);
