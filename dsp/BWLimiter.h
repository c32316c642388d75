#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

#include "DynamicsDetector.h"

/**
    The bandwidth limiter: a fixed gentle compressor (-1 dB, 4:1, attack 2, release 200) followed
    by a brick-wall limiter (ratio 1000, attack 0.001) at thresholdDb with releaseMs, each a
    DynamicsDetector running its hard-knee process().

    Thread rules: owners write thresholdDb and releaseMs from any thread and call update(); the
    detectors take the new settings at their next block. prepare() allocates (preparation only);
    process() and the detectors' process() run on the audio thread.
*/
class BWLimiter
{
public:
    /** Both detectors at their defaults (no gain change) until prepare() or update(). */
    BWLimiter();

    /** Takes the sample rate, prepares both detectors, applies the settings and resets. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Sends the fixed compressor settings and the limiter's threshold and release to the
        detectors. */
    void update() noexcept;

    /** Zeroes every channel state of both envelopes. */
    void reset() noexcept;

    /** The compressor, then the limiter, in place over the buffer. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Limiter threshold in dB and release in ms; write them, then call update(). */
    std::atomic<double> thresholdDb { 0.0 };
    std::atomic<double> releaseMs { 100.0 };

    DynamicsDetector compressor;
    DynamicsDetector limiter;

    double getSampleRate() const noexcept { return sampleRate; }

    /** The fixed compressor in front of the limiter. */
    static constexpr double compressorThresholdDb = -1.0;
    static constexpr double compressorRatio = 4.0;
    static constexpr double compressorAttackMs = 2.0;
    static constexpr double compressorReleaseMs = 200.0;
    /** The limiter: a ratio high enough to hold peaks at the threshold, a near-instant attack. */
    static constexpr double limiterRatio = 1000.0;
    static constexpr double limiterAttackMs = 0.001;

private:
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BWLimiter)
};
