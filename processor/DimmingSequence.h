#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    The audio dimming transition around a tape switch, counted in samples of processed audio, so a
    bounce switches on the same block whatever the render speed.

    Started by a tape switch change, the gain goes down by 0.1 every 30 ms from where it stands
    (0.9, 0.8, 0.7, 0.6, about 0.5 from 1), ramping linearly between those values rather than
    stepping. When a step reaches -6 dB or less the switch falls due, and the gain comes back up
    by 0.1 every 30 ms to exactly 1. A new start while the gain is on its way (down or up) goes
    down again from where it is. Step values are computed in single precision.

    Audio thread only after prepare(); nothing allocates for blocks within the prepared size.
*/
class DimmingSequence
{
public:
    static constexpr double stepSeconds = 0.03;
    static constexpr float stepSize = 0.1f;
    static constexpr float bottomDb = -6.0f;

    void prepare (double sampleRate, int maximumBlockSize);

    /** A tape switch was asked for: fade down (from the gain now), then switch, then fade up. */
    void start() noexcept;
    /** Back to rest at gain 1 (preparation). */
    void stop() noexcept;

    /** Computes the block's gains. Returns true when the switch falls due within the block. */
    bool beginBlock (int numSamples) noexcept;
    /** The gain at sample i of the block begun last. */
    double gain (int i) const noexcept { return dimmedBlock ? gains[(size_t) i] : 1.0; }
    /** The gain at the end of the block begun last (1 at rest). */
    float currentGain() const noexcept { return (float) gainNow(); }
    bool isRunning() const noexcept { return phase != Phase::rest; }
    /** True when the block begun last has a gain other than 1 anywhere. */
    bool dimsThisBlock() const noexcept { return dimmedBlock; }
    int getStepSamples() const noexcept { return stepSamples; }

private:
    enum class Phase { rest,
                       down,
                       up };

    double gainNow() const noexcept;
    void nextStep() noexcept;

    std::vector<double> gains;
    int stepSamples = 1323;
    int position = 0;  // samples into the current step
    float from = 1.0f; // the gain at the last step
    float to = 1.0f;   // the gain at the next step
    Phase phase = Phase::rest;
    bool switchDue = false;
    bool dimmedBlock = false;
};
