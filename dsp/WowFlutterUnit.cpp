#include "WowFlutterUnit.h"

#include "SampleRate.h"

#include <cmath>

void WowFlutterUnit::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const int rate = (int) samplerate::usable (newSpec.sampleRate);
    const int combLengthForUnit = juce::jmax ((int) newSpec.maximumBlockSize,
                                              juce::jmin ((int) (unitCombSeconds * rate), rate));

    // The comb carries no feedback here, so its buffer only needs its own length, at which it
    // starts (it never has to walk down from a second).
    prepareWith (newSpec, combLengthForUnit);
    setCombTargetLength (combLengthForUnit);
    setDelayGlideFactor (unitDelayGlideFactor);

    centreDelayMs = unitCentreDelayMs;
    feedback = 0.0f;
    gain = 1.0;
    mix = 1.0;
    update();

    // Every glide starts at the unit's settings: no feedback fading out of the comb (which would
    // come back as a ghost echo) and no depth or rate gliding in from the base's defaults.
    startAtSettings();
}

void WowFlutterUnit::update() noexcept
{
    const float p = ratePercent.load (std::memory_order_relaxed) / 100.0f;
    const float q = depthPercent.load (std::memory_order_relaxed) / 100.0f;
    const bool isWide = wide.load (std::memory_order_relaxed);

    const float maxRate = isWide ? wideMaxRate : narrowMaxRate;
    const float maxDepth = isWide ? wideMaxDepth : narrowMaxDepth;

    const float mappedRate = minRate + (maxRate - minRate) * p;
    const float mappedDepth = minDepth + (maxDepth - minDepth) * q;

    if (std::isfinite (mappedRate))
        rate = (double) mappedRate;
    if (std::isfinite (mappedDepth))
        depth = (double) mappedDepth;

    ModulatedDelay::update();
}
