/*
 * Three timers hand over to one another in timerCallback(): start() launches the first and each
 * stage starts the next as it ends. They share progress, which paintOverChildren() turns into the
 * veil's alpha.
 */
#include "TransitionComponent.h"

TransitionComponent::TransitionComponent()
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
}

void TransitionComponent::start (std::function<void()> newAction, int periodMs)
{
    // A fade already running continues from its current level towards black; its pending
    // action or fade-out is dropped, so the action runs once, with the latest state.
    stopTimer (actionTimer);
    stopTimer (fadeOutTimer);
    action = std::move (newAction);
    period = juce::jmax (1, periodMs);
    // Starting a timer that already runs only gives it the new period, so the fade-in needs no
    // stop above.
    startTimer (fadeInTimer, period);
}

bool TransitionComponent::isRunning() const
{
    return isTimerRunning (fadeInTimer) || isTimerRunning (actionTimer) || isTimerRunning (fadeOutTimer);
}

juce::uint8 TransitionComponent::veilAlpha (float p) noexcept
{
    // Written as a negation so that NaN also gives 0; 0.2 gives 51.
    if (! (p > 0.0f))
        return 0;
    if (p >= 1.0f)
        return 255;
    return (juce::uint8) juce::roundToInt (p * 255.0f);
}

void TransitionComponent::paintOverChildren (juce::Graphics& g)
{
    if (progress > 0.0f)
        g.fillAll (juce::Colour (0xff000000).withAlpha (veilAlpha (progress)));
}

void TransitionComponent::timerCallback (int timerID)
{
    switch (timerID)
    {
        case fadeInTimer:
            progress += 0.1f;
            if (progress >= 1.0f)
            {
                stopTimer (fadeInTimer);
                startTimer (actionTimer, period);
                // Lands on exactly 1, whatever rounding the 0.1 steps have gathered.
                progress = 1.0f;
            }
            break;

        case actionTimer:
            // Timers repeat, so without this stop the action would run again on the next tick.
            stopTimer (actionTimer);
            startTimer (fadeOutTimer, period);
            if (action)
                action();
            break;

        case fadeOutTimer:
            progress -= 0.1f;
            if (progress <= 0.0f)
            {
                stopTimer (fadeOutTimer);
                progress = 0.0f;
            }
            break;

        default:
            return;
    }
    repaint();
}
