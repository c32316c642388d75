#pragma once

#include <juce_core/juce_core.h>

/**
    The folder that all users of the machine share for documents: where the preset folder and the
    user guides live.

    Windows and macOS: the system's common documents folder. Linux: the user's documents folder
    (XDG aware), because the system-wide answer there (/opt) is not writable. When neither can be
    found, the user's application data folder.
*/
juce::File sharedDocumentsFolder();

/** Points sharedDocumentsFolder() somewhere else (tests use a temporary folder); an empty File
    restores the system's answer. */
void setSharedDocumentsFolderOverride (const juce::File& folder);
