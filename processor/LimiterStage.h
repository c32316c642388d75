#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "BWLimiter.h"
#include "GainReductionMeter.h"

/**
    The bandwidth limiter with the meter of its gain reduction: the block is measured, limited
    (the compressor, then the limiter) and measured again, so the meter shows what the limiter
    took off.

    Threads: prepare() in preparation; setThreshold(), setRelease() and process() on the audio
    thread (or in preparation); getShownDb() from any thread.
*/
class LimiterStage
{
public:
    LimiterStage();

    /** Clears the limiter, gives it the threshold and its 10 ms release, and sizes it and the
        meter for the rate, block size and channels to come. */
    void prepare (const juce::dsp::ProcessSpec& spec, float thresholdDb);

    void setThreshold (float thresholdDb) noexcept;
    void setRelease (float releaseMs) noexcept;

    void process (juce::AudioBuffer<double>& work);

    /** The reduction in dB after the last block (audio thread). */
    double getCurrentDb() const noexcept { return meter.getCurrentDb(); }
    /** The reduction as shown: jumps up, falls over 2 s of audio. */
    double getShownDb() const noexcept { return meter.getShownDb(); }

private:
    std::unique_ptr<BWLimiter> limiter;
    GainReductionMeter meter;

    JUCE_DECLARE_NON_COPYABLE (LimiterStage)
};
