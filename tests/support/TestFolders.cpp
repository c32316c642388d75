/*
 * Hands out numbered folders below one static home folder, which setHome must fill before the
 * first ScopedFolder is made.
 */
#include "TestFolders.h"

#include "SharedDocumentsFolder.h"

namespace testfolders
{
namespace
{
    juce::File& homeFolder()
    {
        static juce::File folder;
        return folder;
    }
}

void setHome (const juce::File& h) { homeFolder() = h; }
juce::File home() { return homeFolder(); }

ScopedFolder::ScopedFolder()
{
    static std::atomic<int> counter { 0 };
    folder = home().getChildFile ("scoped-" + juce::String (++counter));
    folder.deleteRecursively();
    folder.createDirectory();
}

ScopedFolder::~ScopedFolder() { folder.deleteRecursively(); }

ScopedDocumentsFolder::ScopedDocumentsFolder()
    : previous (sharedDocumentsFolder())
{
    setSharedDocumentsFolderOverride (documents.get());
}

// Runs before the members are destroyed, so the override has already left the temporary folder
// when that is deleted; nested objects must end in reverse order.
ScopedDocumentsFolder::~ScopedDocumentsFolder() { setSharedDocumentsFolderOverride (previous); }

juce::File ScopedDocumentsFolder::presetFolder() const
{
    return documents.get().getChildFile ("Quorin Velmont").getChildFile ("K507 VQH Tape").getChildFile ("Presets");
}
}
