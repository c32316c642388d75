/*
 * Holds one open file for the object's lifetime and takes or drops an exclusive lock through it,
 * with one implementation for Windows and one for POSIX. The constructor only opens the file, so a
 * failure there shows up later as isOpen() and tryLock() returning false. The locked flag mirrors
 * the system's state and makes repeated tryLock() and unlock() calls harmless.
 */
#include "FileLock.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#if JUCE_WINDOWS

FileLock::FileLock (const juce::File& lockFile)
{
    const auto path = lockFile.getFullPathName();
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

    auto h = CreateFileW (path.toWideCharPointer(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr);

    // A lock file made by another user may be read-only for us; a read handle can lock it too.
    if (h == INVALID_HANDLE_VALUE)
        h = CreateFileW (path.toWideCharPointer(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);

    // CreateFileW signals failure with INVALID_HANDLE_VALUE, not null; mapping it to nullptr
    // leaves the other methods one value to test.
    handle = (h == INVALID_HANDLE_VALUE) ? nullptr : h;
}

FileLock::~FileLock()
{
    unlock();
    if (handle != nullptr)
        CloseHandle ((HANDLE) handle);
}

bool FileLock::isOpen() const noexcept { return handle != nullptr; }

bool FileLock::tryLock()
{
    // Asking again while holding the lock would fail, since LockFileEx refuses an overlapping
    // exclusive lock even through the same handle.
    if (locked || handle == nullptr)
        return locked;

    OVERLAPPED overlapped {};
    locked = LockFileEx ((HANDLE) handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &overlapped) != 0;
    return locked;
}

void FileLock::unlock()
{
    if (! locked)
        return;

    // The zeroed offset and the length of 1 must name the same byte range that tryLock() locked.
    OVERLAPPED overlapped {};
    UnlockFileEx ((HANDLE) handle, 0, 1, 0, &overlapped);
    locked = false;
}

#else

FileLock::FileLock (const juce::File& lockFile)
{
    const auto path = lockFile.getFullPathName();
    descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    // A lock file made by another user may be read-only for us; flock works on it all the same.
    if (descriptor < 0)
        descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
}

FileLock::~FileLock()
{
    unlock();
    if (descriptor >= 0)
        ::close (descriptor);
}

bool FileLock::isOpen() const noexcept { return descriptor >= 0; }

bool FileLock::tryLock()
{
    if (locked || descriptor < 0)
        return locked;

    // A signal can interrupt flock with EINTR, which says nothing about the lock, so only that
    // error is retried; a lock held elsewhere ends the loop at once.
    int result;
    do
        result = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    locked = (result == 0);
    return locked;
}

void FileLock::unlock()
{
    if (! locked)
        return;

    ::flock (descriptor, LOCK_UN);
    locked = false;
}

#endif
