// The limiter stage through its own interface: its meter jumps up with the reduction and falls
// over two seconds of audio.
#include <gtest/gtest.h>

#include "LimiterStage.h"
#include "TestSignals.h"

TEST (LimiterStage, MeterJumpsUpAndFallsOverTwoSeconds)
{
    const double rate = 48000.0;
    const int blockSize = 480;
    LimiterStage stage;
    stage.prepare ({ rate, (juce::uint32) blockSize, 2 }, 0.0f);
    stage.setThreshold (-6.0f);

    auto loud = testsignals::sine (100.0, rate, blockSize * 10, 2, 1.0);
    for (int start = 0; start < loud.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<double> view (loud.getArrayOfWritePointers(), 2, start, blockSize);
        stage.process (view);
    }
    const double peak = stage.getShownDb();
    EXPECT_GT (peak, 3.0);
    EXPECT_GT (stage.getCurrentDb(), 3.0);

    // Silent blocks measure no reduction: from the first of them the value falls linearly to 0
    // over 2 s of samples (200 blocks of 480).
    auto silentBlocks = [&] (int count) {
        juce::AudioBuffer<double> silence (2, blockSize);
        for (int k = 0; k < count; ++k)
        {
            silence.clear();
            stage.process (silence);
        }
    };
    silentBlocks (1);
    const double start = stage.getShownDb();
    EXPECT_NEAR (start, peak, 0.01 * peak);
    silentBlocks (100);
    EXPECT_NEAR (stage.getShownDb(), 0.5 * start, 1.0e-9);
    silentBlocks (99);
    EXPECT_GT (stage.getShownDb(), 0.0);
    silentBlocks (1);
    EXPECT_NEAR (stage.getShownDb(), 0.0, 1.0e-9);

    // A louder block takes over at once.
    auto again = testsignals::sine (100.0, rate, blockSize, 2, 1.0);
    stage.process (again);
    EXPECT_GT (stage.getShownDb(), 1.0);
}

TEST (LimiterStage, AtZeroDecibelsAQuietBlockIsLeftAlone)
{
    LimiterStage stage;
    stage.prepare ({ 48000.0, 512, 2 }, 0.0f);
    auto block = testsignals::sine (100.0, 48000.0, 512, 2, 0.25);
    stage.process (block);
    EXPECT_NEAR (stage.getCurrentDb(), 0.0, 1.0e-9);
}
