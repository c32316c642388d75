/*
 * Filters the signal with a low and a high shelf, using one of two identically tuned pairs chosen
 * by place. Frequencies and Qs are fixed in prepare, while gains arrive separately.
 */
#include "ShelfStage.h"

namespace
{
    constexpr double lowQ = 0.15, highQ = 0.6;
    constexpr float lowFrequency = 65.406f, highFrequency = 2637.02f;
}

void ShelfStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The gains stay as they are: they follow the parameters.
    for (auto* pair : { &late, &early })
    {
        pair->low.prepare (spec);
        pair->low.setQ (lowQ, lowQ);
        pair->low.setFrequency (lowFrequency, lowFrequency);
        pair->high.prepare (spec);
        pair->high.setQ (highQ, highQ);
        pair->high.setFrequency (highFrequency, highFrequency);
    }
}

void ShelfStage::setLowGain (double gain) noexcept
{
    // The getters read the late pair alone, so they speak for both only while every setter updates
    // both.
    late.low.setGain (gain, gain);
    early.low.setGain (gain, gain);
}

void ShelfStage::setHighGain (double gain) noexcept
{
    late.high.setGain (gain, gain);
    early.high.setGain (gain, gain);
}

void ShelfStage::process (juce::AudioBuffer<double>& work, ChainSwitches& switches, ChainSwitches::Switch place)
{
    // Any place other than earlyShelves selects the late pair.
    auto& pair = place == ChainSwitches::earlyShelves ? early : late;
    switches.run (place, work, [&] (juce::AudioBuffer<double>& b) {
        // The shelf switches run inside the place's switch, on the buffer it passes in, low shelf
        // first.
        switches.run (ChainSwitches::lowShelf, b, [&] (juce::AudioBuffer<double>& c) { pair.low.process (c); });
        switches.run (ChainSwitches::highShelf, b, [&] (juce::AudioBuffer<double>& c) { pair.high.process (c); });
    });
}
