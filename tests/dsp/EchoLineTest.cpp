// The bucket-brigade echo line and the echo's output clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MClipper.h"
#include "TestSignals.h"
#include "stk/BBDelay.h"

using namespace testsignals;

namespace
{
    constexpr double rate = 44100.0;

    /** An echo line that carries only its echo, with no saturation and the given feedback. */
    void prepareEchoOnly (stk::BBDelay& line, double seconds, double feedback = 0.0, double sampleRate = rate)
    {
        line.prepare ({ sampleRate, 512, 1 });
        // With the mix at 1 the output holds no dry signal, which is what lets a test demand
        // exactly 0.0 until the first echo is due.
        line.setMix (1.0);
        line.setDrive (0.0);
        line.setFeedback (feedback);
        // The time is given before the first tick, so the line starts at this delay; a time given
        // after a tick makes it glide instead.
        line.setDelayTime (seconds);
    }

    // The line keeps its state between calls, so a second run on the same line would begin with
    // the echoes of the first.
    std::vector<double> run (stk::BBDelay& line, const std::vector<double>& input)
    {
        std::vector<double> out (input.size());
        for (size_t i = 0; i < input.size(); ++i)
            out[i] = line.tick (input[i]);
        return out;
    }

    // The burst starts at index 0 and burstLength must not exceed length, because the loop writes
    // without a bounds check.
    std::vector<double> burst (int length, int burstLength, double amplitude)
    {
        std::vector<double> x ((size_t) length, 0.0);
        for (int i = 0; i < burstLength; ++i)
            x[(size_t) i] = amplitude;
        return x;
    }

    /** Index and size of the largest magnitude in [from, to). */
    std::pair<int, double> peakIn (const std::vector<double>& y, int from, int to)
    {
        // Starting from { from, 0.0 } with a strict comparison, an all-zero range returns from and
        // 0.0, and the earliest of several equal peaks wins.
        std::pair<int, double> best { from, 0.0 };
        for (int i = from; i < to; ++i)
            if (std::abs (y[(size_t) i]) > best.second)
                best = { i, std::abs (y[(size_t) i]) };
        return best;
    }
}

TEST (BBDelay, DelayTimeIsLimitedToOneMillisecondAndEighteenSeconds)
{
    struct Case
    {
        double seconds, expectedSamples;
    };
    // The limits in samples are 0.001 * 44100 = 44.1 and 18 * 44100 = 793800. A negative time
    // lands on the lower limit, just like one that is merely too short.
    const Case cases[] = {
        { 0.25, 11025.0 },
        { 0.0001, 44.1 },
        { -1.0, 44.1 },
        { 30.0, 18.0 * rate },
    };

    StkContext context;
    for (const auto& tc : cases)
    {
        stk::BBDelay line (context);
        prepareEchoOnly (line, tc.seconds);
        for (int i = 0; i < 100; ++i)
            line.tick (0.0);
        // The tolerance is relative: 0.0441 samples at the lower limit, but about 794 at the upper
        // one.
        EXPECT_NEAR (line.getCurrentDelaySamples(), tc.expectedSamples, 1e-3 * tc.expectedSamples) << tc.seconds;
    }
}

TEST (BBDelay, FirstEchoArrivesAtTheFirstTimeGivenWithoutAChirp)
{
    StkContext context;
    for (double seconds : { 0.0625, 0.25 })
    {
        stk::BBDelay line (context);
        prepareEchoOnly (line, seconds);

        // 0.0625 s is 2756.25 samples and is cut to 2756, while 0.25 s is exactly 11025. Rounding
        // down keeps the range that must be silent from reaching into the echo.
        const int expected = (int) (seconds * rate);
        std::vector<double> y ((size_t) (expected + 4000));
        for (size_t i = 0; i < y.size(); ++i)
        {
            y[i] = line.tick (i < 20 ? 0.5 : 0.0);
            // The delay starts where it was set and never moves.
            ASSERT_NEAR (line.getCurrentDelaySamples(), seconds * rate, 1e-3) << seconds << " at " << i;
        }

        // The range ends just before the expected sample, and its peak is compared exactly, so
        // even a tiny leak ahead of the echo fails.
        EXPECT_EQ (peakIn (y, 0, expected).second, 0.0) << seconds;
        const auto [at, size] = peakIn (y, expected, (int) y.size());
        EXPECT_GE (at, expected);
        EXPECT_LE (at, expected + 60); // the echo's own filters and the burst's length
        EXPECT_GT (size, 0.2);
    }
}

TEST (BBDelay, LaterDelayChangesGlide)
{
    StkContext context;
    stk::BBDelay line (context);
    prepareEchoOnly (line, 0.25);
    // This one tick makes the next setDelayTime() a change to a running line. Without it the new
    // time would count as the starting time and there would be no glide to measure.
    line.tick (0.0);

    line.setDelayTime (0.125);
    double previous = line.getCurrentDelaySamples();
    for (int i = 0; i < (int) (3.0 * rate); ++i)
    {
        line.tick (0.0);
        const double d = line.getCurrentDelaySamples();
        // The delay may only shrink on its way from 11025 to 5512.5 samples; the 1e-6 leaves room
        // for rounding.
        ASSERT_LE (d, previous + 1e-6);
        if (i == 0)
        {
            // One sample after the change the delay must still be within one sample of 11025,
            // which rules out a jump.
            EXPECT_GT (d, 11024.0);
        }
        previous = d;
    }
    EXPECT_NEAR (previous, 0.125 * rate, 0.5);
}

TEST (BBDelay, FeedbackRepeatsDecayAndNoFeedbackGivesOneEcho)
{
    StkContext context;
    const int spacing = (int) (0.05 * rate);
    // Twelve spacings of 2205 samples give 26460, enough room for the six echoes measured below.
    const auto input = burst (12 * spacing, 20, 0.5);

    for (double feedback : { 0.0, 0.4, 0.7 })
    {
        stk::BBDelay line (context);
        prepareEchoOnly (line, 0.05, feedback);
        // The getter returns a quarter of the value that was set: 0.4 reads back as 0.1 and 0.7 as
        // 0.175.
        EXPECT_DOUBLE_EQ (line.getFeedback(), feedback * 0.25);
        const auto y = run (line, input);

        std::vector<double> echoes;
        // Each window is centred on a multiple of the spacing. For k = 1 it covers samples 1103 to
        // 3306, so a peak delayed slightly by the filters still falls inside its own window.
        for (int k = 1; k <= 6; ++k)
            echoes.push_back (peakIn (y, k * spacing - spacing / 2, k * spacing + spacing / 2).second);

        if (feedback == 0.0)
        {
            EXPECT_LT (echoes[1], 1e-4 * echoes[0]);
            continue;
        }

        EXPECT_GT (echoes[1], 0.1 * echoes[0]) << feedback;
        // The decay check starts at the third echo; the second has only the lower bound above,
        // which proves that feedback is present.
        for (size_t k = 2; k < echoes.size(); ++k)
            EXPECT_LT (echoes[k], 0.9 * echoes[k - 1]) << feedback << " echo " << k;
    }
}

TEST (BBDelay, RunawayFeedbackStaysFinite)
{
    StkContext context;
    stk::BBDelay line (context);
    prepareEchoOnly (line, 0.0625, 1.0);

    // One second of noise feeds the line and the other 19 seconds are silent input, so what is
    // heard then comes from the loop alone. At 0.0625 s that makes about 320 passes in 20 seconds.
    const auto in = noise ((int) rate, 1, 2.0);
    double loudest = 0.0;
    for (int i = 0; i < (int) (20 * rate); ++i)
    {
        const double y = line.tick (i < in.getNumSamples() ? in.getSample (0, i) : 0.0);
        ASSERT_TRUE (std::isfinite (y)) << i;
        loudest = std::max (loudest, std::abs (y));
    }
    // The bound catches a loop that keeps growing but has not yet overflowed to infinity.
    EXPECT_LT (loudest, 1.0e4);
}

TEST (BBDelay, FixedFiltersBandLimitTheEcho)
{
    StkContext context;
    auto echoLevelDb = [&] (double frequency) {
        // A new line for each frequency keeps the filter and delay state of one measurement out of
        // the next.
        stk::BBDelay line (context);
        prepareEchoOnly (line, 0.01);
        auto b = sine (frequency, rate, (int) rate, 1, 0.5);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, line.tick (b.getSample (0, i)));
        return toDb (amplitudeAt (b, 0, frequency, rate, b.getNumSamples() / 2) / 0.5);
    };

    EXPECT_NEAR (echoLevelDb (1000.0), 0.0, 1.0);
    EXPECT_LT (echoLevelDb (3000.0), -25.0);
    EXPECT_LT (echoLevelDb (4000.0), -60.0);
    EXPECT_LT (echoLevelDb (6000.0), -100.0);
}

TEST (BBDelay, SaturationOffsetIsRemovedAndAFirstDriveOfZeroKeepsSilenceSilent)
{
    StkContext context;

    // Drive 0 given before the first sample: silence stays exactly silent (no offset thump).
    {
        stk::BBDelay line (context);
        prepareEchoOnly (line, 0.05, 0.4);
        for (int i = 0; i < (int) rate; ++i)
            ASSERT_EQ (line.tick (0.0), 0.0) << i;
    }

    // Full drive: the curve's 0.125 offset enters the delay, comes out once as a small step and
    // is then removed by the 50 Hz high-pass.
    {
        // prepareEchoOnly() is not used here because it would set the drive to 0; the line keeps
        // the drive it was constructed with.
        stk::BBDelay line (context);
        line.prepare ({ rate, 512, 1 });
        line.setMix (1.0);
        line.setDelayTime (0.05);
        const auto y = run (line, std::vector<double> ((size_t) (4 * rate), 0.0));
        EXPECT_GT (peakIn (y, 0, (int) rate).second, 0.01);
        EXPECT_LT (peakIn (y, (int) (3 * rate), (int) (4 * rate)).second, 1e-3);
    }
}

TEST (BBDelay, KeepsItsSettingsAcrossPreparationAndClearsStoredAudio)
{
    StkContext context;
    stk::BBDelay line (context);
    prepareEchoOnly (line, 0.1, 0.7);
    // The delay is 4410 samples, so after 2000 ticks the stored signal has not come out yet and
    // would be heard later if preparation left it in place.
    for (int i = 0; i < 2000; ++i)
        line.tick (0.5);

    // The rate is changed in the context as well as in the spec, and before prepare(), so both
    // agree when the line is prepared again.
    context.setSampleRate (48000.0);
    line.prepare ({ 48000.0, 512, 1 });
    EXPECT_DOUBLE_EQ (line.getDelayTime(), 0.1);
    EXPECT_DOUBLE_EQ (line.getFeedback(), 0.7 * 0.25);

    // Nothing stored before the preparation comes back, and the delay sits at 0.1 s at 48 kHz.
    for (int i = 0; i < 48000; ++i)
    {
        ASSERT_EQ (line.tick (0.0), 0.0) << i;
        ASSERT_NEAR (line.getCurrentDelaySamples(), 4800.0, 1e-3);
    }
}

TEST (MClipper, SoftKneeOnPositiveSamplesHardLimitOnNegative)
{
    struct Case
    {
        double input, expected;
    };
    // The knee runs from -4.5 dB (0.5957) to -1.5 dB (0.8414). So 0.5 passes unchanged, 0.7 and
    // 0.8 are bent, and 1.0 and 5.0 sit at the ceiling of 0.7079. On the negative side -0.7 is not
    // bent at all.
    const Case cases[] = {
        { 0.5, 0.5 },
        { 0.7, 0.6708 },
        { 0.8, 0.7048 },
        { 1.0, 0.7079 },
        { 5.0, 0.7079 },
        { -1.0, -0.7079 },
        { -0.7, -0.7 },
        { 0.0, 0.0 },
    };

    MClipper clipper;
    clipper.prepare ({ 44100.0, 8, 2 });
    clipper.ceilingDb = -3.0;
    clipper.kneeDb = 3.0;

    juce::AudioBuffer<double> b (2, (int) std::size (cases));
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample (c, i, cases[i].input);
    clipper.process (b);

    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR (b.getSample (c, i), cases[i].expected, 1e-4) << cases[i].input;

    // The knee joins both sides continuously, and without it only the hard limit remains.
    const double c = std::pow (10.0, -3.0 / 20.0), lo = std::pow (10.0, -4.5 / 20.0), hi = std::pow (10.0, -1.5 / 20.0);
    EXPECT_NEAR (clipper.clip (lo), lo, 1e-6);
    EXPECT_NEAR (clipper.clip (hi), c, 1e-6);
    clipper.softKnee = false;
    EXPECT_DOUBLE_EQ (clipper.clip (0.7), 0.7);
    EXPECT_DOUBLE_EQ (clipper.clip (0.8), c);
}

TEST (MClipper, BlocksFollowEveryChangeOfCeilingAndKnee)
{
    // process() keeps the curve of its last settings: each change must reach the next block.
    struct Settings
    {
        double ceilingDb, kneeDb;
    };
    // The repeated first pair checks a block with unchanged settings; after it, each step changes
    // one value. In the last step -0.0 compares equal to 0.0, so only the knee differs, and it
    // shrinks to no width.
    const Settings steps[] = { { -3.0, 3.0 }, { -3.0, 3.0 }, { -6.0, 3.0 }, { -6.0, 0.5 }, { 0.0, 0.5 }, { -0.0, 0.0 } };

    MClipper clipper;
    clipper.prepare ({ 44100.0, 64, 1 });
    for (const auto& s : steps)
    {
        clipper.ceilingDb = s.ceilingDb;
        clipper.kneeDb = s.kneeDb;
        juce::AudioBuffer<double> b (1, 64);
        for (int i = 0; i < 64; ++i)
            b.setSample (0, i, -1.2 + 2.4 * i / 63.0);
        clipper.process (b);
        // clip() gets the same expression that filled the buffer, so the results can be compared
        // exactly. A curve left over from the previous step would differ somewhere on this ramp
        // from -1.2 to 1.2.
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (b.getSample (0, i), clipper.clip (-1.2 + 2.4 * i / 63.0)) << s.ceilingDb << " " << s.kneeDb << " " << i;
    }
}
