#include <gtest/gtest.h>

#include "PeakHolder.h"

namespace
{
    constexpr double rate = 44100.0;
    constexpr int holdSamples = 441;      // 10 ms
    constexpr int releaseSamples = 26460; // 600 ms

    void prepareHolder (PeakHolder& holder, int blockSize)
    {
        holder.setReleaseTime (600.0f);
        holder.setHoldTime (10.0f);
        holder.prepare ({ rate, (juce::uint32) blockSize, 2 });
    }
}

TEST (PeakHolder, HoldsThenGlidesToZeroAndTakesTheNextExtreme)
{
    for (double sign : { -1.0, 1.0 })
        for (int blockSize : { 64, 512, 1 })
        {
            SCOPED_TRACE (testing::Message() << "sign " << sign << " block " << blockSize);
            PeakHolder holder;
            prepareHolder (holder, blockSize);

            const double peak = 6.0 * sign, later = 2.0 * sign;
            holder.update (peak, blockSize);
            EXPECT_EQ (holder.getValue(), peak);

            // Held for 10 ms of audio, however it is cut into blocks.
            const int blocksToExpire = (holdSamples + blockSize - 1) / blockSize;
            for (int b = 1; b < blocksToExpire; ++b)
            {
                holder.update (later, blockSize);
                ASSERT_EQ (holder.getValue(), peak) << b;
                ASSERT_FALSE (holder.isHoldExpired());
            }
            holder.update (later, blockSize);
            EXPECT_TRUE (holder.isHoldExpired());
            EXPECT_EQ (holder.getValue(), peak); // the glide starts now

            // A linear glide toward 0 (not toward the value being fed), 600 ms from 6 to 0. In the
            // update where the glide passes that value, the value is taken at once and held again.
            int updates = 0;
            while (holder.getValue() != later && updates < 1000000)
            {
                holder.update (later, blockSize);
                ++updates;
                const double expected = peak * (1.0 - (double) updates * blockSize / releaseSamples);
                if (std::abs (expected) > std::abs (later))
                {
                    ASSERT_NEAR (holder.getValue(), expected, 1e-9) << updates;
                }
            }
            EXPECT_NEAR ((double) updates * blockSize, releaseSamples * 4.0 / 6.0, blockSize + 1.0);
            EXPECT_FALSE (holder.isHoldExpired());
        }
}

TEST (PeakHolder, ZeroNeverStartsAHoldAndResetDropsToRest)
{
    PeakHolder holder;
    prepareHolder (holder, 256);
    for (int i = 0; i < 10; ++i)
        holder.update (0.0, 256);
    EXPECT_EQ (holder.getValue(), 0.0);
    EXPECT_FALSE (holder.isHoldExpired());

    holder.update (-3.0, 256);
    holder.reset(); // as the editor's meter does, from its own thread
    EXPECT_EQ (holder.getValue(), 0.0);
    holder.update (-1.0, 256); // further from zero than the rest value: taken at once
    EXPECT_EQ (holder.getValue(), -1.0);

    // A timer tick ends the hold at once; the glide then runs one prepared block per update().
    holder.timerCallback (0);
    holder.update (-0.5);
    holder.update (-0.5);
    EXPECT_NEAR (holder.getValue(), -1.0 + 256.0 / releaseSamples, 1e-12);
}
