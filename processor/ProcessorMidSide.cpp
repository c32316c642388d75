// Mid/side conversion and the mid/side (band-split) stage of the chain. The conversions read and
// write channels 0 and 1; their callers run them only on blocks with two or more channels.
#include "PluginProcessor.h"

namespace
{
    constexpr double bandSplitResonance = (double) 0.55f;

    // The band split's cut-off: 38 Hz at an amount of 0 %, rising by 52 Hz to 90 Hz at 100 %. The
    // processor keeps the amount at 1 %, so the side is high-passed at 38.52 Hz.
    constexpr float bandSplitLowestHz = 38.0f;
    constexpr float bandSplitSpanHz = 52.0f;
    constexpr double dcBlockHz = 3.0;

    // The stage works 24 dB down so the saturators see a small signal.
    const double stageDown = std::pow (10.0, -1.2);
    const double stageUp = std::pow (10.0, 1.2);
    const double differenceBoost = (double) std::pow (10.0f, 0.3f);
    const double shaperInputGain = 1.0 + std::pow (10.0, -0.95) + 1.0;
    const double shaperOutputGain = std::pow (10.0, 0.95) - 1.0 - 1.0;
}

void PluginProcessor::toMid (juce::AudioBuffer<double>& buffer) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Rounded to single precision: the stage's residue depends on it.
        const auto mid = (double) (float) ((left[i] + right[i]) * 0.5);
        left[i] = mid;
        right[i] = mid;
    }
}

void PluginProcessor::toSide (juce::AudioBuffer<double>& buffer) noexcept
{
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double side = (left[i] - right[i]) * 0.5;
        left[i] = side;
        right[i] = side;
    }
}

void PluginProcessor::fromMidSide (const juce::AudioBuffer<double>& mid, const juce::AudioBuffer<double>& side,
                                   juce::AudioBuffer<double>& out) noexcept
{
    out.clear();
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);
    const auto* m = mid.getReadPointer (0);
    const auto* s = side.getReadPointer (0);
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        left[i] = m[i] + s[i];
        right[i] = m[i] - s[i];
    }
}

void PluginProcessor::addAndCopy (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& source,
                                  juce::AudioBuffer<double>& destination)
{
    for (int c = 0; c < destination.getNumChannels(); ++c)
        target.addFrom (c, 0, source, c, 0, destination.getNumSamples());

    if (&destination != &target)
        destination.makeCopyOf (target, true);
}

void PluginProcessor::setBandSplitFrequency (float amount)
{
    const float cutoff = bandSplitLowestHz + bandSplitSpanHz * amount / 100.0f;
    bandSplitFilter->setCutoffFrequency ((double) cutoff);
    bandSplitFilter->setResonance (bandSplitResonance);
}

void PluginProcessor::applyMidSideShapers (juce::AudioBuffer<double>& buffer) noexcept
{
    // Each shaper works sample by sample on its own state per channel, so one after the other
    // over the block gives what alternating them sample by sample gives.
    midSideShapers[1]->process (buffer);
    midSideShapers[0]->process (buffer);
}

void PluginProcessor::prepareMidSideStage (const juce::dsp::ProcessSpec& spec)
{
    bandSplitFilter->prepare (spec);
    bandSplitFilter->setType (juce::dsp::StateVariableTPTFilterType::highpass);

    midSideShapers[1]->prepare (spec);
    midSideShapers[0]->prepare (spec);
    midSideShapers[1]->setDCBlockFrequency ((float) dcBlockHz);
    midSideShapers[0]->setDCBlockFrequency ((float) dcBlockHz);
    midSideShapers[1]->setDrive (0.0f);
    midSideShapers[0]->setDrive (0.0f);

    setBandSplitFrequency (bandSplitAmount);

    const int channels = (int) spec.numChannels;
    const int samples = (int) spec.maximumBlockSize;
    for (auto* scratch : { &midSideX, &midSideM, &midSideS, &midSideV })
        scratch->prepare (channels, samples);
}

void PluginProcessor::processMidSideStage (juce::AudioBuffer<double>& work)
{
    if (currentNumChannels <= 1 || work.getNumChannels() < 2)
        return;

    auto& x = midSideX.copyOf (work);
    x.applyGain (stageDown);

    auto& m = midSideM.copyOf (x);
    auto& s = midSideS.copyOf (x);
    toMid (m);
    toSide (s);

    {
        juce::dsp::AudioBlock<double> block (s);
        bandSplitFilter->process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    fromMidSide (m, s, x);
    x.applyGain (stageUp);

    // x now holds the rebuilt block minus the block itself.
    for (int c = 0; c < x.getNumChannels(); ++c)
    {
        auto* out = x.getWritePointer (c);
        const auto* in = work.getReadPointer (c);
        for (int i = 0; i < x.getNumSamples(); ++i)
            out[i] -= (in[i] * stageDown) * stageUp;
    }

    auto& v = midSideV.copyOf (x);
    v.applyGain (differenceBoost);
    toMid (v);
    v.applyGain (shaperInputGain);
    applyMidSideShapers (v);
    v.applyGain (shaperOutputGain);
    v.applyGain (-1.0);

    addAndCopy (work, v, work);
}
