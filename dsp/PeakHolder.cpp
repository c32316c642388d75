/*
 * Turns one level per block into a held, then falling display value. update() applies a pending
 * reset, counts the hold, moves the glide once the hold has expired, and only then compares the
 * new input and publishes the result for getValue().
 */
#include "PeakHolder.h"

PeakHolder::PeakHolder()
{
    value.reset (glideLength());
}

int PeakHolder::glideLength() const noexcept
{
    // 1000 ms at 44100 Hz gives 44100 steps; a negative time gives 0, which makes the value jump
    // to rest.
    return juce::jmax (0, (int) std::floor (releaseTime / 1000.0f * spec.sampleRate));
}

void PeakHolder::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    value.reset (glideLength());
    publish();
}

void PeakHolder::setReleaseTime (float ms)
{
    releaseTime = ms;
    value.reset (glideLength());
    value.setCurrentAndTargetValue (restValue);
    publish();
}

void PeakHolder::setHoldTime (float ms)
{
    holdTime = ms;
}

void PeakHolder::restartHold() noexcept
{
    // A timer runs in whole milliseconds and never faster than one per millisecond.
    const int ms = juce::jmax (1, (int) holdTime);
    // Rounded up, so 1 ms at 44100 Hz holds for 45 samples.
    holdSamples = (juce::int64) std::ceil (ms * spec.sampleRate / 1000.0);
    holdElapsed = 0;
    holdExpired.store (false, std::memory_order_relaxed);
}

void PeakHolder::timerCallback (int timerID) noexcept
{
    if (timerID == 0)
        holdExpired.store (true, std::memory_order_relaxed);
}

void PeakHolder::reset() noexcept
{
    resetPending.store (true, std::memory_order_release);
    // Readers see rest at once, while the glide itself is left to the audio thread.
    shownValue.store (restValue, std::memory_order_relaxed);
}

void PeakHolder::applyReset() noexcept
{
    value.setCurrentAndTargetValue (restValue);
}

void PeakHolder::update (double x, int numSamples) noexcept
{
    if (resetPending.exchange (false, std::memory_order_acquire))
        applyReset();

    numSamples = juce::jmax (0, numSamples);
    if (holdElapsed >= 0 && ! holdExpired.load (std::memory_order_relaxed))
    {
        holdElapsed += numSamples;
        if (holdElapsed >= holdSamples)
            holdExpired.store (true, std::memory_order_relaxed);
    }

    const bool expired = holdExpired.load (std::memory_order_relaxed);
    if (expired)
        value.skip (numSamples);

    const double current = value.getCurrentValue();
    if ((x > 0.0 && x > current) || (x < 0.0 && x < current))
    {
        value.setCurrentAndTargetValue (x);
        restartHold();
    }
    else if (expired)
    {
        // Repeating an unchanged target does not restart the glide, so this may run at each
        // update.
        value.setTargetValue (restValue);
    }

    publish();
}
