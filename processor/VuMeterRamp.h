#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/**
    One VU meter value (dB): it jumps up to a louder block at once and, after a quieter block,
    falls linearly to the floor over the ramp length, moving only when advance() is called.

    The audio thread reports each block's level with pushBlockLevel(); the ramp itself belongs to
    the reading thread (the message thread: the processor's meter timer and the editor), which
    folds the reports in whenever it advances or reads. The hand-over is one atomic word, so the
    audio thread never waits and the ramp is never seen half-updated.

    Threads: pushBlockLevel() on the audio thread; requestReset() in preparation (any thread);
    advance() and getValue() on one reading thread at a time.
*/
class VuMeterRamp
{
public:
    VuMeterRamp() = default;

    /** Sets the ramp length (steps) and puts the meter at the floor, from the next read on.
        Earlier unread reports are dropped. */
    void requestReset (int rampLengthSteps, float floorDb) noexcept;

    /** One block's level: a level above the meter's value takes over at once; any other level
        starts the fall to the floor (unless it is already under way). Audio thread. */
    void pushBlockLevel (float levelDb) noexcept;

    /** Moves the fall on by a number of steps. Reading thread. */
    void advance (int numSteps) noexcept;

    /** The meter's value in dB. Reading thread. */
    double getValue() noexcept;

private:
    void fold() noexcept;

    static constexpr std::uint64_t hasJumpBit = std::uint64_t (1) << 32;
    static constexpr std::uint64_t fallBit = std::uint64_t (1) << 33;

    // Reports not yet folded in: the loudest jump level (float bits, low word), whether a jump is
    // pending, and whether a quieter block came after it.
    std::atomic<std::uint64_t> pending { 0 };
    // The ramp's value as last folded, for the audio thread's comparison.
    std::atomic<double> published { 0.0 };

    std::atomic<int> resetSteps { -1 };
    std::atomic<float> resetFloorDb { -63.0f };

    // Reading thread only.
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> ramp;
    float floorDb = -63.0f;

    JUCE_DECLARE_NON_COPYABLE (VuMeterRamp)
};
