// Bypass through its own interface: the dry block takes over, delayed exactly while asked, and the
// delay hears every block whether or not Bypass is on.
#include <gtest/gtest.h>

#include "BypassPath.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr float delaySeconds = 0.0011f;

    juce::AudioBuffer<double> ramp (int start)
    {
        juce::AudioBuffer<double> b (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, (double) (start + i + 1));
        return b;
    }

    SwitchFade steady (bool on)
    {
        SwitchFade fade;
        fade.prepare (rate, blockSize);
        fade.jumpTo (on);
        fade.beginBlock (blockSize);
        return fade;
    }
}

TEST (BypassPath, TheDryBlockTakesOverDelayedOnlyWhileAsked)
{
    const int delaySamples = (int) (delaySeconds * rate);
    for (const bool delayed : { false, true })
    {
        BypassPath path;
        path.prepare ({ rate, (juce::uint32) blockSize, 2 }, delaySeconds);

        // Bypass off for a block: the chain's output stays, the delay hears the dry block.
        auto first = ramp (0);
        path.keepDry (first);
        first.clear();
        path.process (first, steady (false), delayed);
        EXPECT_EQ (first.getSample (0, 5), 0.0);

        // Bypass on: the dry block, continuing from the audio just played.
        auto second = ramp (blockSize);
        path.keepDry (second);
        second.clear();
        path.process (second, steady (true), delayed);
        EXPECT_EQ (second.getSample (1, 0), delayed ? (double) (blockSize - delaySamples + 1) : (double) (blockSize + 1));
    }
}

TEST (BypassPath, TheHostsBypassDelaysInPlaceOnlyWhileAsked)
{
    BypassPath path;
    path.prepare ({ rate, (juce::uint32) blockSize, 2 }, delaySeconds);
    auto b = ramp (0);
    path.processBypassed (b, false);
    EXPECT_EQ (b.getSample (0, 0), 1.0);
    path.processBypassed (b, true);
    EXPECT_EQ (b.getSample (0, 0), 0.0) << "the delay starts from silence";
}
