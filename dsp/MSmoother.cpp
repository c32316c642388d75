/*
 * Turns the speed and the sample rate into the factor each step uses, worked out again whenever
 * either is set.
 */
#include "MSmoother.h"

#include "SampleRate.h"

namespace
{
    // Speeds describe the glide at this rate.
    constexpr float referenceRate = 44100.0f;
}

void MSmoother::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;
    updateFactor();
}

void MSmoother::setSpeed (double newSpeed) noexcept
{
    if (newSpeed > 0.0)
        speed = newSpeed;

    updateFactor();
}

void MSmoother::updateFactor() noexcept
{
    // The clamp applies only here: getSpeed() still returns the speed as it was given.
    const double s = juce::jlimit (minSpeed, maxSpeed, speed);
    const double rate = samplerate::usable (spec.sampleRate);
    factor = (double) ((float) s * referenceRate) / rate;
}
