#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    Tells its owner when a component starts or stops showing on screen: its own visibility, an
    ancestor's (the editor hides its panels behind the About card), its parent chain or its window.
    Panels use it to stop their polling timers while nobody can see them.

    Message thread only. The watched component must outlive the watcher (make it a member).
*/
class ShowingWatcher : private juce::ComponentMovementWatcher
{
public:
    ShowingWatcher (juce::Component& watched, std::function<void (bool showing)> onShowingChanged)
        : juce::ComponentMovementWatcher (&watched),
          callback (std::move (onShowingChanged)),
          component (watched)
    {
    }

private:
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override {}
    void componentVisibilityChanged() override
    {
        if (callback != nullptr)
            callback (component.isShowing());
    }

    std::function<void (bool)> callback;
    juce::Component& component;
};
