#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ShowingWatcher.h"

#include <atomic>
#include <functional>
#include <vector>

// What the lower bar and the tape deck share: drawing their art
// at the current size cheaply, and reading the processor's parameter values.

/**
    Images drawn stretched into rectangles, each resampled once for the size it is drawn at rather
    than at every paint: the reels repaint about a hundred times a second, and resampling the
    frames (and the art under them) each time would cost far more than the blits. An image drawn
    at its own size is drawn as it is. Slots are numbered by the caller (a frame index, say).
*/
class PrescaledImages
{
public:
    /** Draws source into area, rounded to whole pixels, at the context's opacity; slot names the
        cached copy. A null source draws nothing. */
    void draw (juce::Graphics&, const juce::Image& source, int slot, juce::Rectangle<float> area);

private:
    juce::Point<int> size;
    std::vector<juce::Image> scaled;
};

/** A parameter's current value from the processor's storage (0 when the parameter is missing). */
inline float loadParameterValue (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
