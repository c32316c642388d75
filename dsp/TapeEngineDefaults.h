#pragma once

#include <juce_core/juce_core.h>

/**
    The tape engine's one configuration: entry i is the value TapeEngine::prepare() gives setting
    index i (65 entries, indices 0 ... 64). The editor's options button applies the same table
    again. Read-only after start-up.
*/
extern const juce::Array<float> tapeEngineDefaults;
