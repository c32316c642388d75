/*
 * Steps a fade position between 0 and length, one step a sample, and maps it to a raised-cosine
 * gain. The target setters change the heading and the hold but leave the position, so a turn
 * mid-fade continues from the gain reached. beginMovingBlock() works on copies of position and
 * hold and leaves the outcome in nextPosition and nextHold, which endBlock() commits, so mix() can
 * run several times within a block.
 */
#include "SwitchFade.h"

#include <cmath>

void SwitchFade::prepare (double sampleRate, int maximumBlockSize, double fadeSeconds)
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    length = juce::jmax (1, (int) std::lround (fadeSeconds * rate));
    gains.assign ((size_t) juce::jmax (1, maximumBlockSize), 0.0);
    position = heading ? length : 0;
    hold = 0;
}

void SwitchFade::setTarget (bool on) noexcept
{
    if (on == heading)
        return;
    heading = on;
    hold = 0;
}

void SwitchFade::setTargetAfterHold (bool on, double holdSeconds) noexcept
{
    // A repeated call must not restart the hold: counted afresh every block, it could put the fade
    // off for good.
    if (on == heading)
        return;
    heading = on;
    hold = (int) std::lround (juce::jmax (0.0, holdSeconds) * rate);
}

void SwitchFade::jumpTo (bool on) noexcept
{
    heading = on;
    position = on ? length : 0;
    hold = 0;
}

double SwitchFade::gainAt (int p) const noexcept
{
    if (p <= 0)
        return 0.0;
    if (p >= length)
        return 1.0;
    return 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (double) p / (double) length);
}

void SwitchFade::beginMovingBlock (int numSamples) noexcept
{
    blockSamples = juce::jmax (0, numSamples);
    if ((size_t) blockSamples > gains.size())
        gains.resize ((size_t) blockSamples); // a block longer than prepared: once, as a fallback

    int p = position;
    int h = hold;
    nextPosition = p;
    nextHold = h;
    steadyBlock = isSteady();
    if (steadyBlock)
        return; // every gain of the block is the same: gain() answers without the table

    for (int i = 0; i < blockSamples; ++i)
    {
        // The position moves before its gain is read: with length 240, a fade from 0 starts at
        // gainAt (1) and reaches exactly 1 on its 240th sample.
        if (h > 0)
            --h;
        else
            p = heading ? juce::jmin (length, p + 1) : juce::jmax (0, p - 1);
        gains[(size_t) i] = gainAt (p);
    }
    nextPosition = p;
    nextHold = h;
}

void SwitchFade::mix (juce::AudioBuffer<double>& offThenResult, const juce::AudioBuffer<double>& on) const noexcept
{
    const int channels = juce::jmin (offThenResult.getNumChannels(), on.getNumChannels());
    const int n = juce::jmin (blockSamples, offThenResult.getNumSamples(), on.getNumSamples());
    for (int c = 0; c < channels; ++c)
    {
        auto* y = offThenResult.getWritePointer (c);
        const auto* x = on.getReadPointer (c);
        for (int i = 0; i < n; ++i)
        {
            const double g = gain (i);
            y[i] = g >= 1.0 ? x[i] : y[i] + g * (x[i] - y[i]); // the end of a fade is the "on" path exactly
        }
    }
}
