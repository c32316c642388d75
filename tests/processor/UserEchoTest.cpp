// The echo under DLY SW through its own interface: its send fades in and out, its tails ring out
// after the switch goes off, and it stops once they have died away.
#include <gtest/gtest.h>

#include "UserEcho.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;

    struct Fixture : ::testing::Test
    {
        StkContext context;
        std::unique_ptr<UserEcho> echo;

        void SetUp() override
        {
            context.setSampleRate (rate);
            echo = std::make_unique<UserEcho> (context, 0.3f, 0.1);
            echo->prepare ({ rate, (juce::uint32) blockSize, 2 });
            echo->getEcho().setEchoDelayTimes (0.125f, 0.125f);
            echo->getEcho().setFeedback (0.5f);
            echo->getEcho().setBlend (0.5f);
            echo->getEcho().settleMix();
        }

        /** One block of `level` (0 for silence) through the echo; the block's peak. */
        double block (bool delayOn, double level)
        {
            juce::AudioBuffer<double> b (2, blockSize);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (b.getWritePointer (c), level, blockSize);
            echo->process (b, delayOn);
            return juce::jmax (b.getMagnitude (0, 0, blockSize), b.getMagnitude (1, 0, blockSize));
        }
    };

    using UserEchoTest = Fixture;
}

TEST_F (UserEchoTest, OffFromTheStartItHandsTheBlockBackUntouched)
{
    echo->start (false);
    EXPECT_FALSE (echo->isRunning());
    juce::AudioBuffer<double> b (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, std::sin (0.01 * i + c));
    juce::AudioBuffer<double> original;
    original.makeCopyOf (b);
    echo->process (b, false);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (b.getSample (c, i), original.getSample (c, i));
    EXPECT_FALSE (echo->isRunning());
}

TEST_F (UserEchoTest, ItsTailsRingOutAfterTheSwitchGoesOffThenItStops)
{
    echo->start (true);
    for (int k = 0; k < 20; ++k)
        block (true, 0.5);
    EXPECT_TRUE (echo->isRunning());

    // Silence in, switch off: the repeats still sound for a while.
    double ringing = 0.0;
    for (int k = 0; k < 30; ++k)
        ringing = juce::jmax (ringing, block (false, 0.0));
    EXPECT_GT (ringing, 1.0e-3);
    EXPECT_TRUE (echo->isRunning());

    // The tail dies away and stays below the floor for a second: the echo stops.
    int blocks = 0;
    while (echo->isRunning() && blocks < 4000)
    {
        block (false, 0.0);
        ++blocks;
    }
    EXPECT_FALSE (echo->isRunning()) << "still running after " << blocks << " blocks";

    // A signal now passes dry, untouched.
    EXPECT_EQ (block (false, 0.25), 0.25);

    // Back on: it starts again.
    block (true, 0.25);
    EXPECT_TRUE (echo->isRunning());
}
