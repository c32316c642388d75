// The chain's switches through their own interface: the first block takes every switch as it
// stands, a stage coming back runs unheard through its hold before it crosses over, and switches
// that sit inside each other cross over on copies of their own.
#include <gtest/gtest.h>

#include "ChainSwitches.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480; // 10 ms

    juce::AudioBuffer<double> ones (int n = blockSize)
    {
        juce::AudioBuffer<double> b (2, n);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 1.0, n);
        return b;
    }

    ChainSwitches::Targets allOff() { return {}; }

    struct Fixture : ::testing::Test
    {
        ChainSwitches switches;
        int stageCalls = 0;

        void SetUp() override { switches.prepare (rate, blockSize, 2); }

        /** One block of ones through a stage under the switch that doubles its input; the block's
            first and last samples. */
        std::pair<double, double> block (ChainSwitches::Switch which, const ChainSwitches::Targets& targets)
        {
            switches.beginBlock (targets, blockSize);
            auto work = ones();
            switches.run (which, work, [this] (juce::AudioBuffer<double>& b) {
                ++stageCalls;
                b.applyGain (2.0);
            });
            switches.endBlock();
            return { work.getSample (0, 0), work.getSample (1, blockSize - 1) };
        }
    };

    using ChainSwitchesTest = Fixture;
}

TEST_F (ChainSwitchesTest, TheFirstBlockTakesEverySwitchAsItStands)
{
    auto targets = allOff();
    targets[ChainSwitches::tape] = true;
    EXPECT_EQ (block (ChainSwitches::tape, targets), std::make_pair (2.0, 2.0));
    EXPECT_TRUE (switches[ChainSwitches::tape].isOn());
    EXPECT_TRUE (switches[ChainSwitches::lofi].isOff());

    stageCalls = 0;
    EXPECT_EQ (block (ChainSwitches::lofi, targets), std::make_pair (1.0, 1.0));
    EXPECT_EQ (stageCalls, 0) << "a stage whose switch is off does not run";
}

TEST_F (ChainSwitchesTest, AStageComingBackRunsUnheardThroughItsHoldThenCrossesOver)
{
    struct Case
    {
        ChainSwitches::Switch which;
        int heldBlocks; // whole 10 ms blocks the stage runs unheard
    };
    for (const auto& c : { Case { ChainSwitches::bypass, 0 }, Case { ChainSwitches::fastWow, 1 },
                           Case { ChainSwitches::lowShelf, 3 }, Case { ChainSwitches::tape, 3 } })
    {
        SCOPED_TRACE ((int) c.which);
        switches.prepare (rate, blockSize, 2);
        block (c.which, allOff());

        auto on = allOff();
        on[c.which] = true;
        for (int k = 0; k < c.heldBlocks; ++k)
        {
            stageCalls = 0;
            EXPECT_EQ (block (c.which, on), std::make_pair (1.0, 1.0)) << "held block " << k;
            EXPECT_EQ (stageCalls, 1) << "the stage settles on the signal meanwhile";
        }

        // Then a 5 ms crossfade, within the next block.
        const auto crossing = block (c.which, on);
        EXPECT_LT (crossing.first, 1.01);
        EXPECT_DOUBLE_EQ (crossing.second, 2.0);
        EXPECT_TRUE (switches[c.which].isOn());
    }
}

TEST_F (ChainSwitchesTest, OnlyModModeHoldsGoingOutAsWell)
{
    for (const auto which : { ChainSwitches::fastWow, ChainSwitches::lowShelf })
    {
        auto on = allOff();
        on[which] = true;
        switches.prepare (rate, blockSize, 2);
        block (which, on);

        const auto first = block (which, allOff());
        if (ChainSwitches::holdsBothWays (which))
            EXPECT_EQ (first, std::make_pair (2.0, 2.0)) << "the unit going out holds first";
        else
            EXPECT_EQ (first.second, 1.0) << "a stage going out crosses over at once";
    }
}

TEST_F (ChainSwitchesTest, NestedSwitchesCrossOverOnCopiesOfTheirOwn)
{
    // The shelf position and the low shelf go out in the same block: each mixes on its own copy,
    // so the result is the nested mix of the two gains, sample by sample.
    auto before = allOff();
    before[ChainSwitches::earlyShelves] = true;
    before[ChainSwitches::lowShelf] = true;
    switches.beginBlock (before, blockSize);
    switches.endBlock();

    switches.beginBlock (allOff(), blockSize);
    auto work = ones();
    switches.run (ChainSwitches::earlyShelves, work, [this] (juce::AudioBuffer<double>& b) {
        b.applyGain (3.0);
        switches.run (ChainSwitches::lowShelf, b, [] (juce::AudioBuffer<double>& c) { c.applyGain (2.0); });
    });
    ASSERT_FALSE (switches[ChainSwitches::lowShelf].isSteady());
    for (int i = 0; i < blockSize; i += 7)
    {
        const double place = switches[ChainSwitches::earlyShelves].gain (i);
        const double shelf = switches[ChainSwitches::lowShelf].gain (i);
        const double inner = 3.0 * (1.0 - shelf) + 6.0 * shelf;
        EXPECT_NEAR (work.getSample (0, i), 1.0 - place + place * inner, 1.0e-12) << i;
    }
    switches.endBlock();
}
