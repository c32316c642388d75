/*
 * Rates a stage by comparing levels on either side of it. measureInput() keeps the level before
 * the stage, and measureOutput() subtracts the level after it and feeds the difference to a
 * smoother, so the two have to run in that order on each block.
 */
#include "GainReductionMeter.h"

#include "Decibels.h"

#include <cmath>

void GainReductionMeter::prepare (double sampleRate)
{
    reduction.reset ((int) std::floor (fallSeconds * sampleRate));
    reduction.setCurrentAndTargetValue (0.0);
    shownDb.store (0.0);
}

float GainReductionMeter::levelDb (const juce::AudioBuffer<double>& block) noexcept
{
    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();

    float sum = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        sum += (float) block.getRMSLevel (c, 0, numSamples);
    const float rms = numChannels > 0 ? sum / (float) numChannels : 0.0f;

    return decibels::dbOfGain (rms);
}

void GainReductionMeter::measureInput (const juce::AudioBuffer<double>& block) noexcept
{
    inputDb = levelDb (block);
}

void GainReductionMeter::measureOutput (const juce::AudioBuffer<double>& block) noexcept
{
    const float outputDb = levelDb (block);

    // The fall moves on by this block before the comparison: a meter at 6 dB that falls to 5.9
    // here jumps back up for a reading of 5.95.
    reduction.skip (block.getNumSamples());

    const double measured = (double) (inputDb - outputDb);
    if (measured > reduction.getCurrentValue())
        reduction.setCurrentAndTargetValue (measured);
    else
        reduction.setTargetValue (measured);

    shownDb.store (reduction.getCurrentValue(), std::memory_order_relaxed);
}
