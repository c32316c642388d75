#pragma once

#include <juce_core/juce_core.h>

class PluginProcessor;

/** Once per fuzzing process: JUCE initialised and the documents folder pointed at a scratch
    folder, so presets and options written by the code under test never reach a real user's files. */
namespace fuzzsupport
{
void initialiseOnce();
juce::File scratchFolder();

/** Two prepared processors that live for the whole run: what one stores, the other restores
    from whatever values it holds. */
PluginProcessor& firstInstance();
PluginProcessor& secondInstance();

/** Restores bytes into the first instance, as a host or a preset load does, and aborts when the
    rules of state blocks break: a refused block changes nothing; an accepted one is stored within
    the size limit, and that store is taken by the other instance, which stores the same bytes,
    and by the first one again. Then a block is processed. */
void checkStateRoundTrip (const void* data, size_t size);
}
