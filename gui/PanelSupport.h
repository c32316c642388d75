#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

// What the lower bar and the tape deck share: knowing when they are on screen, drawing their art
// at the current size cheaply, and reading the processor's parameter values.

/**
    Tells a panel when it starts or stops being on screen: visible together with every parent, in a
    window that is not minimised. Panels run their timers only meanwhile, so a hidden or minimised
    editor costs nothing.

    JUCE notifies visibility, parent and peer changes of any ancestor; taking a window off the
    desktop without deleting it sends nothing, so a timer that finds itself running calls
    stoppedShowing() first.
*/
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& target, std::function<void (bool showing)> onChange)
        : juce::ComponentMovementWatcher (&target), component (target), callback (std::move (onChange))
    {
    }

    /** The state last reported to the callback. */
    bool isShowing() const noexcept { return showing; }

    /** Re-reads the state (reporting a change) and says whether the panel was showing and no
        longer is. */
    bool stoppedShowing()
    {
        const bool was = showing;
        update();
        return was && ! showing;
    }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { update(); }
    void componentVisibilityChanged() override { update(); }

    void update()
    {
        const bool now = component.isShowing();
        if (now == showing)
            return;
        showing = now;
        if (callback)
            callback (now);
    }

    juce::Component& component;
    std::function<void (bool)> callback;
    bool showing = false;
};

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
