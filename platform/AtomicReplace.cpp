/*
 * Renames one file onto the other with a single operating-system call on either platform and
 * passes its outcome back as a bool.
 */
#include "AtomicReplace.h"

#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cstdio>
#endif

bool replaceFileAtomically (const juce::File& replacement, const juce::File& target)
{
#if JUCE_WINDOWS
    return MoveFileExW (replacement.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
        != 0;
#else
    // Success is 0 here but non-zero from MoveFileExW, hence the opposite comparisons.
    return std::rename (replacement.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
#endif
}
