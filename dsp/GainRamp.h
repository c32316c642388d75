#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A block gain that moves linearly from the gain the previous block ended on to a new target
    across one block: for n samples the block reads start, start + step, ... start + (n - 1) step
    with step = (target - start) / n, and the next block starts at the target.

    With a minimum ramp length, a change never moves faster than over that many samples: a block
    shorter than the minimum takes its part of a ramp that goes on over the following blocks
    (a target that moves meanwhile starts a new ramp from where the gain is). Blocks at least that
    long ramp across the block, as above.

    Thread rules: setTargetGain() may be called from any thread while the audio thread runs
    process(); both gains are atomics and process() reads the target once per block. setGain()
    belongs in preparation.
*/
class GainRamp
{
public:
    GainRamp() = default;

    /** The gain (linear factor) to reach by the end of the next block; not clamped. Non-finite
        values are ignored. */
    void setTargetGain (float gain) noexcept;

    /** Jumps to a gain clamped to 0 ... 100: the next block has the constant gain. Non-finite
        values are ignored. */
    void setGain (float gain) noexcept;

    /** The shortest ramp in samples (0, the default: every ramp spans one block). Preparation only. */
    void setMinimumRampSamples (int samples) noexcept;

    /** Ramps every channel of the buffer (a buffer flagged clear is left as it is). An empty
        buffer changes nothing. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    float getTargetGain() const noexcept { return (float) target.load (std::memory_order_relaxed); }
    /** The gain the next block starts from. */
    float getCurrentGain() const noexcept { return (float) previous.load (std::memory_order_relaxed); }

private:
    void processLongRamp (juce::AudioBuffer<double>& buffer, int n) noexcept;

    /** Largest gain setGain accepts (+40 dB). */
    static constexpr float maxGain = 100.0f;

    std::atomic<double> target { 1.0 };
    std::atomic<double> previous { 1.0 };

    // A ramp longer than the block (audio thread).
    int minimumRampSamples = 0;
    int rampRemaining = 0;
    double rampGain = 1.0;
    double rampStep = 0.0;
    float rampTarget = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainRamp)
};
