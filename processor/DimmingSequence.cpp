/*
 * Turns a chain of linear ramps into one gain per sample. A start aims the ramp downwards; each
 * block then advances the position, and whenever a ramp is complete the step rules pick the next
 * target or end the sequence. Position and phase carry over between blocks, so ramps may span
 * them.
 */
#include "DimmingSequence.h"

#include <cmath>

namespace
{
    float bottomGain() noexcept { return std::pow (10.0f, 0.05f * DimmingSequence::bottomDb); }
}

void DimmingSequence::prepare (double sampleRate, int maximumBlockSize)
{
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    stepSamples = juce::jmax (1, (int) std::lround (stepSeconds * rate));
    gains.assign ((size_t) juce::jmax (1, maximumBlockSize), 1.0);
    stop();
}

void DimmingSequence::stop() noexcept
{
    phase = Phase::rest;
    from = to = 1.0f;
    position = 0;
    switchDue = false;
    dimmedBlock = false;
}

void DimmingSequence::start() noexcept
{
    // Read before the ramp fields change, since it depends on them; a restart then continues
    // without a jump.
    const float now = (float) gainNow();
    phase = Phase::down;
    from = now;
    to = juce::jlimit (0.0f, 1.0f, now - stepSize);
    position = 0;
}

double DimmingSequence::gainNow() const noexcept
{
    if (phase == Phase::rest)
        return 1.0;
    return (double) from + (double) (to - from) * (double) position / (double) stepSamples;
}

void DimmingSequence::nextStep() noexcept
{
    // The gain has reached `to`: the step rules of the sequence.
    const float reached = to;
    position = 0;
    from = reached;

    if (phase == Phase::down)
    {
        // The bottom is about 0.501, so from 1 the fifth step, near 0.5, turns the ramp round.
        if (bottomGain() >= reached)
        {
            switchDue = true;
            phase = Phase::up;
            to = juce::jlimit (0.0f, 1.0f, reached + stepSize);
        }
        else
        {
            to = juce::jlimit (0.0f, 1.0f, reached - stepSize);
        }
    }
    else if (phase == Phase::up)
    {
        // Equality is reached because the limit cuts any overshoot to exactly 1.
        if (reached == 1.0f)
        {
            phase = Phase::rest;
            from = to = 1.0f;
        }
        else
            to = juce::jlimit (0.0f, 1.0f, reached + stepSize);
    }
}

bool DimmingSequence::beginBlock (int numSamples) noexcept
{
    const int n = juce::jmax (0, numSamples);
    if ((size_t) n > gains.size())
        gains.resize ((size_t) n, 1.0); // a block longer than prepared: once, as a fallback

    switchDue = false;
    // Noted before the loop, so a block in which the sequence ends still applies its gains.
    dimmedBlock = phase != Phase::rest;
    if (! dimmedBlock)
        return false; // at rest every gain is 1, and nothing reads them

    for (int i = 0; i < n; ++i)
    {
        if (phase != Phase::rest && ++position >= stepSamples)
            nextStep();
        gains[(size_t) i] = gainNow();
    }
    return switchDue;
}
