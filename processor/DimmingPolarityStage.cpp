/*
 * Scales the block in place, first by the dimming gain weighted with the tape fade, then by a
 * polarity factor; each step is skipped while its switch leaves the signal alone.
 */
#include "DimmingPolarityStage.h"

void DimmingPolarityStage::process (juce::AudioBuffer<double>& buffer, const DimmingSequence& dimming, const SwitchFade& tape,
                                    const SwitchFade& polarity, bool realtime) noexcept
{
    // The dimming acts on the tape block's share of the output.
    if (! tape.isOff() && realtime && dimming.dimsThisBlock())
    {
        const int n = buffer.getNumSamples();
        const bool whole = tape.isOn();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* x = buffer.getWritePointer (c);
            // Mid-fade only the tape share dims: a tape gain of 0.5 and a dimming gain of 0.6 give
            // 1 + 0.5 * (0.6 - 1) = 0.8.
            for (int i = 0; i < n; ++i)
                x[i] *= whole ? dimming.gain (i) : 1.0 + tape.gain (i) * (dimming.gain (i) - 1.0);
        }
    }

    if (polarity.isOn())
    {
        invertPolarity (buffer);
    }
    else if (! polarity.isOff())
    {
        const int n = buffer.getNumSamples();
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* x = buffer.getWritePointer (c);
            // The factor falls from 1 through 0 at half fade to -1, where it meets the plain
            // negation above.
            for (int i = 0; i < n; ++i)
                x[i] *= 1.0 - 2.0 * polarity.gain (i);
        }
    }
}

void DimmingPolarityStage::invertPolarity (juce::AudioBuffer<double>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::negate (buffer.getWritePointer (c), buffer.getReadPointer (c), buffer.getNumSamples());
}
