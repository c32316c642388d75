// The modulated delay and the wow and flutter unit built on it: mapping, delay, LFO, comb, mix.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "TestSignals.h"
#include "WowFlutterUnit.h"

using namespace testsignals;

namespace
{
    juce::dsp::ProcessSpec specAt (double rate, int blockSize, int channels = 2)
    {
        return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    // A ramp through a pure (fully wet, unity, no feedback) delay comes out as ramp (n - delay (n)),
    // so the delay in use at every sample can be read back; linear interpolation is exact on it.
    constexpr double rampSlope = 1.0e-4;

    std::vector<double> measureDelays (ModulatedDelay& delay, int numSamples, int blockSize)
    {
        juce::AudioBuffer<double> b (1, numSamples);
        for (int i = 0; i < numSamples; ++i)
            b.setSample (0, i, rampSlope * i);

        processInBlocks (b, blockSize, [&] (auto& view) { delay.process (view); });

        std::vector<double> delays ((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            delays[(size_t) i] = (rampSlope * i - b.getSample (0, i)) / rampSlope;
        return delays;
    }

    /** The frequency of the swing of the delay around its mean, from the first and last upward
        crossings of the mean after `start` (with a little hysteresis against rounding noise). */
    double wobbleFrequency (const std::vector<double>& delays, int start, double rate)
    {
        constexpr double hysteresis = 0.2; // samples; the measurement's noise is about 0.01
        double mean = 0.0;
        for (size_t i = (size_t) start; i < delays.size(); ++i)
            mean += delays[i];
        mean /= (double) (delays.size() - (size_t) start);

        int first = -1, last = -1, crossings = 0;
        bool armed = false;
        for (size_t i = (size_t) start; i < delays.size(); ++i)
        {
            if (delays[i] < mean - hysteresis)
                armed = true;
            else if (armed && delays[i] >= mean)
            {
                armed = false;
                if (first < 0)
                    first = (int) i;
                last = (int) i;
                ++crossings;
            }
        }

        return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
    }

    /** A plain delay: no modulation, no feedback, fully wet. */
    void makeStatic (ModulatedDelay& d, double centreMs, double mix = 1.0)
    {
        d.depth = 0.0;
        d.feedback = 0.0f;
        d.centreDelayMs = centreMs;
        d.mix = mix;
        d.update();
    }
}

TEST (WowFlutterUnit, MapsThePercentagesIntoTheNarrowOrWideRange)
{
    struct Case
    {
        bool wide;
        float ratePercent, depthPercent;
        double rate, depth;
    };
    const Case cases[] = {
        { false, 100.0f, 0.0f, 5.0, 0.0394 },
        { false, 0.0f, 100.0f, 1.88, 0.1 },
        { false, 50.0f, 50.0f, 3.44, 0.0697 },
        { true, 100.0f, 0.0f, 20.0, 0.0394 },
        { true, 0.0f, 100.0f, 1.88, 1.0 },
        { true, 25.0f, 75.0f, 6.41, 0.75985 },
        { false, 200.0f, 200.0f, 8.12, 0.1606 }, // the level morph may send more than 100 %
    };

    for (const auto& tc : cases)
    {
        WowFlutterUnit unit;
        unit.wide = tc.wide;
        unit.ratePercent = tc.ratePercent;
        unit.depthPercent = tc.depthPercent;
        unit.update();
        EXPECT_NEAR (unit.rate.load(), tc.rate, 1e-5) << tc.wide << " " << tc.ratePercent;
        EXPECT_NEAR (unit.depth.load(), tc.depth, 1e-6) << tc.wide << " " << tc.depthPercent;
    }
}

TEST (WowFlutterUnit, WobblesAtTheMappedRateWhateverTheBlockSize)
{
    constexpr double rate = 44100.0;
    struct Case
    {
        bool wide;
        float ratePercent;
        int blockSize; // blocks given; the unit is prepared for 512
        double expectedHz;
    };
    const Case cases[] = {
        { false, 100.0f, 512, 5.0 },
        { false, 0.0f, 512, 1.88 },
        { true, 100.0f, 512, 20.0 },
        { false, 100.0f, 256, 5.0 }, // smaller blocks than prepared keep the rate
        { false, 100.0f, 128, 5.0 },
        { false, 100.0f, 37, 5.0 },
    };

    for (const auto& tc : cases)
    {
        WowFlutterUnit unit;
        unit.wide = tc.wide;
        unit.ratePercent = tc.ratePercent;
        unit.depthPercent = 100.0f;
        unit.update();
        unit.prepare (specAt (rate, 512, 1));

        const auto delays = measureDelays (unit, (int) (4.0 * rate), tc.blockSize);
        EXPECT_NEAR (wobbleFrequency (delays, (int) (0.5 * rate), rate), tc.expectedHz, 0.02 * tc.expectedHz)
            << tc.wide << " " << tc.ratePercent << " " << tc.blockSize;

        // The swing stays inside (1 +/- depth) x 1.1 ms.
        const double centre = 1.1e-3 * rate;
        const double depth = unit.depth.load();
        for (size_t i = 200; i < delays.size(); ++i) // past the line's first fill
        {
            ASSERT_GE (delays[i], (1.0 - depth) * centre - 0.02);
            ASSERT_LE (delays[i], (1.0 + depth) * centre + 0.02);
        }
    }
}

TEST (ModulatedDelay, ConstantDelayFromTheFirstSampleAndClampedToCapacity)
{
    struct Case
    {
        double rate, centreMs, expectedSamples;
    };
    const Case cases[] = {
        { 44100.0, 1.1, 48.51 }, // the wow and flutter units' latency path
        { 48000.0, 1.1, 52.8 },
        { 96000.0, 1.1, 105.6 },
        { 44100.0, 300.0, 8820.0 }, // above the 200 ms capacity
    };

    for (const auto& tc : cases)
    {
        ModulatedDelay delay;
        makeStatic (delay, tc.centreMs);
        delay.prepare (specAt (tc.rate, 512));

        const auto delays = measureDelays (delay, 20000, 512);
        // No glide in from zero: every sample past the line's fill (and the read kernel's reach
        // behind it) is read at the centre delay.
        const auto filled = (size_t) std::ceil (tc.expectedSamples) + FractionalDelay::kernelTaps / 2 + 1;
        for (size_t i = filled; i < delays.size(); ++i)
            ASSERT_NEAR (delays[i], tc.expectedSamples, 0.01) << tc.rate << " " << tc.centreMs << " at " << i;
    }
}

TEST (WowFlutterUnit, SmallestDepthSwingsAroundTheOnePointOneMillisecondLatency)
{
    WowFlutterUnit unit;
    unit.ratePercent = 0.0f;  // 1.88 Hz
    unit.depthPercent = 0.0f; // depth 0.0394
    unit.update();
    unit.prepare (specAt (44100.0, 512, 1));

    const auto delays = measureDelays (unit, 5 * 44100, 512);
    double mean = 0.0, lo = 1e9, hi = -1e9;
    for (size_t i = 44100; i < delays.size(); ++i)
    {
        mean += delays[i];
        lo = std::min (lo, delays[i]);
        hi = std::max (hi, delays[i]);
    }
    mean /= (double) (delays.size() - 44100);

    EXPECT_NEAR (mean, 48.51, 0.1);
    EXPECT_LT (hi - lo, 2.0 * 0.0394 * 48.51);
    EXPECT_GT (hi - lo, 1.0);
}

TEST (ModulatedDelay, FlangeMixCombsWithNotchesAtOddMultiplesOfHalfTheInverseDelay)
{
    constexpr double rate = 44100.0;
    const double delaySeconds = 48.51 / rate;

    auto gainAt = [&] (double frequency) {
        ModulatedDelay delay;
        makeStatic (delay, 1.1, 0.5);
        delay.prepare (specAt (rate, 512));
        return gainDbAt (
            frequency, rate, [&] (auto& b) { delay.process (b); }, 0.5);
    };

    EXPECT_LT (gainAt (0.5 / delaySeconds), -30.0);
    EXPECT_LT (gainAt (1.5 / delaySeconds), -20.0);
    EXPECT_NEAR (gainAt (1.0 / delaySeconds), 0.0, 0.1);
    EXPECT_NEAR (gainAt (0.25 / delaySeconds), -3.01, 0.1);
}

TEST (ModulatedDelay, FeedbackCombRepeatsAfterItsLength)
{
    constexpr double rate = 22050.0;
    ModulatedDelay delay;
    makeStatic (delay, 0.0);
    delay.feedback = 0.5f;
    delay.update();
    delay.prepare (specAt (rate, 512, 1));
    ASSERT_EQ (delay.getCombLength(), 22050);

    auto b = impulse (3 * 22050, 1);
    processInBlocks (b, 512, [&] (auto& view) { delay.process (view); });

    EXPECT_DOUBLE_EQ (b.getSample (0, 0), 1.0);
    EXPECT_NEAR (b.getSample (0, 22050), 0.5, 1e-7);
    EXPECT_NEAR (b.getSample (0, 44100), 0.25, 1e-7);
    EXPECT_NEAR (rms (b, 0, 1, 22049), 0.0, 1e-12);
}

TEST (WowFlutterUnit, NoGhostEchoAfterPreparation)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        WowFlutterUnit unit;
        for (int preparation = 0; preparation < 2; ++preparation)
        {
            unit.prepare (specAt (rate, 512));

            // A loud burst, then silence: once the wobbling copy of the burst has passed,
            // nothing may come back.
            auto b = noise ((int) (1.5 * rate), 2, 0.9);
            for (int c = 0; c < 2; ++c)
                for (int i = 2000; i < b.getNumSamples(); ++i)
                    b.setSample (c, i, 0.0);

            processInBlocks (b, 512, [&] (auto& view) { unit.process (view); });
            EXPECT_EQ (peak (b, 0, 2200), 0.0) << rate << " preparation " << preparation;
            EXPECT_EQ (peak (b, 1, 2200), 0.0) << rate << " preparation " << preparation;
            EXPECT_EQ (unit.getCombLength(), std::max (512, (int) (0.0011 * rate)));
        }
    }
}

TEST (WowFlutterUnit, BypassPassesTheInputThrough)
{
    const auto input = noise (44100, 2, 0.5);

    // Bypassed from the start: exact at once.
    {
        WowFlutterUnit unit;
        unit.bypassed = true;
        unit.depthPercent = 100.0f;
        unit.update();
        unit.prepare (specAt (44100.0, 256));
        auto b = input;
        processInBlocks (b, 256, [&] (auto& view) { unit.process (view); });
        EXPECT_EQ (maxDifference (b, input), 0.0);
    }

    // Bypassed while running: exact once the mixer's 50 ms glide is over.
    {
        WowFlutterUnit unit;
        unit.depthPercent = 100.0f;
        unit.update();
        unit.prepare (specAt (44100.0, 256));
        auto warmUp = noise (4410, 2, 0.5, 3);
        unit.process (warmUp);

        unit.bypassed = true;
        unit.ModulatedDelay::update();
        auto b = input;
        processInBlocks (b, 256, [&] (auto& view) { unit.process (view); });

        double late = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 2560; i < b.getNumSamples(); ++i)
                late = std::max (late, std::abs (b.getSample (c, i) - input.getSample (c, i)));
        EXPECT_EQ (late, 0.0);
        EXPECT_GT (maxDifference (b, input), 0.01); // the glide itself is audible work
    }
}

TEST (ModulatedDelay, GuardsChannelsBlockSizesAndTinyCombs)
{
    // A third channel is left untouched; the first two are delayed.
    {
        WowFlutterUnit unit;
        unit.prepare (specAt (48000.0, 256, 3));
        auto b = noise (256, 3, 0.5);
        const auto input = b;
        unit.process (b);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (2, i), input.getSample (2, i));
        EXPECT_GT (std::abs (b.getSample (0, 100) - input.getSample (0, 100)), 0.0);
    }

    // A block longer than prepared runs as prepared-size pieces.
    {
        WowFlutterUnit whole, pieces;
        for (auto* u : { &whole, &pieces })
        {
            u->depthPercent = 60.0f;
            u->update();
            u->prepare (specAt (44100.0, 512));
        }
        auto a = noise (2000, 2, 0.5);
        auto b = a;
        whole.process (a);
        processInBlocks (b, 512, [&] (auto& view) { pieces.process (view); });
        EXPECT_EQ (maxDifference (a, b), 0.0);
    }

    // Rates and block sizes where the comb would be shorter than its step never reach 0.
    for (double rate : { 1000.0, 22050.0 })
    {
        WowFlutterUnit unit;
        unit.prepare (specAt (rate, 1));
        EXPECT_GE (unit.getCombLength(), 1);
        EXPECT_LE (unit.getCombLength(), unit.getCombBufferLength());
        auto b = noise (5000, 2, 0.5);
        processInBlocks (b, 1, [&] (auto& view) { unit.process (view); });
        EXPECT_TRUE (allFinite (b));
    }
}

TEST (ModulatedDelay, StaysFiniteAtEveryRateAndBlockSize)
{
    auto input = testsignals::stressSignal (12000, 2, 5);

    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 512, 8192 })
        {
            ModulatedDelay comb; // its own defaults: 7 ms, depth 0.5, comb feedback 0.8
            comb.prepare (specAt (rate, blockSize));
            WowFlutterUnit flange;
            flange.wide = true;
            flange.ratePercent = 100.0f;
            flange.depthPercent = 100.0f;
            flange.mix = 0.5;
            flange.update();
            flange.prepare (specAt (rate, blockSize));

            for (auto* stage : { static_cast<ModulatedDelay*> (&comb), static_cast<ModulatedDelay*> (&flange) })
            {
                auto b = input;
                processInBlocks (b, blockSize, [&] (auto& view) { stage->process (view); });
                ASSERT_TRUE (allFinite (b)) << rate << " " << blockSize;
            }
        }
}

TEST (FractionalDelay, PairMatchesTwoSingleLinesToTheBit)
{
    // Each case sweeps the two lines' delays through a range, in opposite directions or together
    // (as one LFO swings a stereo pair), so reads near the write, near the far end and across
    // the ring's wrap are all compared, with the two lines on the same and on different sides of
    // those edges.
    struct Case
    {
        double rate, seconds, fromMs, toMs;
        float glide;
        bool together;
    };
    const Case cases[] = {
        { 44100.0, 0.2, 1.1, 1.3, 0.0008317f, true },  // the wow unit's narrow swing
        { 44100.0, 0.2, 1.1, 1.3, 0.0008317f, false }, // the same range, the lines apart
        { 48000.0, 0.2, 0.0, 12.0, 0.05f, false },     // through the clamped taps near the write
        { 48000.0, 0.2, 0.0, 12.0, 0.05f, true },      // the same, the lines together
        { 96000.0, 0.01, 2.0, 10.0, 1.0f, false },     // up to the far end of a short ring, no glide
        { 22050.0, 0.002, 0.0, 2.0, 0.3f, false },     // a ring barely longer than the kernel
    };

    for (const auto& tc : cases)
    {
        const juce::dsp::ProcessSpec mono { tc.rate, 512, 1 };
        FractionalDelay singles[2], pair[2];
        for (auto* line : { &singles[0], &singles[1], &pair[0], &pair[1] })
        {
            line->prepare (mono, tc.seconds);
            line->glideFactor = tc.glide;
        }

        juce::Random random (7);
        const int n = (int) (tc.rate * tc.seconds * 3.0);
        for (int i = 0; i < n; ++i)
        {
            const double sweep = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * 3.0 * i / n);
            const auto msA = (float) (tc.fromMs + (tc.toMs - tc.fromMs) * sweep);
            const auto msB = tc.together ? msA : (float) (tc.toMs - (tc.toMs - tc.fromMs) * sweep);
            singles[0].setDelayMs (msA);
            pair[0].setDelayMs (msA);
            singles[1].setDelayMs (msB);
            pair[1].setDelayMs (msB);

            double a = 2.0 * random.nextDouble() - 1.0, b = 2.0 * random.nextDouble() - 1.0;
            double pa = a, pb = b;
            singles[0].process (a);
            singles[1].process (b);
            FractionalDelay::processPair (pair[0], pa, pair[1], pb);

            ASSERT_EQ (pa, a) << "rate " << tc.rate << ", sample " << i;
            ASSERT_EQ (pb, b) << "rate " << tc.rate << ", sample " << i;
        }
    }
}
