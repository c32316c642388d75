// Smoothers, gain ramps, latency buffers, fractional delays, one-pole filters and random fractions.
#include <gtest/gtest.h>

#include <complex>

#include "FractionalDelay.h"
#include "GainRamp.h"
#include "LatencyBuffer.h"
#include "MSmoother.h"
#include "OnePoleHP.h"
#include "OnePoleLP.h"
#include "RandomPercentage.h"
#include "TestSignals.h"

using namespace testsignals;

namespace
{
    // Hands back a smoother on its default speed, resting at 0. The first test relies on both when
    // it expects 0.001 after one step towards 1.
    MSmoother preparedSmoother (double rate)
    {
        MSmoother s;
        s.prepare ({ rate, 512, 1 });
        return s;
    }
}

TEST (MSmoother, StepsAFixedFractionAndLandsExactly)
{
    auto s = preparedSmoother (44100.0);
    // The product is taken in single precision and then widened, because the rounding of 0.001f is
    // larger than EXPECT_DOUBLE_EQ allows. Writing 0.001 in double precision here would fail.
    const double factor = (double) (0.001f * 44100.0f) / 44100.0;
    EXPECT_DOUBLE_EQ (s.getFactor(), factor);

    // Each step covers a fixed fraction of what is left: 0 + 1.0 x 0.001 = 0.001, then 0.001 +
    // 0.999 x 0.001 = 0.001999.
    EXPECT_NEAR (s.process (1.0), 0.001, 1e-9);
    EXPECT_NEAR (s.process (1.0), 0.001999, 1e-9);

    int steps = 2;
    // The cap on steps turns a smoother that never lands into a failure below instead of an
    // endless loop.
    while (s.getCurrentValue() != 1.0 && steps < 100000)
    {
        const double before = s.getCurrentValue();
        s.process (1.0);
        ++steps;
        if (s.getCurrentValue() == 1.0)
        {
            // Works out where the plain step would have ended without the landing. That point has
            // to be within 1e-6 of the target already, so a jump from further away fails.
            EXPECT_LT (1.0 - (before + (1.0 - before) * factor), 1e-6); // snapped only within 1e-6
        }
    }
    EXPECT_EQ (s.getCurrentValue(), 1.0);
    // The distance left after n steps is (1 - factor)^n, which reaches 1e-6 at about ln (1e6) /
    // factor, or 13.8155 / 0.001 = 13816 steps. The approximation is some 7 steps too high for
    // this factor, which the tolerance of 20 absorbs.
    EXPECT_NEAR (steps, std::log (1e6) / factor, 20.0);
}

TEST (MSmoother, FactorScalesWithTheRateAndSpeedIsClamped)
{
    // Twice the rate has to halve the fraction per sample, so that a glide lasts the same time in
    // seconds.
    EXPECT_DOUBLE_EQ (preparedSmoother (88200.0).getFactor(), preparedSmoother (44100.0).getFactor() / 2.0);

    auto s = preparedSmoother (48000.0);
    // Zero and negative speeds both leave 0.001, so the factor stays positive and the value keeps
    // moving towards its target.
    s.setSpeed (0.0);
    s.setSpeed (-3.0);
    EXPECT_EQ (s.getSpeed(), 0.001);

    s.setSpeed (50.0);
    // A speed of 50 counts as 10, the upper limit. Speed is the fraction per sample at 44.1 kHz,
    // so at 48 kHz the factor becomes 10 x 44100 / 48000 = 9.1875.
    EXPECT_DOUBLE_EQ (s.getFactor(), 10.0 * 44100.0 / 48000.0);

    s.setSpeed (0.1);
    // A speed inside the limits goes through the single-precision product again: 0.1 x 44100 /
    // 48000 = 0.091875.
    EXPECT_DOUBLE_EQ (s.getFactor(), (double) (0.1f * 44100.0f) / 48000.0);
}

TEST (MSmoother, SnapScaleWidensTheLandingDistance)
{
    auto s = preparedSmoother (44100.0);
    // Multiplies the landing distance of 1e-6 by 30, giving 3e-5. The two starting values below
    // sit on either side of it.
    s.snapScale = 30.0;
    s.setCurrentValue (1.0 - 3.5e-5);
    s.process (1.0); // 3.5e-5 x 0.999 is still beyond 30e-6
    EXPECT_NE (s.getCurrentValue(), 1.0);
    // One step leaves 2.9e-5 x 0.999 = 2.897e-5, inside the widened distance but far outside the
    // default 1e-6, so landing here proves that the scale is used.
    s.setCurrentValue (1.0 - 2.9e-5);
    s.process (1.0);
    EXPECT_EQ (s.getCurrentValue(), 1.0);
}

TEST (GainRamp, RampsLinearlyAcrossTheBlockAndCarriesOn)
{
    GainRamp ramp;
    ramp.setTargetGain (0.5f);
    auto block = constant (4, 2, 1.0);
    ramp.process (block);

    // A new ramp starts at a gain of 1.0, and the step is (0.5 - 1.0) / 4 = -0.125. The last
    // sample gets 0.625, not 0.5, because the target belongs to the first sample of the next
    // block.
    const double expected[] = { 1.0, 0.875, 0.75, 0.625 };
    for (int c = 0; c < 2; ++c) // every channel ramps from the start afresh
        for (int i = 0; i < 4; ++i)
            EXPECT_DOUBLE_EQ (block.getSample (c, i), expected[i]) << c << " " << i;

    // The gain is exactly the target after the block, with no rounding left over from the summed
    // steps.
    EXPECT_EQ (ramp.getCurrentGain(), 0.5f);
    auto next = constant (3, 1, 2.0);
    // With the target reached, the next block is held at 0.5, so 2.0 becomes 1.0 throughout.
    ramp.process (next);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ (next.getSample (0, i), 1.0);
}

TEST (GainRamp, AMinimumLengthSpreadsAChangeOverShortBlocks)
{
    // A ramp of 8 samples at least: blocks of 3 share it, and the result does not depend on the
    // block size; blocks of 8 or more ramp across the block as before.
    auto gains = [] (int blockSize, int total) {
        // Each run uses a new ramp starting at 1.0, so the results differ by block size alone.
        GainRamp ramp;
        ramp.setMinimumRampSamples (8);
        ramp.setTargetGain (0.2f);
        auto signal = constant (total, 1, 1.0);
        for (int start = 0; start < total; start += blockSize)
        {
            // The view refers to the samples of the signal without copying them, so process()
            // writes straight into the buffer that is returned. The minimum keeps a last, shorter
            // block inside the signal.
            juce::AudioBuffer<double> view (signal.getArrayOfWritePointers(), 1, start, juce::jmin (blockSize, total - start));
            ramp.process (view);
        }
        return signal;
    };

    // The step is (0.2 - 1.0) / 8 = -0.1. The ramp ends in the middle of the third block: samples
    // 6 and 7 get 0.4 and 0.3, and sample 8 already gets the held 0.2.
    const auto short3 = gains (3, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (short3.getSample (0, i), i < 8 ? 1.0 - 0.1 * i : 0.2, 1.0e-7) << i;
    // The tolerance is much tighter here than against the ideal line, since both runs should add
    // up the same steps and differ by almost nothing.
    const auto short1 = gains (1, 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_NEAR (short1.getSample (0, i), short3.getSample (0, i), 1.0e-12) << i;
    // A block of 10 is longer than the minimum of 8, so its own length sets the step: -0.8 / 10 =
    // -0.08.
    const auto full = gains (10, 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR (full.getSample (0, i), 1.0 - 0.08 * i, 1.0e-7) << i;

    // A new target mid-ramp starts from where the gain is, with no jump.
    GainRamp ramp;
    ramp.setMinimumRampSamples (8);
    ramp.setTargetGain (0.2f);
    auto first = constant (4, 1, 1.0);
    ramp.process (first);
    // Half of the 8-sample ramp has run: 1.0 - 4 x 0.1 = 0.6.
    EXPECT_NEAR (ramp.getCurrentGain(), 0.6f, 1.0e-6f);
    ramp.setTargetGain (1.0f);
    auto second = constant (4, 1, 1.0);
    ramp.process (second);
    EXPECT_NEAR (second.getSample (0, 0), 0.6, 1.0e-6);
    // The new target begins a full ramp of 8 samples: (1.0 - 0.6) / 8 = 0.05 per sample. Finishing
    // within the 4 samples left of the old ramp would give 0.7 here.
    EXPECT_NEAR (second.getSample (0, 1), 0.65, 1.0e-6);
}

TEST (GainRamp, SetGainClampsAndJumps)
{
    struct Case
    {
        float in, stored;
    };
    // One value above the range of 0 to 100, one below it and one inside.
    for (auto c : { Case { 150.0f, 100.0f }, Case { -1.0f, 0.0f }, Case { 0.25f, 0.25f } })
    {
        GainRamp ramp;
        ramp.setGain (c.in);
        // Current and target gain are set together, so nothing is left to ramp and the next block
        // is level from its first sample.
        EXPECT_EQ (ramp.getCurrentGain(), c.stored);
        EXPECT_EQ (ramp.getTargetGain(), c.stored);
        auto block = constant (8, 1, 1.0);
        ramp.process (block);
        EXPECT_EQ (peak (block, 0), (double) c.stored);
        // Together with the peak check this covers the whole block: RMS can equal the peak only if
        // all samples have the same magnitude.
        EXPECT_EQ (rms (block, 0), (double) c.stored);
    }

    GainRamp unclamped;
    unclamped.setTargetGain (300.0f); // targets are not clamped
    EXPECT_EQ (unclamped.getTargetGain(), 300.0f);
    // NaN is ignored and the earlier target stays. Once inside the ramp's sum it would spread to
    // every later gain.
    unclamped.setTargetGain (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (unclamped.getTargetGain(), 300.0f);
}

TEST (GainRamp, AHeldGainGivesTheBitsOfTheRampsOwnSum)
{
    // Held: the gain the ramp starts from, plus a zero step per sample. Zeros of either sign, in
    // the gain and in the signal, are where a shortcut could go wrong.
    for (const float gain : { 0.7f, 3.0f, 0.0f, -0.0f })
    {
        GainRamp ramp;
        ramp.setGain (gain);
        auto block = testsignals::noise (37, 2, 0.5, 3);
        // A negative zero in the signal keeps or flips its sign depending on the sign of the gain,
        // which a skipped or simplified multiplication could lose.
        block.setSample (0, 5, -0.0);
        block.setSample (1, 0, 0.0);
        auto expected = block;
        for (int c = 0; c < 2; ++c)
        {
            // Widened to double before the sum, as the samples are. Each channel starts again from
            // the held gain.
            double g = gain;
            for (int i = 0; i < 37; ++i)
            {
                expected.setSample (c, i, expected.getSample (c, i) * g);
                // Not a wasted step: -0.0 + 0.0 is +0.0. With a gain of -0.0, the first sample of
                // each channel is multiplied by -0.0 and the later ones by +0.0, so their zeros
                // differ in sign.
                g += 0.0;
            }
        }

        ramp.process (block);
        // Compares bits because == treats 0.0 and -0.0 as equal and would hide the cases this test
        // is for.
        EXPECT_TRUE (testsignals::bitEqual (block, expected)) << gain;
    }
}

TEST (GainRamp, ClearedBufferStaysClearButTheRampMoves)
{
    GainRamp ramp;
    ramp.setTargetGain (2.0f);
    juce::AudioBuffer<double> block (1, 16);
    // clear() also sets the buffer's cleared flag, which JUCE drops as soon as a write pointer is
    // taken. The check below therefore shows that process() leaves the samples alone.
    block.clear();
    ramp.process (block);
    EXPECT_TRUE (block.hasBeenCleared());
    // The ramp still has to advance over silence, otherwise sound returning later would start at
    // an outdated gain.
    EXPECT_EQ (ramp.getCurrentGain(), 2.0f);

    // A block without samples gives the ramp no time to move, so the gain stays at 2.0 although
    // the target is now 3.0.
    juce::AudioBuffer<double> empty (1, 0);
    ramp.setTargetGain (3.0f);
    ramp.process (empty);
    EXPECT_EQ (ramp.getCurrentGain(), 2.0f);
}

TEST (LatencyBuffer, DelaysByWholeSamplesAtEveryRateWithShortBlocks)
{
    struct Case
    {
        double rate;
        int expected;
    };
    // The latency is cut down to whole samples, not rounded: 0.0011 x 44100 = 48.51 gives 48, x
    // 48000 = 52.8 gives 52, and x 96000 = 105.6 gives 105.
    for (auto c : { Case { 44100.0, 48 }, Case { 48000.0, 52 }, Case { 96000.0, 105 } })
    {
        // Blocks of 1, 16 and 37 are shorter than each of the latencies, so a sample has to
        // survive several calls. Blocks of 512 are longer and return part of their own input.
        for (int blockSize : { 1, 16, 37, 512 })
        {
            LatencyBuffer delay;
            delay.prepare ({ c.rate, (juce::uint32) blockSize, 2 });
            delay.setLatencySeconds (0.0011f);
            ASSERT_FALSE (delay.isBypassed());
            ASSERT_EQ (delay.getLatencySamples(), c.expected);

            const auto in = sine (997.0, c.rate, 2000, 2, 0.5);
            auto out = in;
            // Processes in place, which is why the untouched input is kept in its own buffer for
            // the comparison.
            processInBlocks (out, blockSize, [&] (auto& b) { delay.process (b); });

            for (int ch = 0; ch < 2; ++ch)
                for (int k = 0; k < 2000; ++k)
                    ASSERT_EQ (out.getSample (ch, k), k < c.expected ? 0.0 : in.getSample (ch, k - c.expected))
                        << c.rate << " block " << blockSize << " sample " << k;
        }
    }
}

TEST (LatencyBuffer, ALoneSampleComesOutAtTheLatency)
{
    LatencyBuffer delay;
    delay.prepare ({ 44100.0, 16, 1 });
    delay.setLatencySeconds (0.0011f);

    auto signal = impulse (128, 1, 0);
    // 48 is exactly three blocks of 16, so the sample has to appear as the first one of the fourth
    // block, right on a block boundary.
    processInBlocks (signal, 16, [&] (auto& b) { delay.process (b); });
    for (int k = 0; k < 128; ++k)
        EXPECT_EQ (signal.getSample (0, k), k == 48 ? 1.0 : 0.0) << k;
}

TEST (LatencyBuffer, BlocksLongerThanPreparedAreDelayedInPieces)
{
    LatencyBuffer delay;
    delay.prepare ({ 48000.0, 64, 1 });
    delay.setLatencySeconds (0.0011f);

    const auto in = noise (1000, 1, 0.5);
    auto out = in;
    // One call with 1000 samples on a delay prepared for 64. The output must still be one unbroken
    // delayed signal, with no seam where the pieces meet.
    delay.process (out);
    for (int k = 0; k < 1000; ++k)
        ASSERT_EQ (out.getSample (0, k), k < 52 ? 0.0 : in.getSample (0, k - 52)) << k;
}

TEST (LatencyBuffer, PushedBlocksComeOutAsProcessedOnesWould)
{
    // Blocks taken in by push() (every other run of three) come out of the later process() calls
    // exactly as if every block had been processed; the pushed block itself is left alone.
    for (int blockSize : { 1, 16, 37, 100 }) // 100: longer than prepared, so in pieces
    {
        LatencyBuffer reference, pushed;
        for (auto* delay : { &reference, &pushed })
        {
            delay->prepare ({ 48000.0, 64, 2 });
            delay->setLatencySeconds (0.0011f); // 52 samples
        }

        const auto in = noise (2000, 2, 0.5, 9);
        auto expected = in;
        auto out = in;
        int block = 0;
        for (int start = 0; start < 2000; start += blockSize, ++block)
        {
            const int n = juce::jmin (blockSize, 2000 - start);
            juce::AudioBuffer<double> a (expected.getArrayOfWritePointers(), 2, start, n);
            juce::AudioBuffer<double> b (out.getArrayOfWritePointers(), 2, start, n);
            // The reference processes each block, which gives the output that the mixed run is
            // measured against.
            reference.process (a);
            // Blocks 0 to 2 are processed, 3 to 5 pushed, 6 to 8 processed and so on, so the delay
            // is switched in both directions many times.
            if ((block / 3) % 2 == 1)
            {
                pushed.push (b);
                // push() must only read its block, so the samples still equal the input here.
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < n; ++i)
                        ASSERT_EQ (b.getSample (c, i), in.getSample (c, start + i));
                // A pushed block has no delayed output of its own. Filling it from the reference
                // makes the final comparison depend on the processed blocks alone.
                b.copyFrom (0, 0, a, 0, 0, n);
                b.copyFrom (1, 0, a, 1, 0, n);
            }
            else
            {
                pushed.process (b);
            }
        }
        EXPECT_TRUE (bitEqual (out, expected)) << "block " << blockSize;
    }
}

TEST (LatencyBuffer, BypassedOrUnpreparedLeavesBlocksUntouched)
{
    const auto in = noise (256, 2, 0.5);

    // Zero, negative and NaN latencies all mean bypass, with a reported latency of 0 samples.
    for (float seconds : { 0.0f, -0.5f, std::numeric_limits<float>::quiet_NaN() })
    {
        LatencyBuffer delay;
        delay.prepare ({ 48000.0, 256, 2 });
        delay.setLatencySeconds (seconds);
        EXPECT_TRUE (delay.isBypassed());
        EXPECT_EQ (delay.getLatencySamples(), 0);
        auto out = in;
        delay.process (out);
        EXPECT_EQ (maxDifference (in, out), 0.0);
    }

    LatencyBuffer unprepared;
    unprepared.setLatencySeconds (0.0011f);
    // Bypass follows from the latency alone. This delay counts as active, yet without prepare()
    // its process() still has to leave the block as it was.
    EXPECT_FALSE (unprepared.isBypassed());
    auto out = in;
    unprepared.process (out);
    EXPECT_EQ (maxDifference (in, out), 0.0);
}

TEST (FractionalDelay, DelayIsClampedToTheRing)
{
    FractionalDelay delay;
    // A longest delay of 0.2 s at 48 kHz is 9600 samples, held in a ring of 9601.
    delay.prepare ({ 48000.0, 512, 1 }, 0.2);
    delay.setDelayMs (1000.0f);
    EXPECT_FLOAT_EQ (delay.getDelayMs(), 200.0f); // (9601 - 1) / 48000 s
    delay.setDelayMs (-5.0f);
    EXPECT_EQ (delay.getDelayMs(), 0.0f);
}

TEST (FractionalDelay, WholeDelaysReadTheStoredSamples)
{
    // At 1 kHz one millisecond is one sample.
    FractionalDelay delay;
    delay.prepare ({ 1000.0, 64, 1 }, 0.05);
    // A glide factor of 1 takes the delay to its target within one sample. With the slow default
    // glide, the first reads would fall at delays still on their way.
    delay.glideFactor = 1.0f;

    double x = 3.0;
    delay.process (x);
    EXPECT_EQ (x, 3.0); // a delay of 0 returns the input

    for (int whole : { 2, 20 })
    {
        // Empties the ring, so that samples from the previous delay cannot be read back in this
        // round.
        delay.clear();
        delay.setDelayMs ((float) whole);
        std::vector<double> in, out;
        for (int i = 0; i < 60; ++i)
        {
            // Squares make each mistake visible: all values differ, and averaging the neighbours
            // of k x k gives k x k + 1 instead of the stored sample.
            double s = (i + 1) * (i + 1);
            in.push_back (s);
            delay.process (s);
            out.push_back (s);
        }
        // Starts at the first output whose source lies within the input. Earlier outputs are not
        // checked.
        for (size_t n = (size_t) whole; n < in.size(); ++n)
            EXPECT_EQ (out[n], in[n - (size_t) whole]) << whole << " samples, " << n;
    }
}

TEST (FractionalDelay, FractionalReadsKeepLevelAndTimeOfTheHighs)
{
    // A sweeping delay must not swing the level of the highs with its fraction: each read is the
    // sine at the delayed time, within 0.1 dB of level and in step, up to 18 kHz at 44.1 kHz.
    struct Case
    {
        double rate, frequency;
    };
    for (const Case c : { Case { 48000.0, 1000.0 }, Case { 48000.0, 10000.0 }, Case { 48000.0, 18000.0 },
                          Case { 44100.0, 18000.0 } })
        for (float fraction : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f })
        {
            SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.rate << ", fraction " << fraction);
            FractionalDelay delay;
            delay.prepare ({ c.rate, 64, 1 }, 0.01);
            delay.glideFactor = 1.0f;
            const double samples = 20.0 + fraction;
            delay.setDelayMs ((float) (samples * 1000.0 / c.rate));
            const double w = juce::MathConstants<double>::twoPi * c.frequency / c.rate;

            double worst = 0.0;
            for (int n = 0; n < 400; ++n)
            {
                double s = std::sin (w * n);
                delay.process (s);
                // Takes the delay actually used, in samples, so that rounding in the conversion
                // through milliseconds does not count as a reading error.
                const double behind = (double) delay.getCurrentDelaySamples();
                // The first 40 samples are left out, because reads near the start reach into the
                // silence before the sine began.
                if (n >= 40)
                    worst = juce::jmax (worst, std::abs (s - std::sin (w * (n - behind))));
            }
            // 0.1 dB is a factor of 10^(0.1 / 20) = 1.0116. As the difference is taken sample by
            // sample, an error in timing uses up the same allowance as one in level.
            EXPECT_LT (worst, 0.0116); // 0.1 dB of the amplitude
        }
}

TEST (FractionalDelay, DelayGlidesAtTheGlideFactor)
{
    FractionalDelay delay;
    // At 1 kHz the target of 100 ms is 100 samples. The glide factor keeps its default of 0.001
    // here.
    delay.prepare ({ 1000.0, 64, 1 }, 1.0);
    delay.setDelayMs (100.0f);
    double s = 0.0;
    delay.process (s);
    EXPECT_FLOAT_EQ (delay.getCurrentDelaySamples(), 0.1f);
    delay.process (s);
    // The second step covers a thousandth of the remaining 99.9 samples, giving 0.1 + 0.0999 =
    // 0.1999.
    EXPECT_FLOAT_EQ (delay.getCurrentDelaySamples(), 0.1f + 99.9f * 0.001f);

    // In single precision the last steps fall below half a step of the float near 100, so the
    // glide settles a few thousandths of a sample short of the target.
    for (int i = 0; i < 30000; ++i)
        delay.process (s);
    // Floats near 100 are about 7.6e-6 apart, so a step under 3.8e-6 is rounded away. With a
    // factor of 0.001 that happens about 0.0038 samples before the target.
    EXPECT_NEAR (delay.getCurrentDelaySamples(), 100.0f, 0.005f);

    FractionalDelay unprepared;
    double t = 0.7;
    // Without prepare() there is nothing to read from, and the sample passes unchanged.
    unprepared.process (t);
    EXPECT_EQ (t, 0.7);
}

TEST (OnePole, LowPassAndHighPassSplitTheSignal)
{
    StkContext context;
    context.setSampleRate (48000.0);
    OnePoleLP lp (context);
    OnePoleHP hp (context);

    EXPECT_EQ (lp.process (1.0), 0.0); // p = 1 holds the state
    EXPECT_EQ (hp.process (1.0), 1.0f);

    lp.setCutoff (1000.0);
    hp.setCutoff (1000.0);
    // About 0.877 for 1 kHz at 48 kHz. The low-pass keeps this value in double precision and the
    // high-pass in single, hence the cast in its comparison.
    const double p = std::exp (-juce::MathConstants<double>::twoPi * 1000.0 / 48000.0);
    EXPECT_DOUBLE_EQ (lp.p, p);
    EXPECT_EQ (hp.p, (float) p);
    // The state is still 0 after the first call, so a step of 1 gives 1 - p, about 0.123.
    EXPECT_DOUBLE_EQ (lp.process (1.0), 1.0 - p);
    hp.y = 0.0f;
    // The high-pass is the input less the low-passed part: 1 - (1 - p) = p.
    EXPECT_FLOAT_EQ (hp.process (1.0), (float) p);

    // Responses measured with sines match the one-pole transfer function
    // LP (z) = (1 - p) / (1 - p z^-1) and HP = 1 - LP.
    auto expectedDb = [p] (double hz, bool highPass) {
        // One sample of delay at this frequency, as a point on the unit circle, is what z^-1
        // stands for in the formula above.
        const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * hz / 48000.0);
        const auto low = (1.0 - p) / (1.0 - p * z1);
        return toDb (std::abs (highPass ? 1.0 - low : low));
    };
    auto gainOf = [] (auto& filter, double hz) {
        // The filter keeps its state between blocks, and each sample is replaced by its filtered
        // value in place.
        return gainDbAt (
            hz, 48000.0, [&] (auto& b) {
                for (int i = 0; i < b.getNumSamples(); ++i)
                    b.setSample (0, i, (double) filter.process (b.getSample (0, i)));
            },
            1.0, 512, 1);
    };
    for (double hz : { 10.0, 1000.0, 20000.0 })
    {
        EXPECT_NEAR (gainOf (lp, hz), expectedDb (hz, false), 0.01) << hz;
        EXPECT_NEAR (gainOf (hp, hz), expectedDb (hz, true), 0.02) << hz;
    }
    // Checks the formula itself: a one-pole filter should be about 3 dB down at its cutoff.
    EXPECT_NEAR (expectedDb (1000.0, false), -3.0, 0.2);

    // The divisor halves the rate the filter works with to 24 kHz, and the next setCutoff() call
    // takes it into account.
    context.rateDivisor = 2;
    lp.setCutoff (1000.0);
    EXPECT_DOUBLE_EQ (lp.p, std::exp (-juce::MathConstants<double>::twoPi * 1000.0 / 24000.0));
}

TEST (RandomPercentage, StaysInWholeStepsBelowThePercentage)
{
    EXPECT_EQ (randomPercentage (0.0), 0.0);

    double highest = 0.0, lowest = 1.0;
    // At 100 percent the results are multiples of 0.0001 from 0 to 0.9999. With this many draws,
    // missing the top or bottom hundredth of the range is practically impossible.
    for (int i = 0; i < 100000; ++i)
    {
        const double r = randomPercentage (100.0);
        ASSERT_GE (r, 0.0);
        ASSERT_LE (r, 0.9999);
        // Compared with a tolerance because most multiples of 0.0001 have no exact double.
        ASSERT_NEAR (r * 10000.0, std::round (r * 10000.0), 1e-6);
        highest = std::max (highest, r);
        lowest = std::min (lowest, r);
    }
    EXPECT_GT (highest, 0.99);
    EXPECT_LT (lowest, 0.01);

    // The result is a fraction, not a percentage: 10 percent stays below 0.1.
    const double small = randomPercentage (10.0);
    EXPECT_LT (small, 0.1);
}
