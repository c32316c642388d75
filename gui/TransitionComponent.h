#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    The black veil over the editor while it changes height after an expand toggle: it fades in
    (timer 0, +0.1 per tick), runs its action once at full black (timer 1), then fades out
    (timer 2, -0.1 per tick). It lets every click through and stays a transparent child of the
    editor afterwards.

    A new start while a fade runs continues from the current veil level: the other steps are
    stopped first, so the veil always ends clear and the action runs once per start. An empty
    action is never called.

    Message thread only.
*/
class TransitionComponent : public juce::Component,
                            public juce::MultiTimer
{
public:
    TransitionComponent();

    /** Sets the action and fades in from the current level (restarting a running fade). */
    void start (std::function<void()> newAction, int periodMs = 5);

    void paintOverChildren (juce::Graphics& g) override;
    void timerCallback (int timerID) override;

    /** True while any step of the fade is pending. */
    bool isRunning() const;

    /** The veil's alpha (0 .. 255) for a progress value. */
    static juce::uint8 veilAlpha (float progress) noexcept;

    enum TimerIds { fadeInTimer = 0,
                    actionTimer = 1,
                    fadeOutTimer = 2 };

    std::function<void()> action;
    float progress = 0.0f;

private:
    int period = 5;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransitionComponent)
};
