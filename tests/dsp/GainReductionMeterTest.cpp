// The gain-reduction meter: jumps up to a larger reduction, falls linearly over two seconds.
#include <gtest/gtest.h>

#include "GainReductionMeter.h"

namespace
{
    juce::AudioBuffer<double> constantBlock (int numSamples, double value, int channels = 2)
    {
        juce::AudioBuffer<double> b (channels, numSamples);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), value, numSamples);
        return b;
    }

    /** One block through the meter as if the stage took the level from `in` to `out`. */
    void measure (GainReductionMeter& meter, int numSamples, double in, double out)
    {
        meter.measureInput (constantBlock (numSamples, in));
        meter.measureOutput (constantBlock (numSamples, out));
    }

    const double halfDb = 20.0 * std::log10 (2.0);
}

TEST (GainReductionMeter, JumpsUpAtOnceAndFallsOverTwoSecondsAtEveryRate)
{
    struct Case
    {
        double rate;
        int blockSize;
    };
    for (const auto& c : { Case { 44100.0, 441 }, Case { 48000.0, 480 }, Case { 96000.0, 64 }, Case { 192000.0, 1920 } })
    {
        GainReductionMeter meter;
        meter.prepare (c.rate);
        EXPECT_EQ (meter.getShownDb(), 0.0);

        measure (meter, c.blockSize, 0.5, 0.25); // halved: 6.02 dB at once
        EXPECT_NEAR (meter.getCurrentDb(), halfDb, 1.0e-5) << c.rate;
        EXPECT_EQ (meter.getShownDb(), meter.getCurrentDb());

        // No reduction from here on: after 1 s of audio half is left, after 2 s nothing.
        const int blocksPerSecond = (int) std::lround (c.rate / c.blockSize);
        auto unchanged = [&] (int blocks) {
            for (int k = 0; k < blocks; ++k)
                measure (meter, c.blockSize, 0.5, 0.5);
        };
        unchanged (1);
        const double start = meter.getCurrentDb();
        unchanged (blocksPerSecond - 1);
        EXPECT_NEAR (meter.getShownDb(), 0.5 * start, 0.01 * start) << c.rate;
        unchanged (blocksPerSecond - 2);
        EXPECT_GT (meter.getShownDb(), 0.0) << c.rate;
        unchanged (2);
        EXPECT_NEAR (meter.getShownDb(), 0.0, 0.01 * start) << c.rate;
    }
}

TEST (GainReductionMeter, LargerReductionTakesOverMidFall)
{
    GainReductionMeter meter;
    meter.prepare (48000.0);
    measure (meter, 480, 0.5, 0.25);
    for (int k = 0; k < 50; ++k)
        measure (meter, 480, 0.5, 0.5);
    ASSERT_LT (meter.getShownDb(), halfDb);

    measure (meter, 480, 0.8, 0.1); // 18.06 dB
    EXPECT_NEAR (meter.getShownDb(), 20.0 * std::log10 (8.0), 1.0e-5);

    // Preparation rests it again.
    meter.prepare (48000.0);
    EXPECT_EQ (meter.getShownDb(), 0.0);
}

TEST (GainReductionMeter, SilenceAndEmptyBlocksMeasureNoReduction)
{
    GainReductionMeter meter;
    meter.prepare (48000.0);
    measure (meter, 480, 0.0, 0.0);
    EXPECT_EQ (meter.getShownDb(), 0.0);

    // A level below -100 dB counts as -100 dB: a stage that silences a very quiet block shows
    // what it removed down to that floor, and no more.
    measure (meter, 480, 1.0e-3, 0.0);
    EXPECT_NEAR (meter.getShownDb(), 40.0, 1.0e-3);

    meter.prepare (48000.0);
    meter.measureInput (juce::AudioBuffer<double> (0, 0));
    meter.measureOutput (juce::AudioBuffer<double> (0, 0));
    EXPECT_EQ (meter.getShownDb(), 0.0);
    EXPECT_TRUE (std::isfinite (meter.getShownDb()));
}
