#pragma once

#include "ModulatedDelay.h"

/**
    Tape wow and flutter: a ModulatedDelay with a very short centre delay (1.1 ms), no feedback
    and a fully wet mix, so that the swinging delay becomes a pitch wobble.

    Two percentages place the LFO inside a range: ratePercent moves the rate from 1.88 Hz (0 %)
    to 5 Hz (100 %), depthPercent the depth from 0.0394 to 0.1; the wide range ends at 20 Hz and a
    depth of 1. Percentages beyond 0 ... 100 extrapolate along the same lines. The processor sets
    mix to 0.5 for its flange mode (the wobbling copy against the dry signal).

    The wet path is delayed by 1.1 ms (48.5 samples at 44.1 kHz), the latency the processor
    reports while the unit runs fully wet.

    Settings: write ratePercent, depthPercent or wide (or the base members) and call update().
    Threads as for ModulatedDelay: the members are atomics, update() publishes them for the next
    block; prepare() is for preparation only.
*/
class WowFlutterUnit : public ModulatedDelay
{
public:
    WowFlutterUnit() = default;

    /** Prepares the base, then sets the unit's constants (glide 0.0008317 per sample, centre
        1.1 ms, no feedback, gain 1, fully wet, a comb of max (block size, 1.1 ms)) and applies
        the mapped rate and depth; every glide starts at its setting. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Maps the percentages to rate and depth in the selected range, then publishes the base
        settings. Any thread. */
    void update() noexcept;

    /** Position of the depth within its range (0 ... 100). */
    std::atomic<float> depthPercent { 0.0f };
    /** Position of the rate within its range (0 ... 100). */
    std::atomic<float> ratePercent { 100.0f };
    /** Selects the wide range. */
    std::atomic<bool> wide { false };

    /** Depth and rate at 0 %. */
    static constexpr float minDepth = 0.0394f;
    static constexpr float minRate = 1.88f;
    /** Depth and rate at 100 % of the narrow range. */
    static constexpr float narrowMaxDepth = 0.1f;
    static constexpr float narrowMaxRate = 5.0f;
    /** Depth and rate at 100 % of the wide range. */
    static constexpr float wideMaxDepth = 1.0f;
    static constexpr float wideMaxRate = 20.0f;

    /** The unit's centre delay in ms. */
    static constexpr double unitCentreDelayMs = 1.1;
    /** Fraction of the remaining distance the delay lines glide per sample: a smoothing of the
        LFO swing at about 5.8 Hz (44.1 kHz). */
    static constexpr float unitDelayGlideFactor = 0.0008317f;
    /** Length of the unit's comb: the centre delay in seconds. */
    static constexpr double unitCombSeconds = 0.0011;
};
