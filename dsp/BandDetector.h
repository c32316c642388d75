#pragma once

#include <atomic>

#include "EnvelopeFollower.h"

/**
    A one-channel soft-knee gain computer in dB on an RMS envelope (EnvelopeFollower):
    mode 0 compresses above the threshold, mode 1 expands below it, any other mode expands five
    times as steeply. Each dynamic-equaliser band owns two.

    With kneeDb = 0 the hard-knee lines apply; with a knee the curve is a quadratic across
    threshold +- knee/2 that joins both lines smoothly.

    Thread rules: owners write the settings (atomics) from any thread and call update(); the
    audio thread takes the new set at its next getGain(). Owners prepare `follower` directly.
*/
class BandDetector
{
public:
    /** Modes. */
    enum Mode { compression = 0,
                expansion = 1,
                steepExpansion = 2 };

    BandDetector() noexcept;

    /** Marks the settings changed; the next getGain() sets the follower's attack and release
        from attackMs and releaseMs. */
    void update() noexcept;

    /**
        One sample of the gain computer: the gain factor (mode 0) or 1 / attenuation (other
        modes) for the detector input; the dB value stays in lastGainDb.
    */
    double getGain (double detectorInput) noexcept;

    /**
        A block of the gain computer, summed in dB: the sum over the block of
        20 log10 (getGain (x)) floored at decibels::floorDb, each term added in order, but computed in dB
        directly (g itself in mode 0, where it is exact instead of through a power and a
        logarithm) and with no logarithm at all while the envelope lies below the knee, where g is
        exactly 0. lastGainDb holds g of the block's last sample afterwards.
    */
    double sumGainDb (const double* detectorInput, int numSamples) noexcept;

    /** sumGainDb() of `count` detectors, each on its own input, into sums: run side by side so
        that the processor overlaps their envelopes (the chain from sample to sample of one
        detector cannot be shortened). The same sums and states, bit for bit, as one call each. */
    static void sumGainDbOfGroup (BandDetector* const* detectors, const double* const* inputs, double* sums, int count,
                                  int numSamples) noexcept;

    /**
        Starts the envelope on the mean level of a run of detector input (taking pending
        settings first), as if that level had been followed for long, so a signal at the very
        start is not let through while the envelope rises from zero. A level below the knee,
        where the gain is 0 dB either way, leaves the envelope as it is.
    */
    void startEnvelopeFrom (const double* detectorInput, int numSamples) noexcept;

    /** Settings (dB, ratio, ms). Write them, then call update(). */
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> ratio { 1.0 };
    std::atomic<double> attackMs { 1.0 };
    std::atomic<double> releaseMs { 100.0 };
    std::atomic<double> kneeDb { 0.0 };
    std::atomic<int> mode { compression };

    /** g of the last call in dB (mode 0: the gain, <= 0; other modes: the attenuation, >= 0). */
    std::atomic<float> lastGainDb { 0.0f };

    /** The envelope (RMS, timeBase 1000). */
    EnvelopeFollower follower;

    /** The static curve: g in dB for an envelope level in dB (single precision, as getGain).
        Inline: it runs for every sample above the knee. */
    static float curveDb (int mode, float envDb, float thresholdDb, float ratio, float kneeDb) noexcept;

    /** The steep expansion is this many times as steep. */
    static constexpr float steepFactor = 5.0f;

private:
    struct Settings
    {
        float thresholdDb = 0.0f, ratio = 1.0f, kneeDb = 0.0f;
        // The curve's slope above the knee (1 / ratio - 1) and half the knee, as curveDb works them out.
        float slope = 0.0f, halfKnee = 0.0f;
        int mode = compression;
        // Envelopes below this give g = 0 whatever the rounding (0: no such shortcut).
        double silentBelow = 0.0;
    };

    /** curveDb from the level above the threshold, the slope and half the knee. */
    static float curveOfDifference (int mode, float diff, float slope, float halfKnee, float kneeDb) noexcept;
    /** g in dB of one envelope value, its logarithm taken here. */
    float curveOfEnvelope (double env) const noexcept;

    /** One detector's envelope in sumGainDb, over a block taken in short runs. */
    struct EnvelopeRun;
    /** The curves of a run's kept envelopes added to sum; g becomes that of the run's last
        sample (0 when it was silent). */
    void addCurves (const double* envelopes, int kept, bool lastSilent, double& sum, float& g) const noexcept;
    template <bool rms>
    double sumGainDbOf (const double* detectorInput, int numSamples) noexcept;
    /** sumGainDbOfGroup() for `count` detectors of one level type, settings already taken. */
    template <int count, bool rms>
    static void sumGainDbOfGroupOf (BandDetector* const* detectors, const double* const* inputs, double* sums,
                                    int numSamples) noexcept;

    void applySettings() noexcept;
    /** applySettings() when update() has been called since the last time. Audio thread. */
    void applyPendingSettings() noexcept;

    Settings applied;
    // The compressor's silent level 10^(kneeFloorDb / 20) and the knee floor it was computed for.
    double silentLevel = 0.0, silentLevelKneeFloorDb = 0.0;
    bool silentLevelKnown = false;
    std::atomic<bool> settingsChanged { false };
};

inline float BandDetector::curveDb (int curveMode, float envDb, float threshold, float curveRatio, float knee) noexcept
{
    return curveOfDifference (curveMode, envDb - threshold, 1.0f / curveRatio - 1.0f, knee * 0.5f, knee);
}

inline float BandDetector::curveOfDifference (int curveMode, float diff, float slope, float h, float knee) noexcept
{
    // Each region's value is worked out and the level's region picks one, with no branch: a noisy
    // envelope crosses the knee's edges at random. The knee's value of a hard knee (0 / 0) is
    // never picked.
    if (curveMode == compression)
    {
        const float inKnee = (diff + h) * (diff + h) * (slope * 0.5f) / knee;
        const float line = slope * diff;
        const bool above = diff > -h;
        return (above & (diff <= h)) ? inKnee : (above ? line : 0.0f);
    }

    if (curveMode == expansion)
    {
        const float inKnee = (diff - h) * (diff - h) * (slope * -0.5f) / knee;
        const float line = slope * diff;
        const bool below = diff < h;
        return ((diff >= -h) & below) ? inKnee : (below ? line : 0.0f);
    }

    const float inKnee = (diff - h) * (diff - h) * (slope * -0.5f * steepFactor) / knee;
    const float line = slope * steepFactor * diff;
    return diff >= h ? 0.0f : (diff >= -h ? inKnee : line);
}
