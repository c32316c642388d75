#pragma once

// Blocks and fades the stage tests share: a rising ramp shows where a delay picks up, a steady
// fade stands for a switch at rest.
#include <juce_audio_basics/juce_audio_basics.h>

#include "SwitchFade.h"

namespace stagetest
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    /** The processor's latency while it reports one, and that in samples at the rate. */
    constexpr float latencySeconds = 0.0011f;
    constexpr int latencySamples = (int) (latencySeconds * rate);

    /** Two channels of start + 1, start + 2, ... */
    inline juce::AudioBuffer<double> rising (int start, int numSamples = blockSize)
    {
        juce::AudioBuffer<double> b (2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (c, i, (double) (start + i + 1));
        return b;
    }

    /** A switch resting on or off, its block begun. */
    inline SwitchFade steady (bool on, int numSamples = blockSize)
    {
        SwitchFade fade;
        fade.prepare (rate, numSamples);
        fade.jumpTo (on);
        fade.beginBlock (numSamples);
        return fade;
    }
}
