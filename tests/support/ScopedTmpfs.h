#pragma once

#include <juce_core/juce_core.h>

/** A small tmpfs mounted over a folder for the object's lifetime: a full disk or a read-only
    folder for tests that must see a write fail. Needs root; mounting may also be refused (then
    isMounted is false and the test decides what to do). */
class ScopedTmpfs
{
public:
    ScopedTmpfs (const juce::File& where, int kilobytes);
    ~ScopedTmpfs();

    bool isMounted() const noexcept { return mounted; }
    bool remountReadOnly();

    /** Writes a file of zeros until the disk is full, so that no further byte fits. */
    bool fill (const juce::String& fileName = "filler.bin");

private:
    juce::File folder;
    bool mounted = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTmpfs)
};
