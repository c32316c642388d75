#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ShowingWatcher.h"

#include <atomic>

// What the lower bar and the tape deck share: reading the processor's parameter values.

/** A parameter's current value from the processor's storage (0 when the parameter is missing). */
inline float loadParameterValue (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
