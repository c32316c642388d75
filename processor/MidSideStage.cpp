#include "MidSideStage.h"

#include <cmath>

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

MidSideStage::MidSideStage (StkContext& context)
{
    for (auto& shaper : shapers)
        shaper = std::make_unique<K_652> (context);
}

void MidSideStage::fromMidSide (const juce::AudioBuffer<double>& mid, const juce::AudioBuffer<double>& side,
                                juce::AudioBuffer<double>& out) noexcept
{
    out.clear();
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);
    const auto* midIn = mid.getReadPointer (0);
    const auto* sideIn = side.getReadPointer (0);
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        left[i] = midIn[i] + sideIn[i];
        right[i] = midIn[i] - sideIn[i];
    }
}

void MidSideStage::addAndCopy (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& source,
                               juce::AudioBuffer<double>& destination)
{
    for (int c = 0; c < destination.getNumChannels(); ++c)
        target.addFrom (c, 0, source, c, 0, destination.getNumSamples());

    if (&destination != &target)
        destination.makeCopyOf (target, true);
}

void MidSideStage::setBandSplitFrequency (float amount)
{
    const float cutoff = bandSplitLowestHz + bandSplitSpanHz * amount / 100.0f;
    bandSplitFilter.setCutoffFrequency ((double) cutoff);
    bandSplitFilter.setResonance (bandSplitResonance);
}

void MidSideStage::applyShapers (juce::AudioBuffer<double>& buffer) noexcept
{
    // Each shaper works sample by sample on its own state per channel, so one after the other
    // over the block gives what alternating them sample by sample gives.
    shapers[1]->process (buffer);
    shapers[0]->process (buffer);
}

void MidSideStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    numChannels = (int) spec.numChannels;

    bandSplitFilter.prepare (spec);
    bandSplitFilter.setType (juce::dsp::StateVariableTPTFilterType::highpass);

    shapers[1]->prepare (spec);
    shapers[0]->prepare (spec);
    shapers[1]->setDCBlockFrequency ((float) dcBlockHz);
    shapers[0]->setDCBlockFrequency ((float) dcBlockHz);
    shapers[1]->setDrive (0.0f);
    shapers[0]->setDrive (0.0f);

    setBandSplitFrequency (bandSplitAmount);

    const int samples = (int) spec.maximumBlockSize;
    for (auto* scratch : { &m, &s, &v })
        scratch->prepare (numChannels, samples);
}

namespace
{
    // Further channels are not rebuilt: the difference holds the block's own part with its sign turned.
    void writeFurtherChannels (const juce::AudioBuffer<double>& work, juce::AudioBuffer<double>& difference) noexcept
    {
        const int n = work.getNumSamples();
        for (int c = 2; c < work.getNumChannels(); ++c)
        {
            const auto* in = work.getReadPointer (c);
            auto* out = difference.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                out[i] = ((0.0 * stageUp - (in[i] * stageDown) * stageUp) * differenceBoost) * shaperInputGain;
        }
    }
}

void MidSideStage::process (juce::AudioBuffer<double>& work)
{
    if (numChannels <= 1 || work.getNumChannels() < 2)
        return;

    // The conversions and gains run sample by sample in a few passes, each sample going through
    // the same operations in the same order as whole-block steps would take it. The rebuild reads
    // channel 0 of the mid and the side only, so only that channel is split and filtered.
    const int n = work.getNumSamples();
    const int channels = work.getNumChannels();
    const auto* inLeft = work.getReadPointer (0);
    const auto* inRight = work.getReadPointer (1);

    auto& mid = m.sized (1, n);
    auto& side = s.sized (1, n);
    auto* midOut = mid.getWritePointer (0);
    auto* sideOut = side.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const double left = inLeft[i] * stageDown;
        const double right = inRight[i] * stageDown;
        midOut[i] = midOf (left, right);
        sideOut[i] = sideOf (left, right);
    }

    {
        juce::dsp::AudioBlock<double> block (side);
        bandSplitFilter.process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    // The rebuilt block minus the block itself, boosted, then its mid into the saturators.
    auto& difference = v.sized (channels, n);
    auto* differenceLeft = difference.getWritePointer (0);
    auto* differenceRight = difference.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const double left = (midOut[i] + sideOut[i]) * stageUp - (inLeft[i] * stageDown) * stageUp;
        const double right = (midOut[i] - sideOut[i]) * stageUp - (inRight[i] * stageDown) * stageUp;
        const double shaperIn = midOf (left * differenceBoost, right * differenceBoost) * shaperInputGain;
        differenceLeft[i] = shaperIn;
        differenceRight[i] = shaperIn;
    }
    writeFurtherChannels (work, difference);

    applyShapers (difference);

    for (int c = 0; c < channels; ++c)
    {
        auto* d = difference.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            d[i] = (d[i] * shaperOutputGain) * -1.0;
    }

    addAndCopy (work, difference, work);
}
