#pragma once

#include <juce_dsp/juce_dsp.h>

#include "ChainSwitches.h"
#include "ModBiquad.h"

/**
    The low and high shelves of LS Gain and HS Gain, at their two places in the chain: before the
    tape block (SHLF Pos SW on) and after the limiter (off). Each place has its own pair, so a
    change of place crossfades between two pairs that both hold their signal; LS SW and HS SW
    crossfade each shelf in and out at either place.

    Threads: prepare() runs in preparation; setGains() and process() on the audio thread (setGains
    at the block start), never allocating.
*/
class ShelfStage
{
public:
    ShelfStage() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** The shelves' gains (factors), alike at both places and on both channels. */
    void setLowGain (double gain) noexcept;
    void setHighGain (double gain) noexcept;

    /** The shelves at one of their places (ChainSwitches::earlyShelves or lateShelves), faded in
        and out there by the place's switch and by LS SW and HS SW. */
    void process (juce::AudioBuffer<double>& work, ChainSwitches& switches, ChainSwitches::Switch place);

    double getLowGain() const noexcept { return late.low.getGain (0); }
    double getHighGain() const noexcept { return late.high.getGain (0); }

private:
    struct Pair
    {
        ModBiquad low { ModBiquad::lowShelf };
        ModBiquad high { ModBiquad::highShelf };
    };
    Pair late, early;

    JUCE_DECLARE_NON_COPYABLE (ShelfStage)
};
