// The way round the tape block through its own interface: with the tape block out the block takes
// the delay exactly while it is asked to, and the delay keeps up with the audio meanwhile.
#include <gtest/gtest.h>

#include "StageTestBlocks.h"
#include "TapeOutPath.h"

using namespace stagetest;

TEST (TapeOutPath, WithTheTapeBlockOutTheBlockTakesTheDelayOnlyWhenAsked)
{
    for (const bool delayed : { false, true })
    {
        TapeOutPath path;
        path.prepare ({ rate, (juce::uint32) blockSize, 2 }, latencySeconds);
        const auto out = steady (false);
        int tapeBlockCalls = 0;

        // Two blocks of a rising ramp (the first one primes the delay).
        auto first = rising (0), second = rising (blockSize);
        for (auto* b : { &first, &second })
            path.process (*b, out, delayed, [&] (juce::AudioBuffer<double>&) { ++tapeBlockCalls; });

        EXPECT_EQ (tapeBlockCalls, 0) << "the tape block is out";
        const double expected = delayed ? (double) (blockSize - latencySamples + 1) : (double) (blockSize + 1);
        EXPECT_EQ (second.getSample (0, 0), expected) << (delayed ? "delayed" : "undelayed");
        EXPECT_EQ (second.getSample (1, 0), expected);
    }
}

TEST (TapeOutPath, WithTheTapeBlockInTheDelayStillHearsEveryBlock)
{
    TapeOutPath path;
    path.prepare ({ rate, (juce::uint32) blockSize, 2 }, latencySeconds);

    // In: the tape block runs (here it halves the block), the delay is only fed.
    auto first = rising (0);
    path.process (first, steady (true), true, [] (juce::AudioBuffer<double>& b) { b.applyGain (0.5); });
    EXPECT_EQ (first.getSample (0, 10), 0.5 * 11.0);

    // Out: the delay continues from the audio just played, not from silence.
    auto second = rising (blockSize);
    path.process (second, steady (false), true, [] (juce::AudioBuffer<double>&) {});
    EXPECT_EQ (second.getSample (0, 0), (double) (blockSize - latencySamples + 1));
}
