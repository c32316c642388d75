// Meters: four peak slots and four VU meters (input left and right, output left and right). The
// audio thread writes them; the editor and the VU timer read them, without locks.
#include "ProcessorMeters.h"

#include "Decibels.h"

namespace
{
    float levelDb (double gain) noexcept
    {
        return (float) decibels::dbOfGain (gain);
    }
}

ProcessorMeters::ProcessorMeters()
{
    for (int k = 0; k < 4; ++k)
    {
        peakLevels[(size_t) k].store (floorDb);
        peakLevelsShown[(size_t) k].store (floorDb);
        peakPending[(size_t) k].store (false);
    }
}

void ProcessorMeters::prepare (const juce::dsp::ProcessSpec& spec, int busChannels)
{
    numChannels = busChannels;
    const double blockSize = (double) juce::jmax (1u, spec.maximumBlockSize);
    historyLength = (int) (2.0 * std::pow (1024.0 / blockSize, 0.2));
    if (historyLength < 1)
        historyLength = 16;

    for (auto& history : histories)
    {
        history.clearQuick();
        history.insertMultiple (0, 0.0f, historyLength);
    }

    for (auto& vu : vuLevels)
        vu.requestReset ((int) std::floor (0.5 * spec.sampleRate), floorDb);
}

void ProcessorMeters::updatePeak (const juce::AudioBuffer<double>& buffer, int channel, int slot) noexcept
{
    const int c = numChannels > 1 ? channel : 0;
    if (c >= buffer.getNumChannels())
        return;

    const float level = levelDb (buffer.getRMSLevel (c, 0, buffer.getNumSamples()));

    auto& history = histories[(size_t) slot];
    const int length = historyLength;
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

void ProcessorMeters::updateVu (const juce::AudioBuffer<double>& buffer, int channel, int meter, int busChannels) noexcept
{
    const bool present = channel < busChannels && channel < buffer.getNumChannels();
    const float level = present ? levelDb (buffer.getMagnitude (channel, 0, buffer.getNumSamples()))
                                : floorDb;
    if (channel == 0 || channel == 1)
        vuLevels[(size_t) meter].pushBlockLevel (level);
}

float ProcessorMeters::getPeakLevel (int side, int channel) noexcept
{
    const size_t slot = (side == 0 ? 0u : 2u) + (channel == 0 ? 0u : 1u);

    if (peakPending[slot].exchange (false, std::memory_order_acquire))
    {
        const double taken = peakLevels[slot].exchange ((double) floorDb, std::memory_order_relaxed);
        peakLevelsShown[slot].store (taken, std::memory_order_relaxed);
        return (float) taken;
    }
    return (float) peakLevelsShown[slot].load (std::memory_order_relaxed);
}

float ProcessorMeters::getVuLevel (int side, int channel, int busChannels) noexcept
{
    if ((side != 0 && side != 1) || (channel != 0 && channel != 1))
        return floorDb;

    const int meter = (channel == 1 && busChannels > 1) ? 1 : 0;
    return (float) vuLevels[(size_t) (side * 2 + meter)].getValue();
}

void ProcessorMeters::advanceVu (double sampleRate) noexcept
{
    // 0.1 s of steps per 50 ms tick: a meter falls to the floor in five ticks at any block size.
    const int steps = (int) (float) (sampleRate * (double) 0.1f);
    for (auto& vu : vuLevels)
        vu.advance (steps);
}
