#pragma once

#include <juce_core/juce_core.h>

/**
    Moves replacement over target in one step: a reader sees either the old or the new file,
    never none, and on failure both files stay as they were.

    juce::File::replaceFileIn cannot promise that: when the rename fails it deletes the target
    and copies instead. POSIX: rename(). Windows: MoveFileExW with replace-existing and
    write-through. Both files must be on the same volume (same folder, for our writers).
    Not for the audio thread.
*/
bool replaceFileAtomically (const juce::File& replacement, const juce::File& target);
