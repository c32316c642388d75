#pragma once

#include <juce_core/juce_core.h>

/**
    An exclusive lock on a file that other processes respect: the preset folder's writers in every
    host that runs the plug-in take it around each pass, so two processes never edit one preset
    file at the same time.

    The lock is advisory (only code that asks for it is kept out) and belongs to this object: two
    FileLock objects on the same file exclude each other even inside one process. The operating
    system releases it when the process ends, so a crashed writer never leaves the folder locked.

    POSIX: flock on the opened file. Windows: LockFileEx on the first byte.
    Not for the audio thread: it opens a file.
*/
class FileLock
{
public:
    /** Opens (creating it when missing) the lock file; takes no lock yet. The folder must exist. */
    explicit FileLock (const juce::File& lockFile);

    /** Releases the lock, if held, and closes the file. */
    ~FileLock();

    /** Tries once to take the lock without waiting. True when this object holds it afterwards. */
    bool tryLock();

    /** Releases the lock; does nothing when it is not held. */
    void unlock();

    bool isLocked() const noexcept { return locked; }

    /** False when the lock file could not be opened (then tryLock always fails). */
    bool isOpen() const noexcept;

private:
#if JUCE_WINDOWS
    void* handle = nullptr;
#else
    int descriptor = -1;
#endif
    bool locked = false;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
