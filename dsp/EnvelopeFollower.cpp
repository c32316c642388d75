#include "EnvelopeFollower.h"

EnvelopeFollower::EnvelopeFollower() noexcept
    : attackCoefficient (std::exp (-0.142)), releaseCoefficient (std::exp (-0.00142))
{
}

void EnvelopeFollower::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    if (spec.sampleRate > 0.0)
        sampleRate = spec.sampleRate;

    updateTimeConstants();
    state = 0.0f;
}

void EnvelopeFollower::updateTimeConstants() noexcept
{
    expFactor = (double) timeBase * -juce::MathConstants<double>::twoPi / sampleRate;
    attackCoefficient = coefficientFor (expFactor, attackTime);
    releaseCoefficient = coefficientFor (expFactor, releaseTime);
}

void EnvelopeFollower::setAttackTime (double ms) noexcept
{
    attackTime = ms;
    attackCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeFollower::setReleaseTime (double ms) noexcept
{
    releaseTime = ms;
    releaseCoefficient = coefficientFor (expFactor, ms);
}

void EnvelopeFollower::setTimeBase (float newTimeBase) noexcept
{
    timeBase = newTimeBase;
    updateTimeConstants();
}
