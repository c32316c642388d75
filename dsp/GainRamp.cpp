#include "GainRamp.h"

#include <cmath>

void GainRamp::setTargetGain (float gain) noexcept
{
    if (std::isfinite (gain))
        target.exchange ((double) gain, std::memory_order_relaxed);
}

void GainRamp::setGain (float gain) noexcept
{
    if (! std::isfinite (gain))
        return;

    const float g = juce::jlimit (0.0f, maxGain, gain);
    previous.exchange ((double) g, std::memory_order_relaxed);
    target.exchange ((double) g, std::memory_order_relaxed);
}

void GainRamp::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    const float start = (float) previous.load (std::memory_order_relaxed);
    const float end = (float) target.load (std::memory_order_relaxed);
    const double step = (double) (end - start) / (double) (float) n;

    if (! buffer.hasBeenCleared())
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* data = buffer.getWritePointer (c);
            double g = start;
            for (int i = 0; i < n; ++i)
            {
                data[i] *= g;
                g += step;
            }
        }
    }

    // The next block starts where this ramp was heading, even when the target moved meanwhile.
    previous.exchange ((double) end, std::memory_order_relaxed);
}
