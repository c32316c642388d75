// The DSP context and the STK-derived delay, filter, noise and sine classes.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "Rand15.h"
#include "stk/DelayL.h"
#include "stk/Iir.h"
#include "stk/Noise.h"
#include "stk/SineWave.h"
#include "stk/StkContext.h"

namespace
{
    /** Records every rate change it hears about. */
    struct RateListener : stk::DSPClient
    {
        explicit RateListener (StkContext& c) : stk::DSPClient (c) {}
        // Stores the new rate first and the old one second, the order the checks below read them
        // in.
        void sampleRateChanged (double newRate, double oldRate) override { calls.push_back ({ newRate, oldRate }); }
        std::vector<std::pair<double, double>> calls;
    };

    // Feeds the samples through one at a time and collects the outputs. The delay line is passed
    // by reference, so its contents and position carry over to later calls.
    std::vector<double> tickAll (stk::DelayL& d, const std::vector<double>& in)
    {
        std::vector<double> out;
        for (auto x : in)
            out.push_back (d.tick (x));
        return out;
    }
}

TEST (StkContext, SetSampleRateNotifiesClientsOnlyForANewPositiveRate)
{
    StkContext context;
    RateListener a (context), b (context);
    context.addSampleRateAlert (&a);
    context.addSampleRateAlert (&b);
    context.addSampleRateAlert (&a); // listed once only
    EXPECT_EQ (context.getNumSampleRateAlerts(), 2);

    // Zero and negative rates are refused, and 44100 is the rate a new context already has. None
    // of them may reach a client or change the stored rate.
    for (double ignored : { 0.0, -48000.0, 44100.0 })
        context.setSampleRate (ignored);
    EXPECT_TRUE (a.calls.empty());
    EXPECT_DOUBLE_EQ (context.getSampleRate(), 44100.0);

    context.setSampleRate (96000.0);
    ASSERT_EQ (a.calls.size(), 1u);
    // The client hears both rates, the new one and the one it replaces.
    EXPECT_EQ (a.calls[0], std::make_pair (96000.0, 44100.0));
    EXPECT_EQ (b.calls.size(), 1u);

    // Only the first listener is removed, so the next change leaves its count at 1 and takes the
    // second listener to 2.
    context.removeSampleRateAlert (&a);
    context.setSampleRate (48000.0);
    EXPECT_EQ (a.calls.size(), 1u);
    EXPECT_EQ (b.calls.size(), 2u);
}

TEST (StkContext, ErrorsAreWrittenAndThrownWarningsOnlyWritten)
{
    StkContext context;

    testing::internal::CaptureStderr();
    context.handleError ("a warning", stk::StkError::WARNING);
    // A warning is written between a leading line break and a blank line, and the call returns
    // normally.
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\na warning\n\n");

    testing::internal::CaptureStderr();
    // Debug messages neither reach the error stream nor throw.
    context.handleError ("quiet", stk::StkError::DEBUG_PRINT);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");

    testing::internal::CaptureStderr();
    try
    {
        context.handleError ("bad argument", stk::StkError::FUNCTION_ARGUMENT);
        // Reached only if handleError() returns, which it must not do for an argument error.
        FAIL() << "no throw";
    }
    catch (stk::StkError& e)
    {
        EXPECT_EQ (e.getType(), stk::StkError::FUNCTION_ARGUMENT);
        EXPECT_EQ (e.getMessage(), "bad argument");
    }
    // The capture was started before the throw, so this shows that the message was written before
    // the exception left handleError().
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "\nbad argument\n\n");

    context.showWarnings = false;
    testing::internal::CaptureStderr();
    context.handleError ("hidden", stk::StkError::WARNING);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
}

TEST (StkFrames, ResizeGrowsStorageOnlyWhenNeeded)
{
    stk::StkFrames frames (4, 2);
    EXPECT_EQ (frames.size(), 8u);
    EXPECT_EQ (frames.bufferSize(), 8u);

    // Two samples fit into the eight already allocated, so the storage stays. The third argument
    // fills the frames with a value.
    frames.resize (2, 1, 0.5);
    EXPECT_EQ (frames.size(), 2u);
    EXPECT_EQ (frames.bufferSize(), 8u);
    EXPECT_EQ (frames[1], 0.5);

    // 3 x 3 = 9 samples exceed the eight allocated, so this time the storage has to grow.
    frames.resize (3, 3, 1.0);
    EXPECT_EQ (frames.bufferSize(), 9u);
    // Two indices mean frame and channel, whereas a single index counts through the interleaved
    // samples.
    EXPECT_EQ (frames (2, 1), 1.0);
}

TEST (Iir, DenominatorNormalisesByItsFirstCoefficient)
{
    StkContext context;
    stk::Iir iir (context);
    // The numerator goes in first, because setDenominator() divides the one that is already
    // stored.
    iir.setNumerator ({ 1.0, 1.0 });
    iir.setDenominator ({ 2.0, 1.0 });
    EXPECT_EQ (iir.getNumerator(), (std::vector<double> { 0.5, 0.5 }));
    // The first coefficient keeps its value of 2 while the rest are divided by it, so reading the
    // denominator back does not give the values that were set.
    EXPECT_EQ (iir.getDenominator(), (std::vector<double> { 2.0, 0.5 }));
}

TEST (Iir, ImpulseResponseFollowsTheDifferenceEquation)
{
    // b = {1, 1} / 2, a = {2, -1} / 2: y[n] = 0.5 x[n] + 0.5 x[n-1] + 0.5 y[n-1], times the gain.
    StkContext context;
    stk::Iir iir (context);
    iir.setCoefficients ({ 1.0, 1.0 }, { 2.0, -1.0 });
    iir.setGain (2.0);

    // With a gain of 2 the impulse acts as 2: y[0] = 0.5 x 2 = 1, y[1] = 0.5 x 2 + 0.5 x 1 = 1.5,
    // and from there each output is half the one before.
    const double expected[] = { 1.0, 1.5, 0.75, 0.375, 0.1875 };
    for (int n = 0; n < 5; ++n)
        EXPECT_DOUBLE_EQ (iir.tick (n == 0 ? 1.0 : 0.0), expected[n]) << n;
    EXPECT_DOUBLE_EQ (iir.lastOut(), 0.1875);

    // The same values keep the state; a new size clears that history.
    iir.setCoefficients ({ 1.0, 1.0 }, { 2.0, -1.0 });
    // Half of 0.1875: the decay carries on as if the coefficients had not been set again.
    EXPECT_DOUBLE_EQ (iir.tick (0.0), 0.09375);
    // The numerator grows from two coefficients to three, which clears the input history. The
    // output history belongs to the denominator and stays, so the next output is again half the
    // last.
    iir.setNumerator ({ 0.5, 0.5, 0.0 });
    EXPECT_DOUBLE_EQ (iir.tick (0.0), 0.046875); // only the output history is left
}

TEST (Iir, BlockTickFiltersOneChannelOfInterleavedFrames)
{
    StkContext context;
    stk::Iir iir (context);
    // Averages each sample with the one before it, so channel 0 with 1, 3, 5 becomes 0.5, 2, 4.
    iir.setCoefficients ({ 0.5, 0.5 }, { 1.0 });
    stk::StkFrames frames (3, 2);
    // Interleaved by frame: even positions are channel 0, odd positions channel 1. The constant 9
    // would show up in the averages if the filter strayed into the other channel.
    const double values[] = { 1.0, 9.0, 3.0, 9.0, 5.0, 9.0 };
    for (int i = 0; i < 6; ++i)
        frames[(size_t) i] = values[i];

    iir.tick (frames, 0);
    EXPECT_DOUBLE_EQ (frames[0], 0.5);
    EXPECT_DOUBLE_EQ (frames[2], 2.0);
    EXPECT_DOUBLE_EQ (frames[4], 4.0);
    EXPECT_DOUBLE_EQ (frames[1], 9.0);
    // The block version leaves the same last output as ticking the samples one by one would.
    EXPECT_DOUBLE_EQ (iir.lastOut(), 4.0);
}

TEST (Iir, BadCoefficientsAreReportedAndThrown)
{
    StkContext context;
    stk::Iir iir (context);

    testing::internal::CaptureStderr();
    // The first denominator coefficient is the divisor for all the others, so zero cannot be
    // accepted.
    EXPECT_THROW (iir.setDenominator ({ 0.0, 1.0 }), stk::StkError);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("Iir::setDenominator: a[0] coefficient cannot == 0!"), std::string::npos);

    // Turns off the printing but not the throwing, and the exception still carries the full text.
    context.printErrors = false;
    try
    {
        iir.setNumerator (std::vector<double>());
        FAIL();
    }
    catch (stk::StkError& e)
    {
        EXPECT_EQ (e.getMessage(), "Iir::setNumerator: coefficient vector must have size > 0!");
        EXPECT_EQ (e.getType(), stk::StkError::FUNCTION_ARGUMENT);
    }
}

TEST (DelayL, FractionalDelayInterpolatesBetweenNeighbours)
{
    StkContext context;
    // A delay of 2.25 lies a quarter of the way from 2 samples back to 3 samples back, hence the
    // weights 0.75 and 0.25.
    stk::DelayL delay (context, 2.25, 16);

    std::vector<double> in;
    for (int i = 1; i <= 12; ++i)
        in.push_back (i * i);
    const auto out = tickAll (delay, in);

    // Begins at 3, the first output for which both neighbours lie in the input. There it is 0.75 x
    // 4 + 0.25 x 1 = 3.25.
    for (size_t n = 3; n < in.size(); ++n)
        EXPECT_DOUBLE_EQ (out[n], 0.75 * in[n - 2] + 0.25 * in[n - 3]) << n;

    // A delay of zero returns the sample just passed in, so tick() has to store its input before
    // reading.
    stk::DelayL none (context, 0.0, 4);
    EXPECT_EQ (none.tick (7.0), 7.0);
}

TEST (DelayL, DelayIsClampedToTheBufferWithAWarning)
{
    StkContext context;
    stk::DelayL delay (context, 3.0, 15); // 16 samples

    testing::internal::CaptureStderr();
    // One more than the maximum of 15. The setter warns and uses the limit instead of throwing.
    delay.setDelay (16.0);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("DelayL::setDelay: argument too big ... setting to maximum!"), std::string::npos);
    EXPECT_EQ (delay.getDelay(), 15.0);

    // At the maximum the read lands on the oldest sample: an impulse returns 15 samples later.
    std::vector<double> in (20, 0.0);
    in[0] = 1.0;
    auto out = tickAll (delay, in);
    EXPECT_EQ (out[15], 1.0);
    // Of the 20 outputs 19 are exactly zero, so the impulse appears once and does not leak into
    // its neighbours through interpolation.
    EXPECT_EQ (std::count (out.begin(), out.end(), 0.0), 19);

    testing::internal::CaptureStderr();
    delay.setDelay (-1.0);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("DelayL::setDelay: argument less than zero ... setting to zero!"), std::string::npos);
    EXPECT_EQ (delay.getDelay(), 0.0);
}

TEST (DelayL, ConstructorRejectsImpossibleDelays)
{
    StkContext context;
    context.printErrors = false;
    // Three refusals: a delay above the maximum, a negative delay, and a maximum of zero. Unlike
    // setDelay(), the constructor throws instead of clamping.
    EXPECT_THROW (stk::DelayL (context, 5.0, 4), stk::StkError);
    EXPECT_THROW (stk::DelayL (context, -1.0, 4), stk::StkError);
    EXPECT_THROW (stk::DelayL (context, 0.0, 0), stk::StkError);
}

TEST (DelayL, SetMaximumDelayGrowsSilencesAndKeepsTheDelay)
{
    StkContext context;
    stk::DelayL delay (context, 10.0, 100);
    // 150 ticks go more than once round a buffer for a delay of 100, so all of it holds ones.
    for (int i = 0; i < 150; ++i)
        delay.tick (1.0);

    delay.setMaximumDelay (50); // shorter than the buffer: nothing happens
    EXPECT_EQ (delay.getMaximumDelay(), 100u);
    // Still 1.0, so the refused change also left the stored samples in place.
    EXPECT_EQ (delay.tick (1.0), 1.0);

    delay.setMaximumDelay (10000);
    EXPECT_EQ (delay.getMaximumDelay(), 10000u);
    EXPECT_EQ (delay.getDelay(), 10.0);

    std::vector<double> in (30, 0.0);
    in[0] = 1.0;
    // The first ten outputs read what was stored before the impulse. They are zero only because
    // growing the buffer silenced the old ones.
    const auto out = tickAll (delay, in);
    for (size_t n = 0; n < in.size(); ++n)
        EXPECT_EQ (out[n], n == 10 ? 1.0 : 0.0) << n;
}

TEST (DelayL, GlideMovesTheDelayOneSmootherStepPerSample)
{
    StkContext context;
    stk::DelayL delay (context, 0.0, 4095);
    delay.prepare ({ 44100.0, 512, 1 });
    // Switched on before the target is set, so the target is approached tick by tick instead of
    // being taken at once.
    delay.glide = true;
    delay.setDelayTarget (100.0);
    EXPECT_EQ (delay.getDelay(), 0.0);

    // The same single-precision product as in the smoother's own factor, needed for the close
    // comparison below.
    const double factor = (double) (0.001f * 44100.0f) / 44100.0;
    delay.tick (0.0);
    EXPECT_NEAR (delay.getDelay(), 0.1, 1e-6);
    delay.tick (0.0);
    // The second step written out: 0.1 + 99.9 x 0.001 = 0.1999.
    EXPECT_DOUBLE_EQ (delay.getDelay(), 100.0 * factor + (100.0 - 100.0 * factor) * factor);

    // A block tick steps the glide once for the whole block.
    stk::StkFrames frames (0.0, 64, 1);
    delay.tick (frames);
    const double afterBlock = delay.getDelay();
    // One more step gives about 0.2997. Stepping once for each of the 64 samples would already
    // have brought the delay to about 6.4.
    EXPECT_LT (afterBlock, 0.31);

    // Closing from 100 to within 1e-6 at 0.001 per step takes about ln (1e8) / 0.001 = 18421
    // steps, so 30000 leaves room to land exactly.
    for (int i = 0; i < 30000 && delay.getDelay() != 100.0; ++i)
        delay.tick (0.0);
    EXPECT_EQ (delay.getDelay(), 100.0);

    delay.glide = false;
    // Without the glide the target takes effect at once, before any tick.
    delay.setDelayTarget (20.0);
    EXPECT_EQ (delay.getDelay(), 20.0);
}

TEST (DelayL, GlideTargetBeyondTheBufferIsClampedWhenSet)
{
    StkContext context;
    stk::DelayL delay (context, 0.0, 99);
    delay.prepare ({ 48000.0, 512, 1 });
    delay.glide = true;

    testing::internal::CaptureStderr();
    delay.setDelayTarget (500.0);
    EXPECT_NE (testing::internal::GetCapturedStderr().find ("argument too big"), std::string::npos);
    // The target itself is limited to 99, so the glide that follows never heads for a position
    // outside the buffer.
    EXPECT_EQ (delay.getDelayTarget(), 99.0);

    // A fresh capture, so the warning from setting the target is not counted against the ticks.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 50000; ++i)
        delay.tick (0.0);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), ""); // the audio thread never reports
    EXPECT_EQ (delay.getDelay(), 99.0);
}

TEST (SineWave, SharedTableHoldsTheExactEntries)
{
    const auto& table = stk::SineWave::getTable();
    // 2048 steps and one closing entry, so that interpolation in the last step finds its
    // right-hand neighbour without wrapping.
    ASSERT_EQ (table.frames(), 2049u);
    // Compared for exact equality, so the order of the multiplications matters as well as the
    // constants. 0.00048828125 is 1 / 2048.
    for (unsigned int i : { 0u, 1u, 512u, 1024u, 1500u, 2048u })
        EXPECT_EQ (table[i], std::sin (i * 6.28318530717958 * 0.00048828125)) << i;
    EXPECT_NEAR (table[1024], 3.2e-15, 1e-16);
    // The constant in the table is about 6.5e-15 short of two pi, so the full turn ends slightly
    // below zero, and the half turn slightly above. A more exact pi would fail these two checks.
    EXPECT_NEAR (table[2048], -6.46e-15, 1e-17);
}

TEST (SineWave, FollowsTheFrequencyAcrossRateChanges)
{
    StkContext context;
    context.setSampleRate (48000.0);
    stk::SineWave sine (context);
    sine.setFrequency (1000.0);
    // The rate is counted in table steps per sample: 2048 x 1000 / 48000 = 42.67.
    EXPECT_DOUBLE_EQ (sine.getRate(), 2048.0 * 1000.0 / 48000.0);

    double worst = 0.0;
    // 480 samples are ten full periods, so wrapping at the end of the table is covered too.
    for (int n = 0; n < 480; ++n)
        worst = std::max (worst, std::abs (sine.tick() - std::sin (juce::MathConstants<double>::twoPi * 1000.0 * n / 48000.0)));
    EXPECT_LT (worst, 1.2e-6); // linear interpolation of a 2048-step table: (2 pi / 2048)^2 / 8

    // The context tells the oscillator about the new rate. The step halves to 21.33 and the pitch
    // stays at 1 kHz, without another setFrequency() call.
    context.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (sine.getRate(), 2048.0 * 1000.0 / 96000.0);

    // Returns to the start of the table, so the next tick is exactly sin (0).
    sine.reset();
    EXPECT_EQ (sine.lastOut(), 0.0);
    EXPECT_EQ (sine.tick(), 0.0);
}

TEST (SineWave, UnregistersOnDestruction)
{
    StkContext context;
    {
        // Each oscillator adds itself to the context when built. The inner scope destroys both
        // while the context lives on.
        stk::SineWave a (context), b (context);
        EXPECT_EQ (context.getNumSampleRateAlerts(), 2);
    }
    EXPECT_EQ (context.getNumSampleRateAlerts(), 0);
    // An entry left in the list would make this call reach an object that no longer exists.
    context.setSampleRate (22050.0); // nobody left to call
}

TEST (Rand15, ReproducesTheClassicSequence)
{
    Rand15::seed (1);
    const int expected[] = { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358 };
    for (int v : expected)
        EXPECT_EQ (Rand15::next(), v);

    // Records 1000 single draws as the reference, then seeds again so that the run starts from the
    // same state.
    Rand15::seed (12345);
    std::vector<int> sequential;
    for (int i = 0; i < 1000; ++i)
        sequential.push_back (Rand15::next());

    Rand15::seed (12345);
    Rand15::Run run (1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (run.next(), sequential[(size_t) i]) << i;
    const int afterRun = Rand15::next(); // the run claimed its 1000 steps of the shared state
    // Seeds again, skips 1000 draws and returns the next one. The draw after the run has to be
    // saved beforehand, because this changes the shared state.
    EXPECT_EQ (afterRun, [] { Rand15::seed (12345); for (int i = 0; i < 1000; ++i) Rand15::next(); return Rand15::next(); }());
}

TEST (Rand15, ConcurrentDrawsNeverLoseAStep)
{
    constexpr int perThread = 200000;
    Rand15::seed (7);
    // Makes 200000 single draws while the other thread claims 2000 runs of 100, also 200000 steps.
    // The runs are never read, since building one already claims its steps.
    std::thread a ([] { for (int i = 0; i < perThread; ++i) Rand15::next(); });
    std::thread b ([] { for (int i = 0; i < perThread / 100; ++i) Rand15::Run run (100); });
    a.join();
    b.join();
    // How the threads interleave does not matter. The state depends only on the number of steps,
    // so this is draw 400001 after the seed.
    const int afterThreads = Rand15::next();

    Rand15::seed (7);
    // Takes the same 400000 steps on one thread. A single step lost between the threads would
    // leave the two sequences out of line.
    for (int i = 0; i < 2 * perThread; ++i)
        Rand15::next();
    EXPECT_EQ (afterThreads, Rand15::next());
}

TEST (Noise, StaysInItsRangeOverALongRun)
{
    StkContext context;
    stk::Noise noise (context);
    // The highest of the 32768 levels: 32767 x 2 / 32768 - 1. The range includes -1 but stops one
    // step short of 1.
    constexpr double top = 1.0 - 2.0 / 32768.0;
    double lowest = 1.0, highest = -1.0, sum = 0.0;
    constexpr int n = 2000000;

    for (int i = 0; i < n; ++i)
    {
        const double v = noise.tick();
        lowest = std::min (lowest, v);
        highest = std::max (highest, v);
        sum += v;
        // The scale is a power of two, so the product is exact and can be compared without a
        // tolerance.
        ASSERT_EQ (std::floor ((v + 1.0) * 16384.0), (v + 1.0) * 16384.0); // whole steps of 2/32768
    }

    // Two million draws give each level about 61 hits on average, so both ends of the range should
    // turn up exactly.
    EXPECT_EQ (lowest, -1.0);
    EXPECT_EQ (highest, top);
    // The middle of a range from -1 to 1 - 2 / 32768 is -1 / 32768, slightly below zero. The
    // tolerance is about five times the expected scatter of the mean.
    EXPECT_NEAR (sum / n, -1.0 / 32768.0, 2e-3);
}

TEST (Noise, BlockTickFillsOneChannelFromTheSharedSequence)
{
    StkContext context;
    stk::Noise noise (context);
    Rand15::seed (99);
    // Both channels start at 5.0, a value outside the range of the noise, so a write to the wrong
    // channel would show.
    stk::StkFrames frames (5.0, 8, 2);
    noise.tick (frames, 1);

    // Replays the shared sequence: the block must have taken one draw per frame, in order, and
    // none for the other channel.
    Rand15::seed (99);
    for (size_t f = 0; f < 8; ++f)
    {
        EXPECT_EQ (frames (f, 0), 5.0);
        EXPECT_EQ (frames (f, 1), stk::Noise::toSample (Rand15::next()));
    }
    EXPECT_EQ (noise.lastOut(), frames (7, 1));
}

TEST (DelayL, PlacingTheSameSinglePrecisionDelayAgainChangesNoSample)
{
    // The echo lines place their delay only when it changes: the read position moves on by
    // itself, and for a delay held in single precision placing it again lands exactly there.
    StkContext context;
    stk::DelayL everySample (context, 0.0, 40000), onChange (context, 0.0, 40000);
    juce::Random random (8);
    // No delay in this test is negative, so the first sample always places the delay.
    double placed = -1.0;
    for (int i = 0; i < 200000; ++i)
    {
        // Long steady stretches, glides and a modulated stretch, all through a float.
        const double seconds = i < 60000 ? 0.25 : (i < 90000 ? 0.25 - (i - 60000) * 1.0e-6 : 0.1);
        // Swings the 4410 samples by up to 70 percent either way, between about 1323 and 7497,
        // which stays within the buffer of 40000.
        const double swing = i > 150000 ? 0.7 * std::sin (i * 0.0007) : 0.0;
        // Rounding to float is what the test depends on: such a delay leaves spare digits in a
        // double, so the read position can advance by whole samples without rounding its fraction.
        const auto d = (float) (seconds * 44100.0 * (1.0 + swing));
        everySample.setDelayTarget ((double) d);
        // Both sides are exact here, since widening a float to double loses nothing. Equal
        // therefore means the very same delay.
        if ((double) d != placed)
        {
            onChange.setDelayTarget ((double) d);
            placed = (double) d;
        }
        const double x = 2.0 * random.nextDouble() - 1.0;
        // Exact equality, sample by sample: any rounding that built up in the line left to run by
        // itself would show during the long steady stretches.
        ASSERT_EQ (everySample.tick (x), onChange.tick (x)) << "sample " << i;
    }
}
