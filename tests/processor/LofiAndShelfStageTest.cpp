// The lo-fi equaliser and the shelves through their own interfaces.
#include <gtest/gtest.h>

#include "LofiStage.h"
#include "ShelfStage.h"
#include "TestSignals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, 2 };

    juce::AudioBuffer<double> noiseBlock (int seed)
    {
        // The same seed gives the same noise, which lets two stages be fed identical blocks.
        // Samples lie between -0.5 and 0.5.
        juce::Random random (seed);
        juce::AudioBuffer<double> b (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, 0.5 * (2.0 * random.nextDouble() - 1.0));
        return b;
    }
}

TEST (LofiStage, RangeSetsTheShelvesCutOffs)
{
    struct Case
    {
        float range;
        double low, high;
    };
    // The negative rows fit a high cut-off of 5000 + 450 x range, so -5 gives 2750, with the low
    // one held at 95. A positive range raises the low cut-off instead, to 1000 at 10. At 0 the low
    // target is 96, not the 95 of a freshly prepared stage.
    for (const auto& c : { Case { 0.0f, 96.0, 5000.0 }, Case { -10.0f, 95.0, 500.0 }, Case { 10.0f, 1000.0, 5000.0 },
                           Case { -5.0f, 95.0, 2750.0 } })
    {
        LofiStage lofi;
        lofi.prepare (spec);
        EXPECT_EQ (lofi.getCutoffTarget (0), 95.0) << "prepared";
        lofi.setRange (c.range);
        EXPECT_NEAR (lofi.getCutoffTarget (0), c.low, 1.0e-3) << c.range;
        EXPECT_NEAR (lofi.getCutoffTarget (1), c.high, 1.0e-3) << c.range;
        EXPECT_EQ (lofi.getCutoffTarget (2), 800.0) << "the peak stays";
    }
}

TEST (LofiStage, ANewRangeGlidesToWhereASettledStageSits)
{
    LofiStage gliding, settled;
    for (auto* stage : { &gliding, &settled })
        stage->prepare (spec);
    settled.setRange (10.0f);
    // Ends the glide before any audio runs, so this stage starts at its targets while the other
    // still has to travel there.
    settled.settle();
    gliding.setRange (10.0f);

    // Same signal through both: the glide differs at first, then the two agree.
    double firstDifference = 0.0, lastDifference = 0.0;
    // 50 blocks of 512 are 25600 samples, about 0.53 s at 48 kHz. Within that time the glide must
    // end and its trace in the filters must fade below 1e-12.
    for (int k = 0; k < 50; ++k)
    {
        auto a = noiseBlock (k), b = noiseBlock (k);
        gliding.process (a);
        settled.process (b);
        double difference = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                difference = juce::jmax (difference, std::abs (a.getSample (c, i) - b.getSample (c, i)));
        if (k == 0)
            firstDifference = difference;
        lastDifference = difference;
    }
    EXPECT_GT (firstDifference, 1.0e-3);
    EXPECT_LT (lastDifference, 1.0e-12);
}

TEST (ShelfStage, EachPlaceRunsItsShelvesUnderItsSwitches)
{
    ShelfStage shelves;
    shelves.prepare (spec);
    shelves.setLowGain (2.0);
    shelves.setHighGain (0.5);
    EXPECT_EQ (shelves.getLowGain(), 2.0);
    EXPECT_EQ (shelves.getHighGain(), 0.5);

    ChainSwitches switches;
    switches.prepare (rate, blockSize, 2);
    // Value-initialised to false, so earlyShelves stays off although both shelf switches are
    // turned on below.
    ChainSwitches::Targets targets {};
    targets[ChainSwitches::lateShelves] = true;
    targets[ChainSwitches::lowShelf] = true;
    targets[ChainSwitches::highShelf] = true;
    // The targets are handed over here, so they must be filled in before; both process calls then
    // run between beginBlock and endBlock.
    switches.beginBlock (targets, blockSize);

    const auto input = noiseBlock (3);
    auto early = input, late = input;
    shelves.process (early, switches, ChainSwitches::earlyShelves);
    shelves.process (late, switches, ChainSwitches::lateShelves);
    switches.endBlock();

    EXPECT_EQ (testsignals::maxDifference (early, input), 0.0) << "the early place is switched off";
    EXPECT_GT (testsignals::maxDifference (late, input), 1.0e-2);
}
