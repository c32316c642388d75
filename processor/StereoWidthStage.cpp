#include "StereoWidthStage.h"

#include "Decibels.h"
#include "MidSideStage.h"

namespace
{
    // The side gain follows the limiter by its offset over this divisor (the golden ratio, as written).
    constexpr float sideGainFollowDivisor = 1.618f;
}

void StereoWidthStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    mid.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
    side.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
}

void StereoWidthStage::followSideGain (float offsetDb, bool followsReduction, float reductionDb) noexcept
{
    if (followsReduction)
        offsetDb = offsetDb + (offsetDb / sideGainFollowDivisor) * juce::jlimit (0.0f, 2.0f, reductionDb) * 0.5f;

    setSideGainTarget (decibels::gainOfDbDivided (offsetDb));
}

void StereoWidthStage::process (juce::AudioBuffer<double>& work)
{
    if (work.getNumChannels() < 2)
        return;

    // The rebuild reads one channel of the mid and of the side, so only that one is made (the
    // side's gain ramps every channel alike).
    const int n = work.getNumSamples();
    mid.setSize (1, n, false, false, true);
    side.setSize (1, n, false, false, true);
    const auto* left = work.getReadPointer (0);
    const auto* right = work.getReadPointer (1);
    auto* m = mid.getWritePointer (0);
    auto* s = side.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        m[i] = MidSideStage::midOf (left[i], right[i]);
        s[i] = MidSideStage::sideOf (left[i], right[i]);
    }
    sideGain.process (side);
    MidSideStage::fromMidSide (mid, side, work);
}
