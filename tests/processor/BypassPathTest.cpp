// Bypass through its own interface: the dry block takes over, delayed exactly while asked, and the
// delay hears every block whether or not Bypass is on.
#include <gtest/gtest.h>

#include "StageTestBlocks.h"
#include "BypassPath.h"

using namespace stagetest;

TEST (BypassPath, TheDryBlockTakesOverDelayedOnlyWhileAsked)
{
    for (const bool delayed : { false, true })
    {
        BypassPath path;
        path.prepare ({ rate, (juce::uint32) blockSize, 2 }, latencySeconds);

        // Bypass off for a block: the chain's output stays, the delay hears the dry block.
        auto first = rising (0);
        path.keepDry (first);
        first.clear();
        path.process (first, steady (false), delayed);
        EXPECT_EQ (first.getSample (0, 5), 0.0);

        // Bypass on: the dry block, continuing from the audio just played.
        auto second = rising (blockSize);
        path.keepDry (second);
        second.clear();
        path.process (second, steady (true), delayed);
        EXPECT_EQ (second.getSample (1, 0), delayed ? (double) (blockSize - latencySamples + 1) : (double) (blockSize + 1));
    }
}

TEST (BypassPath, TheHostsBypassDelaysInPlaceOnlyWhileAsked)
{
    BypassPath path;
    path.prepare ({ rate, (juce::uint32) blockSize, 2 }, latencySeconds);
    auto b = rising (0);
    path.processBypassed (b, false);
    EXPECT_EQ (b.getSample (0, 0), 1.0);
    path.processBypassed (b, true);
    EXPECT_EQ (b.getSample (0, 0), 0.0) << "the delay starts from silence";
}
