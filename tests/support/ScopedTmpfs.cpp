/*
 * Mounts a size-limited tmpfs over a folder, then lets a test make writes there fail by filling it
 * or remounting it read-only.
 */
#include "ScopedTmpfs.h"

#include <sys/mount.h>
#include <unistd.h>

ScopedTmpfs::ScopedTmpfs (const juce::File& where, int kilobytes) : folder (where)
{
    folder.createDirectory();
    const auto options = "size=" + juce::String (kilobytes) + "k";
    mounted = geteuid() == 0
        && mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;
}

ScopedTmpfs::~ScopedTmpfs()
{
    // MNT_DETACH takes the mount out of the tree even while files in it are still open.
    if (mounted)
        umount2 (folder.getFullPathName().toRawUTF8(), MNT_DETACH);
}

bool ScopedTmpfs::remountReadOnly()
{
    return mounted && mount ("tmpfs", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool ScopedTmpfs::fill (const juce::String& fileName)
{
    juce::FileOutputStream filler (folder.getChildFile (fileName));
    if (! filler.openedOk())
        return false;

    const juce::HeapBlock<char> chunk (256, true);
    for (;;)
    {
        filler.write (chunk, 256);
        // Without the flush, bytes would wait in the stream's buffer and the full disk would show
        // up late.
        filler.flush();
        if (filler.getStatus().failed())
            return true;
    }
}
