#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

#include "SwitchFade.h"

/**
    The switches that reconfigure the chain, each crossfaded, with the scratch copies a stage runs
    on while its switch crosses over.

    A stage that comes back runs unheard for a short hold first, so it settles on the signal it now
    gets: its filters, and the tape block's delays and detectors. Mod. Mode swaps two units, so
    whichever way it goes a unit comes in and holds.

    Threads: prepare() runs in preparation (it allocates); everything else runs on the audio
    thread and never allocates within the prepared block size.
*/
class ChainSwitches
{
public:
    /** The switches, in the order the chain meets them. */
    enum Switch {
        bypass,       ///< Bypass: the dry block takes over
        polarity,     ///< Polarity Flip
        earlyShelves, ///< SHLF Pos SW on: the shelves before the tape block
        lateShelves,  ///< SHLF Pos SW off: the shelves after the limiter
        lowShelf,     ///< LS SW
        highShelf,    ///< HS SW
        lofi,         ///< Lo-fi SW
        biasHigh,     ///< Bias HI SW: the bias high shelves
        biasLow,      ///< Bias LO SW: the bias low shelves
        fastWow,      ///< Mod. Mode off: the fast wow-and-flutter unit
        formulaTrim,  ///< Formula SW off: the pad and make-up around the tape block
        tape,         ///< Tape SW off ("THRU"): the tape block runs
        numSwitches
    };

    /** Where every switch is heading this block. */
    using Targets = std::array<bool, numSwitches>;

    ChainSwitches() = default;

    void prepare (double sampleRate, int maximumBlockSize, int numChannels);

    /** Takes the targets over at the start of a block (at once on the first block after
        preparation: nothing was heard before it), then works out the block's fade gains. */
    void beginBlock (const Targets& targets, int numSamples) noexcept;
    void endBlock() noexcept;

    const SwitchFade& operator[] (Switch which) const noexcept { return fades[(size_t) which]; }

    /** Runs a stage under a switch. On: in place, as it always runs. Off: not at all. Coming
        back, the stage first runs unheard on a copy for the switch's hold (it settles on the
        signal it now gets), then crosses over; going out, it crosses over on the copy. */
    template <typename Stage>
    void run (Switch which, juce::AudioBuffer<double>& work, Stage&& stage)
    {
        const auto& fade = fades[(size_t) which];
        if (fade.isOn())
        {
            stage (work);
            return;
        }
        if (fade.isOff())
            return;
        auto& copy = scratchFor (which);
        copy.makeCopyOf (work, true);
        stage (copy);
        if (! fade.isOff())
            fade.mix (work, copy);
    }

    /** The copy a stage under the switch runs on while it crosses over: one per depth at which
        switches sit inside each other (the tape block holds the others; the shelf positions hold
        the two shelves). */
    juce::AudioBuffer<double>& scratchFor (Switch which) noexcept;

    /** How long a stage coming back under the switch runs unheard before it crosses over (0: at
        once), and whether it holds going out as well. */
    static double holdSeconds (Switch which) noexcept;
    static bool holdsBothWays (Switch which) noexcept { return which == fastWow; }

private:
    std::array<SwitchFade, numSwitches> fades;
    std::array<juce::AudioBuffer<double>, 3> scratch;
    bool settled = false; // false until the first block after preparation

    JUCE_DECLARE_NON_COPYABLE (ChainSwitches)
};
