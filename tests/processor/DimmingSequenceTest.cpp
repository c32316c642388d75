// The audio dimming transition counted in samples: its steps, its ramps between them, and that
// the way a render cuts the audio into blocks changes nothing.
#include <gtest/gtest.h>

#include "DimmingSequence.h"

namespace
{
    /** Every gain of `total` samples of a transition started at sample 0, cut into blocks of
        blockSize, and the samples whose block reported the switch. */
    std::pair<std::vector<double>, std::vector<int>> render (int blockSize, int total, double rate = 48000.0)
    {
        DimmingSequence sequence;
        sequence.prepare (rate, blockSize);
        sequence.start();
        std::vector<double> gains;
        std::vector<int> switches;
        for (int start = 0; start < total; start += blockSize)
        {
            const int n = std::min (blockSize, total - start);
            if (sequence.beginBlock (n))
                switches.push_back (start);
            for (int i = 0; i < n; ++i)
                gains.push_back (sequence.gain (i));
        }
        return { gains, switches };
    }
}

TEST (DimmingSequence, StepsEvery30MsRampingBetween)
{
    const auto [gains, switches] = render (480, 48000);
    // Step values at every 1440 samples, single-precision steps of 0.1.
    const float expected[] = { 0.9f, 0.8f, 0.7f, 0.6f, 0.49999991f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f };
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR (gains[(size_t) (1440 * (k + 1) - 1)], expected[k], 2.0e-7) << "step " << k + 1;

    // In between it moves linearly, by at most a 1440th of a step per sample: no jumps.
    double largestStep = 0.0;
    for (size_t i = 1; i < gains.size(); ++i)
        largestStep = std::max (largestStep, std::abs (gains[i] - gains[i - 1]));
    EXPECT_LE (largestStep, 0.1 / 1440.0 + 1.0e-9);
    EXPECT_EQ (gains.back(), 1.0);

    // The switch falls due once, in the block that holds the fifth step (sample 7199).
    ASSERT_EQ (switches.size(), 1u);
    EXPECT_EQ (switches[0], 7199 / 480 * 480);
}

TEST (DimmingSequence, BlockSizeChangesNothing)
{
    const auto reference = render (1, 20000).first;
    for (int blockSize : { 7, 64, 512, 8192 })
    {
        const auto [gains, switches] = render (blockSize, 20000);
        EXPECT_EQ (gains, reference) << blockSize;
        ASSERT_EQ (switches.size(), 1u);
        EXPECT_EQ (switches[0], 7199 / blockSize * blockSize) << blockSize;
    }
}

TEST (DimmingSequence, ARestartGoesDownFromWhereTheGainIs)
{
    DimmingSequence sequence;
    sequence.prepare (44100.0, 441);
    EXPECT_FALSE (sequence.isRunning());
    EXPECT_EQ (sequence.getStepSamples(), 1323);

    sequence.start();
    int switches = 0;
    for (int k = 0; k < 21; ++k) // 210 ms: down, switch, 60 ms up
        switches += sequence.beginBlock (441) ? 1 : 0;
    EXPECT_EQ (switches, 1);
    const float risen = sequence.currentGain();
    EXPECT_GT (risen, 0.55f);

    sequence.start();
    sequence.beginBlock (1);
    EXPECT_LT (sequence.currentGain(), risen);
    EXPECT_GT (sequence.currentGain(), risen - 0.001f);
    for (int k = 0; k < 100; ++k)
        switches += sequence.beginBlock (441) ? 1 : 0;
    EXPECT_EQ (switches, 2);
    EXPECT_FALSE (sequence.isRunning());
    EXPECT_EQ (sequence.currentGain(), 1.0f);
}
