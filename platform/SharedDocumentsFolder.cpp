/*
 * Picks the folder in order of preference: the override if one is set, then the system's documents
 * folder, then the application data folder. The override is shared by all threads and touched only
 * under its lock.
 */
#include "SharedDocumentsFolder.h"

namespace
{
    juce::CriticalSection overrideLock;
    juce::File& overrideFolder()
    {
        static juce::File folder;
        return folder;
    }
}

juce::File sharedDocumentsFolder()
{
    {
        const juce::ScopedLock sl (overrideLock);
        if (overrideFolder() != juce::File())
            return overrideFolder();
    }

#if JUCE_LINUX || JUCE_BSD
    const auto systemFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
#else
    const auto systemFolder = juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
#endif

    // A missing folder is created here, so a mere query can write to disk; if creation fails, the
    // fallback below applies.
    if (systemFolder != juce::File() && (systemFolder.isDirectory() || systemFolder.createDirectory()))
        return systemFolder;

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

void setSharedDocumentsFolderOverride (const juce::File& folder)
{
    const juce::ScopedLock sl (overrideLock);
    overrideFolder() = folder;
}
