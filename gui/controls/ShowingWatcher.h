#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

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
        : juce::ComponentMovementWatcher (&target),
          component (target),
          callback (std::move (onChange))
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
