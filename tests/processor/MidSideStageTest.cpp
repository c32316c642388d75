// Mid/side conversion and the mid/side (band-split) stage.
#include <gtest/gtest.h>

#include "MidSideStage.h"
#include "TestSignals.h"

namespace
{
    juce::AudioBuffer<double> stereo (std::initializer_list<double> left, std::initializer_list<double> right)
    {
        juce::AudioBuffer<double> b (2, (int) left.size());
        int i = 0;
        for (double v : left)
            b.setSample (0, i++, v);
        i = 0;
        for (double v : right)
            b.setSample (1, i++, v);
        return b;
    }

    using testsignals::bitEqual;

    /** Channels 0 and 1 both become convert (left, right), sample by sample. */
    template <typename Convert>
    void convertBoth (juce::AudioBuffer<double>& b, Convert convert)
    {
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const double v = convert (b.getSample (0, i), b.getSample (1, i));
            b.setSample (0, i, v);
            b.setSample (1, i, v);
        }
    }

    /** A stage prepared on its own context, as the processor prepares its own. */
    struct PreparedStage
    {
        PreparedStage (double rate, int blockSize, int channels = 2)
        {
            context.setSampleRate (rate);
            stage.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        }
        StkContext context;
        MidSideStage stage { context };
    };
}

TEST (MidSide, ConversionsGiveTheirExactValues)
{
    const double tiny = std::ldexp (1.0, -30);

    auto mid = stereo ({ 1.0, -3.0 }, { tiny, 1.0 });
    convertBoth (mid, MidSideStage::midOf);
    // The mid is rounded to single precision: 0.5 + 2^-31 becomes 0.5.
    EXPECT_EQ (mid.getSample (0, 0), 0.5);
    EXPECT_EQ (mid.getSample (1, 0), 0.5);
    EXPECT_EQ (mid.getSample (0, 1), -1.0);

    auto side = stereo ({ 1.0, -3.0 }, { tiny, 1.0 });
    convertBoth (side, MidSideStage::sideOf);
    EXPECT_EQ (side.getSample (0, 0), (1.0 - tiny) / 2.0);
    EXPECT_EQ (side.getSample (1, 0), (1.0 - tiny) / 2.0);
    EXPECT_EQ (side.getSample (1, 1), -2.0);

    // fromMidSide discards what the output held and reads channel 0 of mid and side.
    auto out = stereo ({ 9.0, 9.0 }, { 9.0, 9.0 });
    const auto m = stereo ({ 0.25, 1.0 }, { 100.0, 100.0 });
    const auto s = stereo ({ 0.5, -2.0 }, { 100.0, 100.0 });
    MidSideStage::fromMidSide (m, s, out);
    EXPECT_EQ (out.getSample (0, 0), 0.75);
    EXPECT_EQ (out.getSample (1, 0), -0.25);
    EXPECT_EQ (out.getSample (0, 1), -1.0);
    EXPECT_EQ (out.getSample (1, 1), 3.0);

    // A source flagged clear adds nothing; the destination becomes a copy of the target.
    auto target = stereo ({ 1.0, 2.0 }, { 3.0, 4.0 });
    juce::AudioBuffer<double> cleared (2, 2);
    cleared.clear();
    juce::AudioBuffer<double> destination (1, 7);
    MidSideStage::addAndCopy (target, cleared, destination);
    EXPECT_TRUE (bitEqual (destination, stereo ({ 1.0, 2.0 }, { 3.0, 4.0 })));
}

TEST (MidSide, StageLeavesMonoAndPureSideUntouched)
{
    {
        PreparedStage mono (48000.0, 256, 1);
        auto block = testsignals::noise (256, 1, 0.7, 3);
        const auto before = block;
        mono.stage.process (block);
        EXPECT_TRUE (bitEqual (block, before));

        // Prepared for a mono bus, it leaves a wider block alone too.
        auto wide = testsignals::noise (256, 2, 0.7, 4);
        const auto wideBefore = wide;
        mono.stage.process (wide);
        EXPECT_TRUE (bitEqual (wide, wideBefore));
    }

    PreparedStage stereoStage (48000.0, 256);
    for (int round = 0; round < 4; ++round) // the band-split filter keeps its state across blocks
    {
        auto block = testsignals::noise (256, 2, 0.9, 10 + round);
        for (int i = 0; i < 256; ++i)
            block.setSample (1, i, -block.getSample (0, i));
        const auto before = block;
        stereoStage.stage.process (block);
        EXPECT_TRUE (bitEqual (block, before)) << "round " << round;
    }
}

TEST (MidSide, StageAddsOnlyTheMidRoundingResidueOnRandomStereo)
{
    PreparedStage stereoStage (44100.0, 512);

    double largestRatio = 0.0;
    for (int round = 0; round < 20; ++round)
    {
        auto block = testsignals::noise (512, 2, round % 2 == 0 ? 1.0 : 1.0e-3, 100 + round);
        if (round == 3) // left = right: only the residue of the mid
            block.copyFrom (1, 0, block, 0, 0, 512);
        const auto before = block;
        stereoStage.stage.process (block);

        for (int i = 0; i < 512; ++i)
        {
            const double addedLeft = block.getSample (0, i) - before.getSample (0, i);
            const double addedRight = block.getSample (1, i) - before.getSample (1, i);
            const double mid = std::abs ((before.getSample (0, i) + before.getSample (1, i)) / 2.0);
            const double bound = 1.75e-6 * mid + 1.0e-36;
            ASSERT_NEAR (addedLeft, addedRight, 1.0e-15 * (1.0 + mid)) << "round " << round << " sample " << i;
            ASSERT_LE (std::abs (addedLeft), bound) << "round " << round << " sample " << i;
            if (mid > 0.0)
                largestRatio = juce::jmax (largestRatio, std::abs (addedLeft) / mid);
        }
    }
    // The residue is there (the stage does something), but tiny.
    EXPECT_GT (largestRatio, 0.0);
}

TEST (MidSide, KeptCopiesCarryNothingFromBlockToBlock)
{
    // The stage keeps its mid, side and difference copies between blocks. One programme cut into
    // blocks two ways leaves different samples in them at every block start (and a one-sample
    // block after a full one leaves almost all of a block behind), so a stale sample the stage
    // read would show as a difference. The stage's own state is per sample, so the two agree bit
    // for bit.
    const auto signal = testsignals::noise (256 * 8, 2, 0.9, 21);
    auto runCut = [&] (std::initializer_list<int> sizes) {
        PreparedStage stereoStage (48000.0, 256);
        auto out = signal;
        int start = 0;
        for (auto size = sizes.begin(); start < out.getNumSamples(); size = size + 1 == sizes.end() ? sizes.begin() : size + 1)
        {
            const int n = juce::jmin (*size, out.getNumSamples() - start);
            juce::AudioBuffer<double> view (out.getArrayOfWritePointers(), 2, start, n);
            stereoStage.stage.process (view);
            start += n;
        }
        return out;
    };
    const auto even = runCut ({ 256 });
    EXPECT_TRUE (bitEqual (even, runCut ({ 1, 37, 256, 16, 200, 2 })));
    EXPECT_TRUE (testsignals::allFinite (even));
    EXPECT_FALSE (bitEqual (even, signal)); // the stage did work on it
}
