#include <gtest/gtest.h>

#include "DualDrive.h"
#include "K_652.h"
#include "TestSignals.h"

namespace
{
    double tickOnce (K_652& k, double x, int channel = 0)
    {
        k.tick (&x, channel);
        return x;
    }
}

TEST (K_652, LeavesSamplesUntouchedUntilTheFirstDrive)
{
    StkContext context;
    for (int mode : { 0, 1 })
    {
        K_652 saturator (context);
        saturator.setMode (mode);
        saturator.prepare ({ 44100.0, 512, 2 });
        auto buffer = testsignals::noise (1000, 2, 0.9);
        const auto input = buffer;
        saturator.process (buffer);
        for (int i = 0; i < 1000; ++i)
        {
            ASSERT_EQ (buffer.getSample (0, i), input.getSample (0, i));
            ASSERT_EQ (tickOnce (saturator, 0.7, 1), 0.7);
        }
    }
}

TEST (K_652, CubicCurveAndDriveClamps)
{
    StkContext context;
    // Never prepared: the ramps have no length, so each drive applies on the next sample.
    K_652 saturator (context);

    struct Case
    {
        float drive;
        double input, expected;
    };
    const Case cases[] = {
        { 1.0f, 0.5, 0.6153725 },
        { 1.0f, -0.5, -0.6153725 },
        { 1.0f, 2.0, 0.6309574 },    // clamped to 1 before shaping: the curve's ceiling 10^-0.2
        { 3.0f, -40.0, -0.6309574 }, // drives above 1 are 1
        { 1.0f, 0.0, 0.0 },
        { 0.00005f, 0.3, 0.3 }, // drives at or below 1e-4 are 0: the input passes
        { std::numeric_limits<float>::quiet_NaN(), 0.3, 0.3 },
    };

    for (const auto& tc : cases)
    {
        saturator.setDrive (tc.drive);
        EXPECT_NEAR (tickOnce (saturator, tc.input), tc.expected, 1e-7) << tc.drive << " " << tc.input;
    }

    // A partial drive blends: (1 - d) x + shape (d x).
    saturator.setDrive (0.5f);
    EXPECT_EQ (saturator.getDrive(), 0.5f);
    EXPECT_NEAR (tickOnce (saturator, 0.4), 0.5 * 0.4 + saturator.shapeCubic (0.2f, 0), 1e-12);
    EXPECT_NEAR (K_652::cubicOutputGain, 0.63095737f, 1e-7f);
    EXPECT_NEAR (K_652::foldOutputGain, 1.5848932f, 1e-6f);
    // The curve's slope at 0 is 1.5^3 x 10^-0.2.
    EXPECT_NEAR (saturator.shapeCubic (1.0e-4, 0) / 1.0e-4, 3.375 * 0.63095737, 1e-4);
}

TEST (K_652, DriveRampsOver50MillisecondsPerChannel)
{
    StkContext context;
    for (double rate : { 44100.0, 48000.0 })
    {
        const int rampLength = (int) std::floor (0.05 * rate); // 2205, 2400
        K_652 saturator (context);
        saturator.setDrive (0.8f); // before prepare: prepare drops the applied drive to 0
        saturator.prepare ({ rate, 512, 2 });
        EXPECT_EQ (tickOnce (saturator, 0.0), 0.0);
        EXPECT_EQ (saturator.getAppliedDrive (0), 0.0);
        tickOnce (saturator, 0.0, 1);
        EXPECT_EQ (saturator.getAppliedDrive (1), 0.0);

        saturator.setDrive (1.0f);
        for (int i = 1; i <= rampLength; ++i)
        {
            tickOnce (saturator, 0.1, 0);
            if (i % 441 == 0 || i == rampLength - 1)
            {
                EXPECT_NEAR (saturator.getAppliedDrive (0), (double) i / rampLength, 1e-9) << i;
            }
        }
        EXPECT_EQ (saturator.getAppliedDrive (0), 1.0);

        // Channel 1 has its own ramp, still at its start.
        tickOnce (saturator, 0.1, 1);
        EXPECT_NEAR (saturator.getAppliedDrive (1), 1.0 / rampLength, 1e-12);

        // A new drive mid-ramp restarts from where the ramp stands, over the full length.
        for (int i = 1; i < rampLength / 2; ++i)
            tickOnce (saturator, 0.1, 1);
        const double halfway = saturator.getAppliedDrive (1);
        saturator.setDrive (0.0f);
        tickOnce (saturator, 0.1, 1);
        EXPECT_NEAR (saturator.getAppliedDrive (1), halfway - halfway / rampLength, 1e-9);
    }
}

TEST (K_652, ADriveSetBeforeTheFirstSampleAppliesWithoutARamp)
{
    // A signal that starts at once must not swell over the ramp: each channel's first sample after
    // preparation takes the drive set since, later settings ramp.
    StkContext context;
    K_652 saturator (context);
    saturator.prepare ({ 48000.0, 512, 2 });
    saturator.setDrive (0.6f);
    for (int channel : { 0, 1 })
    {
        EXPECT_NEAR (tickOnce (saturator, 0.4, channel), 0.4 * 0.4 + saturator.shapeCubic (0.6 * 0.4, channel), 1e-7);
        EXPECT_DOUBLE_EQ (saturator.getAppliedDrive (channel), 0.6f);
    }
    saturator.setDrive (1.0f);
    tickOnce (saturator, 0.1, 0);
    EXPECT_NEAR (saturator.getAppliedDrive (0), 0.6f + (1.0 - 0.6f) / 2400.0, 1e-9);
}

TEST (K_652, FoldStartsSilentAndRemovesItsDC)
{
    StkContext context;
    context.setSampleRate (48000.0);
    K_652 saturator (context);
    saturator.setMode (1);
    saturator.prepare ({ 48000.0, 512, 2 });
    saturator.setDrive (0.7f);

    // The trackers start at the fold's value for silence: no step at start-up.
    juce::AudioBuffer<double> silence (2, 4800);
    silence.clear();
    saturator.process (silence);
    EXPECT_LT (testsignals::peak (silence, 0), 1.0e-6);
    EXPECT_LT (testsignals::peak (silence, 1), 1.0e-6);

    // A loud sine: the fold's asymmetric output is re-centred by the trackers (3 Hz).
    auto buffer = testsignals::sine (200.0, 48000.0, 48000 * 4, 2, 0.9);
    saturator.process (buffer);
    double mean = 0.0;
    const int tail = 48000;
    for (int i = buffer.getNumSamples() - tail; i < buffer.getNumSamples(); ++i)
        mean += buffer.getSample (0, i);
    EXPECT_LT (std::abs (mean / tail), 1.0e-3);
    EXPECT_TRUE (testsignals::allFinite (buffer));
}

TEST (K_652, ModesChannelsAndTheSharedDCFrequency)
{
    StkContext context;
    K_652 saturator (context);
    saturator.setMode (1);
    saturator.setMode (2); // stored, keeps the fold
    EXPECT_EQ (saturator.getMode(), 2);
    saturator.setDrive (1.0f);
    const double folded = tickOnce (saturator, 0.5);
    EXPECT_GT (std::abs (folded - 0.6153725), 0.01); // not the cubic value
    saturator.setMode (0);
    EXPECT_NEAR (tickOnce (saturator, 0.5), 0.6153725, 1e-7);

    EXPECT_EQ (tickOnce (saturator, 0.5, 2), 0.5);
    EXPECT_EQ (tickOnce (saturator, 0.5, -1), 0.5);

    saturator.setDCBlockFrequency (7.5f);
    EXPECT_EQ (K_652::getDCBlockFrequency(), 7.5f);

    DualDrive dual (context);
    dual.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (K_652::getDCBlockFrequency(), 15.0f);
    saturator.setDCBlockFrequency (3.0f);
}

TEST (K_652, TickAtDriveMatchesSetDriveThenTick)
{
    // Both modes, with and without drive ramps, both channels in turn, drives below the floor,
    // within range and above 1: the same samples, drive and applied drives as setDrive + tick,
    // and the other channel still takes each new drive at its next sample.
    StkContext context;
    for (int mode : { 0, 1 })
        for (bool prepared : { false, true })
        {
            K_652 driven (context), reference (context);
            for (auto* k : { &driven, &reference })
            {
                k->setMode (mode);
                if (prepared)
                    k->prepare ({ 44100.0, 512, 2 });
            }

            juce::Random random (3);
            for (int i = 0; i < 6000; ++i)
            {
                const float drive = i % 500 < 40 ? 0.0f : (i % 700 < 20 ? 1.7f : random.nextFloat() * 0.6f);
                const int channel = (i / 3) % 2;
                double a = 2.0 * random.nextDouble() - 1.0, b = a;
                driven.tickAtDrive (&a, channel, drive);
                reference.setDrive (drive);
                reference.tick (&b, channel);
                ASSERT_EQ (a, b) << mode << " " << prepared << " at " << i;
                ASSERT_EQ (driven.getDrive(), reference.getDrive());
                for (int c : { 0, 1 })
                    ASSERT_EQ (driven.getAppliedDrive (c), reference.getAppliedDrive (c)) << i;
            }
        }
}

TEST (K_652, BlocksGiveTheSamplesOfTickingOneByOne)
{
    // process() takes a steady drive's shortcuts (four samples at a time, nothing at all at
    // drive 0); sample by sample tick() must give the same bits: both modes, steady and ramping
    // drives, inputs far beyond the clamps, signed zeros, block lengths no multiple of four.
    StkContext context;
    for (int mode : { 0, 1 })
        for (float drive : { 0.0f, 0.3f, 1.0f })
        {
            K_652 block (context), single (context);
            for (auto* k : { &block, &single })
            {
                k->setMode (mode);
                k->prepare ({ 44100.0, 512, 2 });
                k->setDrive (drive);
            }

            for (int length : { 4000, 3, 517, 2205 }) // the first one ramps, then steady
            {
                auto buffer = testsignals::noise (length, 2, 3.0, length);
                buffer.setSample (0, 0, -0.0); // signed zeros come back with their signs
                buffer.setSample (1, length - 1, 0.0);
                auto expected = buffer;
                block.process (buffer);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < length; ++i)
                        single.tick (expected.getWritePointer (c) + i, c);
                ASSERT_TRUE (testsignals::bitEqual (buffer, expected)) << mode << " " << drive << " " << length;
            }
        }
}

TEST (DualDrive, SplitsOneDriveOverTwoStages)
{
    StkContext context;
    DualDrive dual (context);
    dual.prepare ({ 44100.0, 512, 2 });

    const float splits[][3] = { { 0.4f, 0.4f, 0.0f }, { 1.5f, 1.0f, 0.5f }, { 2.5f, 1.0f, 1.0f }, { 0.0f, 0.0f, 0.0f } };
    for (const auto& s : splits)
    {
        dual.setDrive (s[0]);
        EXPECT_FLOAT_EQ (dual.getStage1().getDrive(), s[1]) << s[0];
        EXPECT_FLOAT_EQ (dual.getStage2().getDrive(), s[2]) << s[0];
    }

    // Stage 2 runs on what stage 1 made, sample by sample.
    dual.setDrive (1.5f);
    StkContext reference;
    K_652 first (reference), second (reference);
    for (auto* k : { &first, &second })
        k->prepare ({ 44100.0, 512, 2 });
    first.setDrive (1.0f);
    second.setDrive (0.5f);

    auto buffer = testsignals::sine (300.0, 44100.0, 6000, 2, 0.8);
    auto expected = buffer;
    dual.process (buffer);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            double x = expected.getSample (c, i);
            first.tick (&x, c);
            second.tick (&x, c);
            ASSERT_EQ (buffer.getSample (c, i), x) << c << " " << i;
        }
}
