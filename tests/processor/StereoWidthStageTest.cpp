// The stereo width stage through its own interface: the side gain narrows or widens the block
// about its mid, it follows the level morph's offset and the limiter's reduction, and a mono block
// passes untouched.
#include <gtest/gtest.h>

#include "StereoWidthStage.h"

#include <cmath>

namespace
{
    // A constant 0.5 left and -0.25 right, so that within a block any change from sample to sample
    // comes from the gain. With one channel only the 0.5 remains.
    juce::AudioBuffer<double> pair (int channels)
    {
        juce::AudioBuffer<double> b (channels, 64);
        for (int i = 0; i < 64; ++i)
            for (int c = 0; c < channels; ++c)
                b.setSample (c, i, c == 0 ? 0.5 : -0.25);
        return b;
    }
}

TEST (StereoWidthStage, TheSideGainScalesTheSideAboutTheMid)
{
    struct Case
    {
        float gain;
        double left, right; // mid 0.125, side 0.375 scaled
    };
    // Gain 2 doubles the side to 0.75, giving 0.125 + 0.75 = 0.875 and 0.125 - 0.75 = -0.625; gain
    // 0 leaves the mid on both channels.
    for (const auto& c : { Case { 1.0f, 0.5, -0.25 }, Case { 0.0f, 0.125, 0.125 }, Case { 2.0f, 0.875, -0.625 } })
    {
        StereoWidthStage stage;
        stage.prepare ({ 48000.0, 64, 2 });
        stage.setSideGain (c.gain);
        auto b = pair (2);
        stage.process (b);
        EXPECT_NEAR (b.getSample (0, 63), c.left, 1.0e-7) << c.gain;
        EXPECT_NEAR (b.getSample (1, 63), c.right, 1.0e-7) << c.gain;
    }
}

TEST (StereoWidthStage, ANewTargetRampsOverTheBlockAndAMonoBlockPassesUntouched)
{
    StereoWidthStage stage;
    stage.prepare ({ 48000.0, 64, 2 });
    stage.setSideGain (1.0f);
    stage.setSideGainTarget (0.0f);
    auto b = pair (2);
    stage.process (b);
    EXPECT_GT (b.getSample (0, 0), 0.4) << "starts at the old width";
    // The tolerance allows a remaining gain of about 0.02 / 0.375 = 0.053, so the ramp need not
    // land exactly on 0 by the last sample.
    EXPECT_NEAR (b.getSample (0, 63), 0.125, 0.02) << "ends near the new one";

    auto mono = pair (1);
    stage.process (mono);
    // Compared exactly, although the same stage has just taken its side gain down towards 0.
    EXPECT_EQ (mono.getSample (0, 10), 0.5);
}

TEST (StereoWidthStage, TheSideGainFollowsTheOffsetAndTheLimitersReduction)
{
    // Following the limiter: o + (o / 1.618) x clamp (reduction, 0, 2) x 0.5.
    struct Case
    {
        float offsetDb;
        bool follows;
        float reductionDb;
        float expectedDb;
    };
    // A reduction of 3 counts as 2, giving about 3.62 dB, and -1 counts as 0. A negative offset
    // moves further down: -3 becomes about -3.93 dB.
    const Case cases[] = {
        { 2.24f, false, 1.5f, 2.24f },
        { 2.24f, true, 1.5f, 2.24f + (2.24f / 1.618f) * 1.5f * 0.5f },
        { 2.24f, true, 3.0f, 2.24f + (2.24f / 1.618f) * 2.0f * 0.5f },
        { -3.0f, true, 1.0f, -3.0f + (-3.0f / 1.618f) * 1.0f * 0.5f },
        { 2.24f, true, -1.0f, 2.24f },
    };
    for (const auto& c : cases)
    {
        StereoWidthStage stage;
        stage.followSideGain (c.offsetDb, c.follows, c.reductionDb);
        EXPECT_FLOAT_EQ (stage.getSideGain().getTargetGain(), std::pow (10.0f, c.expectedDb / 20.0f))
            << c.offsetDb << " " << c.follows << " " << c.reductionDb;
    }

    // Plain dB conversion would give about 3.2e-8 here; the exact comparison demands that so low
    // an offset mutes the side completely.
    StereoWidthStage silent;
    silent.followSideGain (-150.0f, false, 0.0f);
    EXPECT_EQ (silent.getSideGain().getTargetGain(), 0.0f);
}
