#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    A dry/wet output stage: the owner fills wetBuffer, then process() blends it with the dry block
    by the framework's dry/wet mixer and hands the result back in the dry block.

    The mixer starts with the linear rule and a wet proportion of 1 (the result is the wet signal
    alone) and no wet latency, so the dry signal is not delayed. When the rule or the proportion
    changes, the mixer glides its two gains there over 50 ms.

    Only the channels the stage was prepared for are mixed (further channels of the dry block are
    left as they are). Blocks longer than the prepared maximum are mixed in pieces, with the same
    result as one long block.

    Threads: prepare() allocates (preparation only). process() and the two setters belong to the
    audio thread (or to preparation); none of them allocates.
*/
class DryWetStage
{
public:
    DryWetStage();

    /** Sizes wetBuffer to the ProcessSpec's channels x maximum block size (cleared) and prepares the
        mixer, which starts at its current rule and proportion without a glide. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Blends wetBuffer (the wet signal, filled by the owner) with io (the dry signal); io
        receives the result over the samples both hold. Before prepare() it changes nothing. */
    void process (juce::AudioBuffer<double>& io) noexcept;

    /** The mixing rule; values outside the framework's rules are ignored. */
    void setMixingRule (juce::dsp::DryWetMixingRule rule) noexcept;
    /** The rule by its number: 0 linear, 1 balanced, 2 sin3dB, 3 sin4p5dB, 4 sin6dB,
        5 squareRoot3dB, 6 squareRoot4p5dB; other numbers are ignored. */
    void setMixingRule (int ruleNumber) noexcept;
    juce::dsp::DryWetMixingRule getMixingRule() const noexcept { return rule; }

    /** Wet proportion 0 (dry only) ... 1 (wet only), clamped; non-finite values are ignored. */
    void setWetMixProportion (double proportion) noexcept;
    double getWetMixProportion() const noexcept { return wetProportion; }

    /** True when the wet proportion is 0 and the mixer's gains have finished gliding there: the
        blend then hands back the dry block alone, whatever the wet buffer holds. */
    bool isSettledDry() const noexcept { return wetProportion == 0.0 && glideSamplesLeft == 0; }

    /** Ends any glide: the mixer's gains jump to the current rule and proportion. For a stage that
        starts again after it did not run, so it does not glide in from where it stopped. */
    void settle() noexcept;

    /** The wet signal of the next process(). Starts as 2 channels x 4096 samples. Filling it
        with more samples or channels than prepared may allocate (a fallback for oversized
        blocks). */
    juce::AudioBuffer<double> wetBuffer;

private:
    void mixSettledLinear (juce::AudioBuffer<double>& io, int channels, int samples) noexcept;

    juce::dsp::DryWetMixer<double> mixer { 0 };
    juce::dsp::DryWetMixingRule rule = juce::dsp::DryWetMixingRule::linear;
    double wetProportion = 1.0;
    int preparedChannels = 0;
    int chunkSize = 0;
    // The mixer's gain glide: its length in samples, and how much of it the samples mixed since
    // the last change of rule or proportion have not yet covered.
    int glideSamples = 0;
    int glideSamplesLeft = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DryWetStage)
};
