#include "DryWetStage.h"

#include "SampleRate.h"

#include <cmath>

namespace
{
    // Size of the wet buffer before the first preparation.
    constexpr int initialChannels = 2;
    constexpr int initialSamples = 4096;
    // The framework's mixer glides its gains over this time.
    constexpr double mixerGlideSeconds = 0.05;
}

DryWetStage::DryWetStage()
    : wetBuffer (initialChannels, initialSamples)
{
    wetBuffer.clear();
    mixer.setMixingRule (rule);
    mixer.setWetMixProportion (wetProportion);
}

void DryWetStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    const juce::dsp::ProcessSpec safeSpec { samplerate::usable (spec.sampleRate),
                                            juce::jmax ((juce::uint32) 1, spec.maximumBlockSize),
                                            juce::jmax ((juce::uint32) 1, spec.numChannels) };

    wetBuffer.setSize ((int) safeSpec.numChannels, (int) safeSpec.maximumBlockSize);
    wetBuffer.clear();
    mixer.prepare (safeSpec);

    preparedChannels = (int) safeSpec.numChannels;
    chunkSize = (int) safeSpec.maximumBlockSize;
    // Preparation puts the mixer's gains on their targets at once.
    glideSamples = (int) std::floor (mixerGlideSeconds * safeSpec.sampleRate);
    glideSamplesLeft = 0;
}

void DryWetStage::process (juce::AudioBuffer<double>& io) noexcept
{
    const int channels = juce::jmin (io.getNumChannels(), wetBuffer.getNumChannels(), preparedChannels);
    const int samples = juce::jmin (io.getNumSamples(), wetBuffer.getNumSamples());
    if (channels <= 0 || samples <= 0 || chunkSize <= 0)
        return;

    if (glideSamplesLeft == 0 && rule == juce::dsp::DryWetMixingRule::linear)
    {
        mixSettledLinear (io, channels, samples);
        return;
    }

    const bool inPlace = &io == &wetBuffer;
    juce::dsp::AudioBlock<double> dry (io);
    juce::dsp::AudioBlock<double> wet (wetBuffer);
    dry = dry.getSubsetChannelBlock (0, (size_t) channels);
    wet = wet.getSubsetChannelBlock (0, (size_t) channels);

    for (int start = 0; start < samples; start += chunkSize)
    {
        const auto length = (size_t) juce::jmin (chunkSize, samples - start);
        mixer.pushDrySamples (dry.getSubBlock ((size_t) start, length));
        mixer.mixWetSamples (wet.getSubBlock ((size_t) start, length));
    }

    if (! inPlace)
        for (int c = 0; c < channels; ++c)
            io.copyFrom (c, 0, wetBuffer, c, 0, samples);

    glideSamplesLeft = juce::jmax (0, glideSamplesLeft - samples);
}

void DryWetStage::mixSettledLinear (juce::AudioBuffer<double>& io, int channels, int samples) noexcept
{
    // With its gains settled on the linear rule the mixer scales the wet block by p and adds the
    // dry block scaled by 1 - p; without latency its dry FIFO only hands each block straight
    // back. So the same products and sums in one pass, left in both buffers as the mixer leaves them.
    const double wetGain = wetProportion;
    const double dryGain = 1.0 - wetProportion;
    for (int c = 0; c < channels; ++c)
    {
        auto* y = io.getWritePointer (c);
        auto* w = wetBuffer.getWritePointer (c);
        for (int i = 0; i < samples; ++i)
        {
            const double mixed = w[i] * wetGain + y[i] * dryGain;
            w[i] = mixed;
            y[i] = mixed;
        }
    }
}

void DryWetStage::setMixingRule (juce::dsp::DryWetMixingRule newRule) noexcept
{
    if (newRule != rule)
        glideSamplesLeft = glideSamples;
    rule = newRule;
    mixer.setMixingRule (rule);
}

void DryWetStage::setMixingRule (int ruleNumber) noexcept
{
    using Rule = juce::dsp::DryWetMixingRule;
    if (ruleNumber >= (int) Rule::linear && ruleNumber <= (int) Rule::squareRoot4p5dB)
        setMixingRule ((Rule) ruleNumber);
}

void DryWetStage::setWetMixProportion (double proportion) noexcept
{
    if (! std::isfinite (proportion))
        return;

    const double next = juce::jlimit (0.0, 1.0, proportion);
    if (next != wetProportion)
        glideSamplesLeft = glideSamples;
    wetProportion = next;
    mixer.setWetMixProportion (wetProportion);
}

void DryWetStage::settle() noexcept
{
    // The mixer's reset jumps both gains to their targets; its dry delay holds nothing (no latency).
    mixer.reset();
    glideSamplesLeft = 0;
}
