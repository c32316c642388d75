#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <limits>
#include <memory>

#include "Decibels.h"
#include "K_652.h"
#include "LastResult.h"
#include "ModBiquad.h"
#include "ScratchBuffer.h"
#include "stk/StkContext.h"

/**
    The chain's filter stage: each channel of a stereo pair receives the other one's copy,
    saturated, filtered by the mode and brought far down. Mono blocks (or a stage prepared for
    one channel) pass untouched; channels past the pair take no part.

    Modes 1 to 4 high-pass the copy with a biquad, mode 5 with a state-variable filter, any other
    mode leaves it unfiltered.

    Threads: construction and prepare() run in preparation (they may allocate); process() runs on
    the audio thread and never allocates within the prepared block size. setShaping() may be
    called from any thread: the saturator takes its drive at its next block, the level is an
    atomic.
*/
class CrossFeedFilterStage
{
public:
    /** The saturator registers with the context for its sample rate. */
    explicit CrossFeedFilterStage (StkContext& context);

    /** Sets the filters and the saturator for the sample rate and block size (the saturator back
        at its resting drive) and sizes the copy. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** The saturator's drive and the level (dB) the copy is fed across at. */
    void setShaping (double drive, double levelDb);
    double getLevelDb() const noexcept { return levelDb.load (std::memory_order_relaxed); }

    /** Runs the stage on the block in place, filtering by the mode. */
    void process (juce::AudioBuffer<double>& work, float mode);

private:
    static constexpr double cutoffHz = 60.0;
    static constexpr double restingDrive = 0.04;

    juce::dsp::StateVariableTPTFilter<double> svf;
    ModBiquad highPass { ModBiquad::highPass };
    std::unique_ptr<K_652> shaper;
    std::atomic<double> levelDb { -100.0 };
    // The gain of the level last applied (audio thread).
    LastResult<double, decibels::gainOfDb> levelGain;
    int numChannels = 2;
    ScratchBuffer copy;

    JUCE_DECLARE_NON_COPYABLE (CrossFeedFilterStage)
};
