#include "MultiEnvelopeFollower.h"

MultiEnvelopeFollower::MultiEnvelopeFollower() noexcept
    : attackCoefficient (std::exp (-0.142)), releaseCoefficient (std::exp (-0.00142))
{
}

void MultiEnvelopeFollower::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (spec.sampleRate > 0.0)
        sampleRate = spec.sampleRate;

    crest.prepare (sampleRate);
    updateTimeConstants();
    state.assign (spec.numChannels, 0.0);
}

void MultiEnvelopeFollower::updateTimeConstants() noexcept
{
    expFactor = (double) timeBase * -juce::MathConstants<double>::twoPi / sampleRate;
    attackCoefficient = EnvelopeFollower::coefficientFor (expFactor, attackTime);
    releaseCoefficient = EnvelopeFollower::coefficientFor (expFactor, releaseTime);
}

void MultiEnvelopeFollower::setAttackTime (double ms) noexcept
{
    attackTime = ms;
    attackCoefficient = EnvelopeFollower::coefficientFor (expFactor, ms);
}

void MultiEnvelopeFollower::setReleaseTime (double ms) noexcept
{
    releaseTime = ms;
    releaseCoefficient = EnvelopeFollower::coefficientFor (expFactor, ms);
}

void MultiEnvelopeFollower::reset() noexcept
{
    std::fill (state.begin(), state.end(), 0.0);
}

void MultiEnvelopeFollower::setTimeBase (float newTimeBase) noexcept
{
    timeBase = newTimeBase;
    updateTimeConstants();
}
