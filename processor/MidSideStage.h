#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

#include "K_652.h"
#include "ScratchBuffer.h"
#include "stk/StkContext.h"

/**
    The mid/side (band-split) stage of the chain, with the mid/side conversions the chain's stereo
    stage shares.

    The stage works 24 dB down: it splits the block into mid and side, high-passes the side at the
    band split's cut-off, rebuilds the block and takes the block itself away again, so what is left
    is the part the split changed. That difference is shaped by two saturators and added back. A
    block that is all side (or mono) comes through bit for bit.

    The conversions read and write channels 0 and 1; their callers run them only on blocks with two
    or more channels.

    Threads: construction and prepare() run in preparation (they may allocate); process() runs on
    the audio thread and never allocates within the prepared block size.
*/
class MidSideStage
{
public:
    /** The saturators register with the context for its sample rate. */
    explicit MidSideStage (StkContext& context);

    /** Sizes the stage's copies for the block size and channels and sets its filter and saturators. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Runs the stage on the block in place; does nothing when prepared for one channel or when
        the block has fewer than two. */
    void process (juce::AudioBuffer<double>& work);

    /** The mid of one pair of samples, rounded to single precision (the stage's residue depends
        on it), and the side. */
    static double midOf (double left, double right) noexcept { return (double) (float) ((left + right) * 0.5); }
    static double sideOf (double left, double right) noexcept { return (left - right) * 0.5; }

    /** Clears out, then writes mid + side to channel 0 and mid - side to channel 1, reading
        channel 0 of mid and side. */
    static void fromMidSide (const juce::AudioBuffer<double>& mid, const juce::AudioBuffer<double>& side,
                             juce::AudioBuffer<double>& out) noexcept;
    /** Adds source into target over destination's shape, then makes destination a copy of target
        (unless they are one buffer). */
    static void addAndCopy (juce::AudioBuffer<double>& target, const juce::AudioBuffer<double>& source,
                            juce::AudioBuffer<double>& destination);

private:
    void setBandSplitFrequency (float amount);
    void applyShapers (juce::AudioBuffer<double>& buffer) noexcept;

    juce::dsp::StateVariableTPTFilter<double> bandSplitFilter;
    std::array<std::unique_ptr<K_652>, 2> shapers;
    // The processor keeps the band split's amount at 1 %.
    float bandSplitAmount = 1.0f;
    int numChannels = 2;
    ScratchBuffer m, s, v;

    JUCE_DECLARE_NON_COPYABLE (MidSideStage)
};
