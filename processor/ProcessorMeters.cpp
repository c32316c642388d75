// Meters: four peak slots and four VU meters (input left and right, output left and right). The
// audio thread writes them; the editor and the VU timer read them, without locks.
#include "PluginProcessor.h"

#include "Decibels.h"

namespace
{
    float levelDb (double gain) noexcept
    {
        return (float) decibels::dbOfGain (gain);
    }
}

void PluginProcessor::prepareMeters (const juce::dsp::ProcessSpec& spec)
{
    const double blockSize = (double) juce::jmax (1u, spec.maximumBlockSize);
    meterHistoryLength = (int) (2.0 * std::pow (1024.0 / blockSize, 0.2));
    if (meterHistoryLength < 1)
        meterHistoryLength = 16;

    for (auto& history : meterHistories)
    {
        history.clearQuick();
        history.insertMultiple (0, 0.0f, meterHistoryLength);
    }

    for (auto& vu : vuLevels)
        vu.requestReset ((int) std::floor (0.5 * spec.sampleRate), meterFloorDb);
}

void PluginProcessor::updatePeakLevel (const juce::AudioBuffer<double>& buffer, int channel, int slot) noexcept
{
    const int c = currentNumChannels > 1 ? channel : 0;
    if (c >= buffer.getNumChannels())
        return;

    const float level = levelDb (buffer.getRMSLevel (c, 0, buffer.getNumSamples()));

    auto& history = meterHistories[(size_t) slot];
    const int length = meterHistoryLength;
    // The oldest level drops out at the front, the block's level goes in at the back.
    auto* levels = history.data();
    const int shifted = juce::jmin (length - 1, history.size() - 1);
    for (int i = 0; i < shifted; ++i)
        levels[i] = levels[i + 1];
    if (length - 1 < history.size())
        levels[length - 1] = level;
    else
        history.add (level); // only before the first preparation

    levels = history.data();
    const int summed = juce::jmin (length, history.size());
    float sum = 0.0f;
    for (int i = 0; i < summed; ++i)
        sum += levels[i];
    const double mean = (double) (sum / (float) length);

    auto& peak = peakLevels[(size_t) slot];
    auto current = peak.load (std::memory_order_relaxed);
    while (mean > current && ! peak.compare_exchange_weak (current, mean, std::memory_order_relaxed))
    {
    }
    peakPending[(size_t) slot].store (true, std::memory_order_release);
}

void PluginProcessor::updateVuLevel (const juce::AudioBuffer<double>& buffer, int channel, VuMeterRamp& ramp) noexcept
{
    const bool present = channel < getMainBusNumOutputChannels() && channel < buffer.getNumChannels();
    const float level = present ? levelDb (buffer.getMagnitude (channel, 0, buffer.getNumSamples()))
                                : meterFloorDb;
    if (channel == 0 || channel == 1)
        ramp.pushBlockLevel (level);
}

float PluginProcessor::getPeakLevel (int side, int channel)
{
    const size_t slot = (side == 0 ? 0u : 2u) + (channel == 0 ? 0u : 1u);

    if (peakPending[slot].exchange (false, std::memory_order_acquire))
    {
        const double taken = peakLevels[slot].exchange ((double) meterFloorDb, std::memory_order_relaxed);
        peakLevelsShown[slot].store (taken, std::memory_order_relaxed);
        return (float) taken;
    }
    return (float) peakLevelsShown[slot].load (std::memory_order_relaxed);
}

float PluginProcessor::getVuLevel (int side, int channel)
{
    if ((side != 0 && side != 1) || (channel != 0 && channel != 1))
        return meterFloorDb;

    const int meter = (channel == 1 && getMainBusNumOutputChannels() > 1) ? 1 : 0;
    return (float) vuLevels[(size_t) (side * 2 + meter)].getValue();
}

void PluginProcessor::advanceVuMeters() noexcept
{
    // 0.1 s of steps per 50 ms tick: a meter falls to the floor in five ticks at any block size.
    const int steps = (int) (float) (currentSampleRate * (double) 0.1f);
    for (auto& vu : vuLevels)
        vu.advance (steps);
}

double PluginProcessor::getBandLevelValue (int band) const noexcept
{
    return band >= 0 && band < (int) bands.size() ? bands[(size_t) band].getLevelValue() : 0.0;
}
