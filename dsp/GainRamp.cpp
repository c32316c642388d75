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
    rampRemaining = 0;
}

void GainRamp::setMinimumRampSamples (int samples) noexcept
{
    minimumRampSamples = juce::jmax (0, samples);
    rampRemaining = 0;
}

void GainRamp::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    const float end = (float) target.load (std::memory_order_relaxed);

    // A target that moved during a long ramp: a new ramp from where the gain is.
    if (rampRemaining > 0 && end != rampTarget)
    {
        previous.exchange (rampGain, std::memory_order_relaxed);
        rampRemaining = 0;
    }

    if (rampRemaining == 0)
    {
        const float from = (float) previous.load (std::memory_order_relaxed);
        if (n < minimumRampSamples && from != end)
        {
            rampGain = from;
            rampTarget = end;
            rampRemaining = minimumRampSamples;
            rampStep = (double) (end - from) / (double) minimumRampSamples;
        }
    }

    if (rampRemaining > 0)
    {
        processLongRamp (buffer, n);
        return;
    }

    const float start = (float) previous.load (std::memory_order_relaxed);
    const double step = (double) (end - start) / (double) (float) n;

    // A gain that stays at 1 changes no sample.
    if (start == 1.0f && end == 1.0f)
        return;

    if (! buffer.hasBeenCleared())
    {
        // A gain that holds scales every sample by the same factor: the ramp's running sum would
        // only add zeros to it. A zero or subnormal gain is left to the ramp, whose sum can turn
        // it into +0 (with denormals treated as zero).
        const bool holds = step == 0.0 && std::isnormal (start);
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* data = buffer.getWritePointer (c);
            if (holds)
            {
                const double g = start;
                for (int i = 0; i < n; ++i)
                    data[i] *= g;
                continue;
            }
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

void GainRamp::processLongRamp (juce::AudioBuffer<double>& buffer, int n) noexcept
{
    const int steps = juce::jmin (n, rampRemaining);
    if (! buffer.hasBeenCleared())
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* data = buffer.getWritePointer (c);
            double g = rampGain;
            for (int i = 0; i < n; ++i)
            {
                data[i] *= i < steps ? g : (double) rampTarget;
                g += rampStep;
            }
        }
    }

    rampRemaining -= steps;
    rampGain = rampRemaining > 0 ? rampGain + rampStep * (double) steps : (double) rampTarget;
    previous.exchange (rampGain, std::memory_order_relaxed);
}
