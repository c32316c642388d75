#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    A block gain that moves linearly from the gain the previous block ended on to a new target
    across one block: for n samples the block reads start, start + step, ... start + (n - 1) step
    with step = (target - start) / n, and the next block starts at the target.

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

    /** Ramps every channel of the buffer (a buffer flagged clear is left as it is). An empty
        buffer changes nothing. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    float getTargetGain() const noexcept { return (float) target.load (std::memory_order_relaxed); }
    /** The gain the next block starts from. */
    float getCurrentGain() const noexcept { return (float) previous.load (std::memory_order_relaxed); }

private:
    /** Largest gain setGain accepts (+40 dB). */
    static constexpr float maxGain = 100.0f;

    std::atomic<double> target { 1.0 };
    std::atomic<double> previous { 1.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainRamp)
};
