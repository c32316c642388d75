#pragma once

#include <juce_core/juce_core.h>

/** Once per fuzzing process: JUCE initialised and the documents folder pointed at a scratch
    folder, so presets and options written by the code under test never reach a real user's files. */
namespace fuzzsupport
{
void initialiseOnce();
juce::File scratchFolder();
}
