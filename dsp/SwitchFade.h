#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    A short crossfade for a switch that reconfigures the signal path: the gain of the "on" path
    moves between 0 and 1 along a raised cosine over a fixed time (the same at every sample rate),
    continuing across blocks, and turns back smoothly when the switch flips again mid-fade. The
    raised cosine starts and ends with zero slope, so the fade itself adds no kink to a tone.

    A fade may start after a hold: the "on" path then runs unheard (gain 0) for the hold time,
    so a stage that comes back has settled on the signal it now gets before it is heard.

    Use per block: setTarget(), then beginBlock (n), which computes the block's gains, then any
    number of mix() or gain() reads (every part of the chain that the switch touches sees the same
    gains), and endBlock() to move on. Audio thread only, after prepare(); nothing allocates for
    blocks within the prepared size (a longer block allocates once, as a fallback).
*/
class SwitchFade
{
public:
    /** The fade time used for the chain's switches. */
    static constexpr double defaultSeconds = 0.005;

    void prepare (double sampleRate, int maximumBlockSize, double fadeSeconds = defaultSeconds);

    /** Where the switch is heading. A change while on its way turns the fade around. */
    void setTarget (bool on) noexcept;
    /** As setTarget, but a change of target first holds the gain where it is for holdSeconds:
        the path that comes in runs unheard meanwhile, so it has settled on the signal it now
        gets before it is heard. */
    void setTargetAfterHold (bool on, double holdSeconds) noexcept;
    /** Jumps to the end position of a switch (no fade). */
    void jumpTo (bool on) noexcept;

    bool target() const noexcept { return heading; }
    /** True while the gain is 1 and stays there. */
    bool isOn() const noexcept { return heading && position >= length && hold == 0; }
    /** True while the gain is 0 and stays there. */
    bool isOff() const noexcept { return ! heading && position <= 0 && hold == 0; }
    bool isSteady() const noexcept { return isOn() || isOff(); }

    void beginBlock (int numSamples) noexcept
    {
        // A settled switch reads one constant gain: no table to fill. Most blocks take this path.
        if (isSteady() && numSamples >= 0)
        {
            blockSamples = numSamples;
            nextPosition = position;
            nextHold = hold;
            steadyBlock = true;
            return;
        }
        beginMovingBlock (numSamples);
    }
    /** Gain of the "on" path at sample i of the block begun last. */
    double gain (int i) const noexcept { return steadyBlock ? (heading ? 1.0 : 0.0) : gains[(size_t) i]; }
    /** target := (1 - g) x off + g x on, sample by sample, over the channels both hold. */
    void mix (juce::AudioBuffer<double>& offThenResult, const juce::AudioBuffer<double>& on) const noexcept;
    void endBlock() noexcept
    {
        position = nextPosition;
        hold = nextHold;
    }

    int getLengthSamples() const noexcept { return length; }

private:
    double gainAt (int p) const noexcept;
    void beginMovingBlock (int numSamples) noexcept;

    std::vector<double> gains;
    double rate = 44100.0;
    int blockSamples = 0;
    int length = 1;
    int position = 0; // 0 ... length
    int hold = 0;     // samples the gain stays put before it moves
    int nextPosition = 0, nextHold = 0;
    bool steadyBlock = true;
    bool heading = false;
};
