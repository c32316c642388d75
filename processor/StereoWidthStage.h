#pragma once

#include <juce_dsp/juce_dsp.h>

#include "GainRamp.h"

/**
    The stereo width stage: the block's side is ramped to the side gain the level morph holds
    (following the limiter's reduction where it asks to), and the block rebuilt from its mid and
    the new side. Blocks of fewer than two channels pass untouched.

    Threads: prepare() and setSideGain() run in preparation; setSideGainTarget() and process() on
    the audio thread, never allocating within the prepared block size.
*/
class StereoWidthStage
{
public:
    StereoWidthStage() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** The side gain, with no ramp (preparation). */
    void setSideGain (float gain) noexcept { sideGain.setGain (gain); }
    /** The side gain the ramp moves to over the next block. */
    void setSideGainTarget (float gain) noexcept { sideGain.setTargetGain (gain); }
    /** The side gain target from the level morph's offset in dB; while it follows the limiter, the
        offset grows by itself over 1.618 times half the limiter's reduction of the last block
        (taken as 0 to 2 dB). */
    void followSideGain (float offsetDb, bool followsReduction, float reductionDb) noexcept;

    void process (juce::AudioBuffer<double>& work);

    const GainRamp& getSideGain() const noexcept { return sideGain; }

private:
    GainRamp sideGain;
    juce::AudioBuffer<double> mid, side;

    JUCE_DECLARE_NON_COPYABLE (StereoWidthStage)
};
