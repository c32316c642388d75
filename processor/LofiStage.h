#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

#include "API5500.h"

/**
    The lo-fi equaliser: a low shelf, a high shelf and a peak, with the make-up for its level loss.
    Lo-fi Range moves the two shelves' cut-offs; a new range glides them there along the octaves,
    in small pieces, so a jump of the range does not click.

    Threads: prepare() and settle() run in preparation; setRange() and process() on the audio
    thread (setRange at the block start), never allocating.
*/
class LofiStage
{
public:
    LofiStage() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Lo-fi Range (-10 ... 10; 0 while the control is switched off): the cut-offs the shelves
        glide to. */
    void setRange (float range) noexcept;
    /** The shelves jump to their cut-offs (nothing has played yet). */
    void settle() noexcept;

    void process (juce::AudioBuffer<double>& work);

    /** The cut-off band k glides to (0 low shelf, 1 high shelf), or the peak's own (2). */
    double getCutoffTarget (int k) const noexcept { return k < 2 ? targets[(size_t) k] : bands[2].getCutoff(); }

private:
    API5500<double> bands[3] { API5500<double> ("lowShelf"), API5500<double> ("highShelf"), API5500<double> ("peak") };
    std::array<double, 2> targets { 95.0, 5000.0 }; // of the two shelves
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (LofiStage)
};
