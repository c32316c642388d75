/*
 * Turns attack and release times into per-sample decay coefficients: a new rate or time base
 * recomputes both, while a new time touches only its own and skips the exponential when nothing
 * changed.
 */
#include "EnvelopeFollower.h"

#include "SampleRate.h"

#include <cstring>

// Release comes first: -0.142 / 100 ms, then -0.142 / 1 ms. The time base takes effect only from
// updateTimeConstants().
EnvelopeTimes::EnvelopeTimes (float initialTimeBase) noexcept
    : timeBase (initialTimeBase),
      coefficients { std::exp (-0.00142), std::exp (-0.142) }
{
}

void EnvelopeTimes::setSampleRate (double rate) noexcept
{
    sampleRate = samplerate::usable (rate);
    updateTimeConstants();
}

void EnvelopeTimes::updateTimeConstants() noexcept
{
    // At 48000 Hz and time base 1000 this is about -0.1309, so 1 ms gives exp (-0.1309), about
    // 0.877.
    expFactor = (double) timeBase * -juce::MathConstants<double>::twoPi / sampleRate;
    coefficients[attackIndex] = coefficientFor (expFactor, attackTime);
    coefficients[releaseIndex] = coefficientFor (expFactor, releaseTime);
    attackCoefficientFactor = releaseCoefficientFactor = expFactor;
}

void EnvelopeTimes::updateCoefficient (double& coefficient, double& time, double& factor, double ms) noexcept
{
    // Bit for bit: the same bits give the same coefficient, whatever the value.
    const bool unchanged = std::memcmp (&ms, &time, sizeof (double)) == 0
        && std::memcmp (&expFactor, &factor, sizeof (double)) == 0;
    time = ms;
    if (unchanged)
        return;

    // Remembered so that repeating the same time skips the exponential.
    factor = expFactor;
    coefficient = coefficientFor (expFactor, ms);
}

void EnvelopeTimes::setAttackTime (double ms) noexcept
{
    updateCoefficient (coefficients[attackIndex], attackTime, attackCoefficientFactor, ms);
}

void EnvelopeTimes::setReleaseTime (double ms) noexcept
{
    updateCoefficient (coefficients[releaseIndex], releaseTime, releaseCoefficientFactor, ms);
}

void EnvelopeTimes::setTimeBase (float newTimeBase) noexcept
{
    timeBase = newTimeBase;
    updateTimeConstants();
}
