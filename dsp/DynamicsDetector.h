#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>

#include "Decibels.h"
#include "MultiEnvelopeFollower.h"

/**
    A multichannel compressor or downward expander on a peak envelope (MultiEnvelopeFollower,
    timeBase 100).

    - process() is the hard-knee compressor of the bandwidth limiter: gain = 1 below the threshold,
      else (env / threshold)^(1/ratio - 1).
    - processSample() is the full gain computer of the tape engine: compressor or expander (mode),
      soft knee, a gain floor (rangeDb), and random re-timing of the release (rising whole-dB
      crossings) or the attack (falling crossings) by up to 10 % or 1 %, less the more the signal
      is reduced.

    Thread rules: owners write the settings (atomics) from any thread and call update(); the audio
    thread takes the whole new set before its next block (process) or sample (processSample), so
    it never mixes old and new values within one set. prepare() allocates (preparation only).
*/
class DynamicsDetector
{
public:
    /** mode value of the downward expander; any other value compresses. */
    static constexpr int expanderMode = 1;

    DynamicsDetector();

    /** Takes the sample rate, prepares the envelope (sized to the ProcessSpec's channels, states 0,
        expFactor = -2 pi x 100 / rate) and its crest analyser, and applies the settings. May
        allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Marks the settings changed; the audio thread applies them before its next block or sample
        (envelope attack and release back to attackMs and releaseMs, with their coefficients). */
    void update() noexcept;

    /** Applies settings stored by update() now instead of at the next block or sample. For an
        owner that runs on the processing thread and changes envelope times itself after a
        settings change (the tape engine's automatic release), so the pending set cannot later
        overwrite those times. Call it on the thread that processes, or while nothing processes. */
    void applyPendingSettings() noexcept
    {
        if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
            applySettings();
    }

    /** Zeroes every channel state of the envelope. */
    void reset() noexcept { envelope.reset(); }

    /** The hard-knee compressor over every prepared channel of the block; a bypassed context
        copies input to output. Channels beyond the prepared count are left as they are. */
    void process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept;

    /**
        The full gain computer for one sample: the gain is computed from detectorInput and applied
        to input. floorHit tells whether the range floor limited the gain. A channel beyond the
        prepared count returns input unchanged.
    */
    double processSample (int channel, double detectorInput, double input, bool& floorHit) noexcept;

    /** Settings (dB, ratio, ms). Write them, then call update(). */
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> ratio { 1.0 };
    std::atomic<double> attackMs { 1.0 };
    std::atomic<double> releaseMs { 100.0 };
    std::atomic<double> kneeDb { 0.0 };
    /** Deepest gain reduction of processSample, in dB. */
    std::atomic<double> rangeDb { 50.0 };
    std::atomic<int> mode { 0 };
    /** Re-time the attack at falling and the release at rising whole-dB crossings. */
    std::atomic<bool> randomAttack { false };
    std::atomic<bool> randomRelease { false };

    /** Linear gain of the last sample (read by the tape engine's dynamic saturation and meters). */
    std::atomic<float> lastGain { 0.0f };
    /** The same, for the thread that processes: no atomic load in its per-sample loop. */
    float getLastSampleGain() const noexcept { return lastSampleGain; }

    /** The envelope; its attackTime and releaseTime are the times in use. */
    MultiEnvelopeFollower envelope;

    double getSampleRate() const noexcept { return sampleRate; }
    /** Values in use on the audio thread (after the last applied update). */
    double getThresholdLinear() const noexcept { return applied.thresholdLinear; }
    double getRatioInverse() const noexcept { return applied.ratioInverse; }
    int getCrossingState() const noexcept { return crossingState; }

    /** Thresholds are taken as at least this (dB), so the threshold stays a finite divisor. */
    static constexpr double minThresholdDb = -200.0;
    /** Gains are capped here (+100 dB), which only settings with ratios below 1 can reach. */
    static constexpr double maxGain = 1.0e5;
    /** Crossings are detected only above this envelope level, in dB. */
    static constexpr double crossingFloorDb = -60.0;

private:
    /** One consistent set of settings and what they give, owned by the audio thread. */
    struct Settings
    {
        double thresholdDb = 0.0, ratio = 1.0, attackMs = 1.0, releaseMs = 100.0;
        double kneeDb = 0.0, rangeDb = 50.0;
        int mode = 0;
        bool randomAttack = false, randomRelease = false;
        double thresholdLinear = 1.0, thresholdInverse = 1.0, ratioInverse = 1.0;
        // The gain at the range floor, 10^(-rangeDb / 20).
        double floorGain = 1.0;
    };

    void applySettings() noexcept;
    /** Whether two sets hold the same settings (what the derived values are computed from). */
    static bool sameSettings (const Settings& a, const Settings& b) noexcept;

    /** What the gain computer decides from the envelope's level in dB. */
    struct EnvelopeLevel
    {
        double wholeDb;          // the level rounded to whole dB
        bool aboveCrossingFloor; // above crossingFloorDb
        bool inKnee;             // within the soft knee (a ratio above 1 and a knee)
    };
    /** The decisions on an envelope value's level, floored at decibels::floorDb, as its logarithm gives
        them; keeps the span of values known to decide alike for the channel (0 or 1). */
    EnvelopeLevel levelOfEnvelope (double env, int channel) noexcept;

    /** Envelope values between lowestEnv and highestEnv give `level` under the settings the span
        was taken with (threshold, knee, ratio). Empty while lowestEnv lies above highestEnv. */
    struct LevelSpan
    {
        double lowestEnv = 1.0, highestEnv = 0.0;
        double thresholdDb = 0.0, kneeDb = 0.0, ratio = 0.0;
        EnvelopeLevel level {};

        bool holds (double env, const Settings& s) const noexcept
        {
            return env >= lowestEnv && env <= highestEnv && s.thresholdDb == thresholdDb && s.kneeDb == kneeDb
                && s.ratio == ratio;
        }
    };
    // The last span of channels 0 and 1 (others take no shortcut).
    static constexpr int numLevelSpans = 2;
    LevelSpan levelSpans[numLevelSpans];

    double computeGain (double env, bool inKnee) const noexcept;
    void detectCrossing (const EnvelopeLevel& envelopeLevel, float gainDb) noexcept;

    float lastSampleGain = 0.0f;
    int crossingState = 0;
    double sampleRate = 44100.0;
    double lastLevelDb = -999.0;
    Settings applied;
    // False until applySettings() has computed `applied` once (the defaults above are not a
    // computed set).
    bool appliedOnce = false;
    std::atomic<bool> settingsChanged { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DynamicsDetector)
};

// Inline: the tape engine calls it for every sample of every channel; the rarer steps (a new
// level span, the gain above the threshold, a crossing) stay out of line.
inline double DynamicsDetector::processSample (int channel, double detectorInput, double input, bool& floorHit) noexcept
{
    floorHit = false;
    if (channel < 0 || channel >= envelope.getNumChannels())
        return input;

    applyPendingSettings();

    const double env = envelope.processSample (channel, detectorInput);

    // Most envelope values fall within the span of the value before.
    const auto level = channel < numLevelSpans && levelSpans[channel].holds (env, applied)
        ? levelSpans[channel].level
        : levelOfEnvelope (env, channel);

    // The compressor below its threshold and outside the knee, the usual case, gives unity.
    const bool belowThreshold = ! level.inKnee && applied.mode != expanderMode && env < applied.thresholdLinear;
    const float g = belowThreshold ? 1.0f : (float) juce::jmin (computeGain (env, level.inKnee), maxGain);
    // Unity, the usual gain, is 0 dB exactly, and 0 dB gives back exactly 1: no logarithm and
    // no power for it.
    const float gainDb = g == 1.0f ? 0.0f : decibels::levelDbAsFloat ((double) g);

    // Without a change of the whole-dB level there is no crossing.
    if (level.wholeDb != lastLevelDb)
        detectCrossing (level, gainDb);

    const double floor = -applied.rangeDb;
    double finalGain;

    if (floor > (double) gainDb)
    {
        floorHit = true;
        finalGain = applied.floorGain;
    }
    else
    {
        finalGain = gainDb == 0.0f ? 1.0 : decibels::gainOfDb ((double) gainDb);
    }

    lastSampleGain = (float) finalGain;
    lastGain.store (lastSampleGain, std::memory_order_relaxed);
    return finalGain * input;
}
