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
}

void EnvelopeTimes::setAttackTime (double ms) noexcept
{
    attackTime = ms;
    attackCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeTimes::setReleaseTime (double ms) noexcept
{
    releaseTime = ms;
    releaseCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeTimes::setTimeBase (float newTimeBase) noexcept
{
    timeBase = newTimeBase;
    updateTimeConstants();
}
