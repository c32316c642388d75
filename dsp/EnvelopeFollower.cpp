#include "EnvelopeFollower.h"

#include "SampleRate.h"

EnvelopeTimes::EnvelopeTimes (float initialTimeBase) noexcept
    : timeBase (initialTimeBase),
      attackCoefficient (std::exp (-0.142)),
      releaseCoefficient (std::exp (-0.00142))
{
}

void EnvelopeTimes::setSampleRate (double rate) noexcept
{
    sampleRate = samplerate::usable (rate);
    updateTimeConstants();
}

void EnvelopeTimes::updateTimeConstants() noexcept
{
    expFactor = (double) timeBase * -juce::MathConstants<double>::twoPi / sampleRate;
    attackCoefficient = coefficientFor (expFactor, attackTime);
    releaseCoefficient = coefficientFor (expFactor, releaseTime);
    coefficientsMade = true;
}

bool EnvelopeTimes::holdsCoefficientFor (double ms, double timeInUse) const noexcept
{
    // Owners set their times every block; the same time (to the sign) gives the same exp().
    return coefficientsMade && ms == timeInUse && std::signbit (ms) == std::signbit (timeInUse);
}

void EnvelopeTimes::setAttackTime (double ms) noexcept
{
    if (holdsCoefficientFor (ms, attackTime))
        return;

    attackTime = ms;
    attackCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeTimes::setReleaseTime (double ms) noexcept
{
    if (holdsCoefficientFor (ms, releaseTime))
        return;

    releaseTime = ms;
    releaseCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeTimes::setTimeBase (float newTimeBase) noexcept
{
    timeBase = newTimeBase;
    updateTimeConstants();
}
