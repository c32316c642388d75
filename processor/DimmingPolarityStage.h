#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "DimmingSequence.h"
#include "SwitchFade.h"

/**
    The chain's last step, on the block the output stage hands back: the audio dimming gain on the
    tape block's share of it (only while the host renders in real time), then the polarity flip,
    crossfaded while its switch moves. It holds no state of its own: the dimming sequence and the
    two switch fades are the processor's, begun for this block.

    Threads: audio thread; no allocation.
*/
class DimmingPolarityStage
{
public:
    static void process (juce::AudioBuffer<double>& buffer, const DimmingSequence& dimming, const SwitchFade& tape,
                         const SwitchFade& polarity, bool realtime) noexcept;

private:
    static void invertPolarity (juce::AudioBuffer<double>& buffer) noexcept;
};
