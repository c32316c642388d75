// The tape echo (blend, cut-off glides and filters, offset delays, channels) and its dry/wet stage.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "DryWetStage.h"
#include "K_614.h"
#include "TestSignals.h"

using namespace testsignals;

namespace
{
    juce::dsp::ProcessSpec specAt (double rate, int blockSize, int channels = 2)
    {
        // The casts are needed: braces forbid narrowing a runtime int to juce::uint32.
        return { rate, (juce::uint32) blockSize, (juce::uint32) channels };
    }

    /** An echo set up as the processor sets up its user echo, with a short echo time. */
    std::unique_ptr<K_614> makeEcho (StkContext& context, double rate, int blockSize, int channels = 2,
                                     float echoSeconds = stk::BBDelay::defaultMaximumTime,
                                     double offsetSeconds = K_614::defaultMaxOffsetSeconds)
    {
        // The context takes the rate before the echo is built, and prepare gets the same one. The
        // settings follow prepare, which puts the blend back to fully wet. Callers declare the
        // context before the echo, so it is destroyed after it.
        context.setSampleRate (rate);
        auto echo = std::make_unique<K_614> (context, echoSeconds, offsetSeconds);
        echo->prepare (specAt (rate, blockSize, channels));
        echo->setModulationRate (0.0f);
        echo->setModulationDepth (0.0f);
        echo->setEchoDrive (0.0f);
        echo->setSaturatorDrive (0.0f);
        // Factors, not decibels: 10^0.6 = 3.98 is +12 dB and 10^-0.3 = 0.50 is -6 dB.
        echo->setInputGain (std::pow (10.0f, 0.6f));
        echo->setOutputGain (std::pow (10.0f, -0.3f));
        echo->setEchoDelayTimes (0.0625f, 0.0625f);
        echo->setFeedback (0.35f);
        echo->setDelayTimes (0.01f, 0.02f);
        echo->setLowPassCutoff (21000.0f);
        echo->setHighPassCutoff (1.0f);
        return echo;
    }

    /** As the processor runs an echo: the blend advances before each block. */
    void runBlocks (K_614& echo, juce::AudioBuffer<double>& buffer, int blockSize)
    {
        processInBlocks (buffer, blockSize, [&] (auto& view) {
            echo.advanceBlend (view.getNumSamples());
            echo.process (view);
        });
    }

    double magnitudeDb (const juce::dsp::IIR::Coefficients<double>& c, double frequency, double rate)
    {
        return toDb (c.getMagnitudeForFrequency (frequency, rate));
    }
}

TEST (K_614, BlendRampIsTenMillisecondsOfWholeSteps)
{
    struct Case
    {
        double rate;
        int steps;
    };
    // The step count is the rate times 10 ms, cut to a whole number from just below: 48000 Hz
    // gives 479 rather than 480, and 22050 Hz gives 220 from 220.5.
    const Case cases[] = { { 22050.0, 220 }, { 44100.0, 440 }, { 48000.0, 479 }, { 96000.0, 959 }, { 192000.0, 1919 } };

    StkContext context;
    for (const auto& tc : cases)
    {
        K_614 echo (context);
        echo.prepare (specAt (tc.rate, 512));
        EXPECT_EQ (echo.getBlendRampLength(), tc.steps);
        EXPECT_EQ (echo.getBlend(), 1.0); // fully wet after preparation

        echo.setBlend (0.0f);
        echo.advanceBlend (1);
        EXPECT_NEAR (echo.getBlend(), 1.0 - 1.0 / tc.steps, 1e-12) << tc.rate;
        // At 48000 Hz this makes 1 + 477 = 478 of 479 steps, so one step of about 0.002 is left.
        // The next call has to end on exactly 0, with no rounding remainder.
        echo.advanceBlend (tc.steps - 2);
        EXPECT_GT (echo.getBlend(), 0.0) << tc.rate;
        echo.advanceBlend (1);
        EXPECT_EQ (echo.getBlend(), 0.0) << tc.rate;

        // A block of at least the remaining steps lands on the target at once.
        echo.setBlend (0.5f);
        echo.advanceBlend (tc.steps);
        EXPECT_EQ (echo.getBlend(), 0.5);
    }
}

TEST (K_614, BlendMixesTheEchoPathWithTheInput)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 256;
    const auto input = noise ((int) (0.5 * rate), 2, 0.3);
    const int settled = (int) (0.1 * rate); // past the blend ramp and the mixer's 50 ms glide

    // Each render builds its own context and echo, so the runs differ only in blend and rule, and
    // wetOnly can stand for the wet part of half.
    auto render = [&] (float blend, bool sin3dB) {
        StkContext context;
        auto echo = makeEcho (context, rate, blockSize);
        if (sin3dB)
            echo->useSin3dBMixing();
        echo->setBlend (blend);
        auto b = input;
        runBlocks (*echo, b, blockSize);
        return b;
    };

    const auto dryOnly = render (0.0f, false);
    const auto wetOnly = render (1.0f, false);
    const auto half = render (0.5f, true);
    // At a blend of 0.5 the sin3dB rule weights both sides with sin(pi/4) = 0.707, where linear
    // mixing would use 0.5.
    const double g = std::sin (juce::MathConstants<double>::pi / 4.0);

    double dryError = 0.0, halfError = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = settled; i < input.getNumSamples(); ++i)
        {
            dryError = std::max (dryError, std::abs (dryOnly.getSample (c, i) - input.getSample (c, i)));
            const double expected = g * input.getSample (c, i) + g * wetOnly.getSample (c, i);
            halfError = std::max (halfError, std::abs (half.getSample (c, i) - expected));
        }

    EXPECT_EQ (dryError, 0.0);
    EXPECT_LT (halfError, 1e-12);
    EXPECT_GT (rms (wetOnly, 0, settled), 0.01);
    EXPECT_GT (maxDifference (wetOnly, input), 0.1);
}

TEST (K_614, FirstEchoArrivesAfterOffsetPlusEchoTime)
{
    constexpr double rate = 48000.0;
    StkContext context;
    auto echo = makeEcho (context, rate, 512);
    // No feedback leaves a single repeat, and a fully wet blend keeps the impulse itself out of
    // the output.
    echo->setFeedback (0.0f);
    echo->setBlend (1.0f);

    auto b = impulse ((int) (0.2 * rate), 2, 0, 0.2);
    runBlocks (*echo, b, 512);

    // Offset 10 / 20 ms plus the 62.5 ms echo; the echo's filters add a few samples.
    for (int c = 0; c < 2; ++c)
    {
        // Left: 480 + 3000 = 3480 samples; right: 960 + 3000 = 3960. The output must be silent
        // until 5 samples before that, and the loudest sample may come up to 60 after it.
        const int expected = (int) ((c == 0 ? 0.01 : 0.02) * rate + 0.0625 * rate);
        EXPECT_LT (peak (b, c, 0, expected - 5), 1e-9) << c;
        int loudest = 0;
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (std::abs (b.getSample (c, i)) > std::abs (b.getSample (c, loudest)))
                loudest = i;
        EXPECT_GE (loudest, expected) << c;
        EXPECT_LE (loudest, expected + 60) << c;
    }
}

TEST (K_614, OffsetDelaysStartAtTheirFirstLengthsAndGlideToLaterOnes)
{
    constexpr double rate = 48000.0;
    struct Case
    {
        float left, right;
        double leftSamples, rightSamples;
    };
    // Times become samples between 1 and 48000, which is one second here: 0.5 s gives 24000, 2 s
    // and 3 s are held at 48000, and 0 s and -1 s are raised to 1.
    const Case cases[] = {
        { 0.5f, 0.25f, 24000.0, 12000.0 },
        { 0.0f, 0.0f, 1.0, 1.0 },
        { 2.0f, 3.0f, 48000.0, 48000.0 },
        { -1.0f, 0.001f, 1.0, 48.0 },
    };

    StkContext context;
    context.setSampleRate (rate);
    for (const auto& tc : cases)
    {
        K_614 echo (context);
        echo.prepare (specAt (rate, 64));
        echo.setDelayTimes (tc.left, tc.right);
        auto b = noise (64, 2, 0.1);
        echo.process (b);
        EXPECT_NEAR (echo.getOffsetDelay (0), tc.leftSamples, 1e-6 * tc.leftSamples) << tc.left;
        EXPECT_NEAR (echo.getOffsetDelay (1), tc.rightSamples, 1e-6 * tc.rightSamples) << tc.right;
    }

    K_614 echo (context);
    echo.prepare (specAt (rate, 64));
    echo.setDelayTimes (0.5f, 0.5f);
    auto b = noise (64, 2, 0.1);
    echo.process (b);
    echo.setDelayTimes (0.25f, 0.25f);
    echo.process (b);
    EXPECT_NEAR (echo.getOffsetDelayTarget (0), 12000.0, 1e-6);
    // One block lasts 1.33 ms. With 23 ms as the time constant it covers about 5.6 % of the 12000
    // samples to go, leaving the delay near 23320. The 200 blocks that follow last 267 ms, over
    // eleven time constants, which brings the rest well within one sample.
    EXPECT_GT (echo.getOffsetDelay (0), 23000.0); // gliding, about 23 ms
    for (int i = 0; i < 200; ++i)
        echo.process (b);
    EXPECT_NEAR (echo.getOffsetDelay (0), 12000.0, 1.0);
}

TEST (K_614, CutoffsGlideOnceABlockFromOneHundredHertz)
{
    StkContext context;
    K_614 echo (context);
    echo.prepare (specAt (44100.0, 32));
    echo.setLowPassCutoff (21000.0f);
    auto b = noise (32, 2, 0.1);

    // Each call moves the cut-off by a tenth of what is left: 100 + 0.1 * 20900 = 2190, then 2190
    // + 0.1 * 18810 = 4071. After ten calls it is 21000 - 20900 * 0.9^10 = 13713. The glide heads
    // for the full 21000 Hz, although the filter itself is held to 0.45 of the rate, 19845 Hz.
    const double expected[] = { 2190.0, 4071.0 };
    for (double e : expected)
    {
        echo.process (b);
        EXPECT_NEAR (echo.getLowPassCutoffInUse(), e, 0.5);
    }
    for (int i = 2; i < 10; ++i)
        echo.process (b);
    EXPECT_NEAR (echo.getLowPassCutoffInUse(), 13713.0, 1.0);

    // Twice the rate, half the step.
    context.setSampleRate (88200.0);
    // prepare sends the cut-off back to 100 Hz but keeps the target, which is not set again here.
    // The step is now a twentieth, so the first call gives 1145 Hz.
    echo.prepare (specAt (88200.0, 32));
    echo.process (b);
    EXPECT_NEAR (echo.getLowPassCutoffInUse(), 100.0 + 20900.0 * 0.05, 1e-6);
}

TEST (K_614, FiltersAreButterworthSectionsWithLimitedCutoffs)
{
    struct Case
    {
        double rate;
        float lowPass, highPass;
        double lowPassUsed, highPassUsed;
    };
    // The filters use cut-offs between 1 Hz and 0.45 of the rate: at most 19845 Hz at 44100 and
    // 86400 Hz at 192000. At 48000 the limit is 21600 Hz, so 21000 passes unchanged.
    const Case cases[] = {
        { 44100.0, 21000.0f, 1.0f, 19845.0, 1.0 },
        { 48000.0, 21000.0f, 0.2f, 21000.0, 1.0 },
        { 44100.0, 1000.0f, 200.0f, 1000.0, 200.0 },
        { 192000.0, 0.5f, 150000.0f, 1.0, 86400.0 },
    };

    for (const auto& tc : cases)
    {
        StkContext context;
        context.setSampleRate (tc.rate);
        K_614 echo (context);
        echo.prepare (specAt (tc.rate, 1));
        echo.setLowPassCutoff (tc.lowPass);
        echo.setHighPassCutoff (tc.highPass);
        auto b = noise (1, 2, 0.1);
        // The glide moves once per call, so one-sample blocks are enough to finish it.
        for (int i = 0; i < 400; ++i) // the glides land on their targets
            echo.process (b);

        const auto& lp = echo.getLowPassCoefficients();
        const auto& hp = echo.getHighPassCoefficients();
        // -3.0103 dB is half the power, the gain of a Butterworth filter at its cut-off. The
        // checks a decade into the pass band then expect it to be flat.
        EXPECT_NEAR (magnitudeDb (lp, tc.lowPassUsed, tc.rate), -3.0103, 0.01) << tc.rate << " " << tc.lowPass;
        EXPECT_NEAR (magnitudeDb (hp, tc.highPassUsed, tc.rate), -3.0103, 0.01) << tc.rate << " " << tc.highPass;
        EXPECT_NEAR (magnitudeDb (lp, tc.lowPassUsed / 10.0, tc.rate), 0.0, 0.01);
        // Ten times a cut-off of 86400 Hz lies far above half the sample rate, so that case has no
        // such point to check.
        if (tc.highPassUsed * 10.0 < 0.45 * tc.rate)
        {
            EXPECT_NEAR (magnitudeDb (hp, tc.highPassUsed * 10.0, tc.rate), 0.0, 0.01);
        }
    }

    // One octave above a 1 kHz low-pass: the second-order slope, about 12 dB.
    StkContext context;
    K_614 echo (context);
    echo.prepare (specAt (44100.0, 1));
    echo.setLowPassCutoff (1000.0f);
    auto b = noise (1, 2, 0.1);
    for (int i = 0; i < 400; ++i)
        echo.process (b);
    // The second-order loss at twice the cut-off is 10 * log10(1 + 2^4) = 12.3 dB.
    EXPECT_NEAR (magnitudeDb (echo.getLowPassCoefficients(), 2000.0, 44100.0), -12.3, 0.2);

    // Landed glides leave the coefficients alone; a new cut-off still reaches them.
    echo.setLowPassCutoff (2000.0f);
    echo.setHighPassCutoff (50.0f);
    for (int i = 0; i < 400; ++i)
        echo.process (b);
    EXPECT_NEAR (magnitudeDb (echo.getLowPassCoefficients(), 2000.0, 44100.0), -3.0103, 0.01);
    EXPECT_NEAR (magnitudeDb (echo.getHighPassCoefficients(), 50.0, 44100.0), -3.0103, 0.01);
}

TEST (K_614, MonoBlocksRunOnlyTheLeftLinesAndFurtherChannelsAreUntouched)
{
    constexpr double rate = 44100.0;
    StkContext context;
    auto echo = makeEcho (context, rate, 512);
    echo->setBlend (1.0f);

    // The mono input lasts 50 ms, shorter than the 72.5 ms before the left line's first echo, so
    // that echo falls into the silence below.
    auto mono = noise ((int) (0.05 * rate), 1, 0.5);
    runBlocks (*echo, mono, 512);
    EXPECT_TRUE (allFinite (mono));

    // Stereo silence afterwards: the left line still echoes, the right one never saw a sample.
    auto silence = constant ((int) (0.3 * rate), 2, 0.0);
    runBlocks (*echo, silence, 512);
    EXPECT_GT (peak (silence, 0), 1e-3);
    // Exactly zero: anything written into the right line during the mono blocks could come out
    // here.
    EXPECT_EQ (peak (silence, 1), 0.0);

    auto three = noise (512, 3, 0.5, 9);
    const auto input = three;
    echo->advanceBlend (512);
    echo->process (three);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (three.getSample (2, i), input.getSample (2, i));
}

TEST (K_614, StaysFiniteAtEveryRateAndBlockSize)
{
    auto input = testsignals::stressSignal (12000, 2, 5);

    for (double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (int blockSize : { 1, 7, 512, 8192 })
        {
            StkContext context;
            auto echo = makeEcho (context, rate, blockSize);
            // Full feedback, drive and modulation depth together, where a growing loop would
            // soonest run away; the half blend keeps both the dry and the echo path in the output.
            echo->setFeedback (1.0f);
            echo->setEchoDrive (1.0f);
            echo->setSaturatorDrive (1.0f);
            echo->setModulationRate (5.0f);
            echo->setModulationDepth (1.0f);
            echo->setLowPassCutoff (3000.0f);
            echo->setHighPassCutoff (80.0f);
            echo->setBlend (0.5f);
            auto b = input;
            runBlocks (*echo, b, blockSize);
            ASSERT_TRUE (allFinite (b)) << rate << " " << blockSize;

            // A block longer than prepared still works.
            auto longer = noise (blockSize * 2 + 3, 2, 0.5);
            echo->advanceBlend (longer.getNumSamples());
            echo->process (longer);
            ASSERT_TRUE (allFinite (longer)) << rate << " " << blockSize;
        }
}

TEST (K_614, ARestingDryEchoGivesTheSamplesItsWorkWould)
{
    // Set up as the processor's fixed echo: blend 0 after preparation, nothing moves it later.
    // The resting one also has the processor's short lines (0.1 s, offsets of 1 ms), the working
    // one the full-length defaults: the short lines must stay silent while the blend is above 0.
    const auto makeFixed = [] (StkContext& context, double rate, int blockSize, bool rests) {
        auto echo = rests ? makeEcho (context, rate, blockSize, 2, 0.1f, 0.001) : makeEcho (context, rate, blockSize);
        echo->setDelayTimes (0.0f, 0.0f);
        echo->setFeedback (0.0f);
        echo->setInputGain (std::pow (10.0f, 0.15f));
        echo->setOutputGain (1.0f);
        // Preparation left the blend at 1, so it still ramps down over 10 ms and the echo cannot
        // rest yet. The 62.5 ms echo arrives after that ramp, and it also fits into the short 0.1
        // s line.
        echo->setBlend (0.0f);
        echo->setRestsWhenDry (rests);
        return echo;
    };

    struct Case
    {
        double rate;
        int blockSize;
    };
    for (const auto& tc : { Case { 44100.0, 1 }, Case { 48000.0, 512 }, Case { 96000.0, 700 }, Case { 22050.0, 8192 } })
    {
        StkContext restingContext, workingContext;
        auto resting = makeFixed (restingContext, tc.rate, tc.blockSize, true);
        auto working = makeFixed (workingContext, tc.rate, tc.blockSize, false);

        // Twice, with a preparation between: what the rest leaves behind must not reach the
        // next preparation's output either.
        for (int pass = 0; pass < 2; ++pass)
        {
            if (pass == 1)
                for (auto* echo : { resting.get(), working.get() })
                {
                    // Preparing again lifts the blend back to 1 and ends the rest, so it has to be
                    // sent to 0 once more.
                    echo->prepare (specAt (tc.rate, tc.blockSize));
                    echo->setBlend (0.0f);
                }

            EXPECT_FALSE (resting->isResting()) << tc.rate << " " << tc.blockSize;
            // At 22050 Hz these are 8820 samples, one full block of 8192 and one of 628, so the
            // rest has to begin by the second block.
            auto a = noise ((int) (0.4 * tc.rate), 2, 0.5, 40 + pass);
            auto b = a;
            runBlocks (*resting, a, tc.blockSize);
            runBlocks (*working, b, tc.blockSize);

            EXPECT_TRUE (bitEqual (a, b)) << tc.rate << " " << tc.blockSize << " pass " << pass;
            EXPECT_TRUE (resting->isResting()) << tc.rate << " " << tc.blockSize;
            EXPECT_FALSE (working->isResting());
        }
    }
}

TEST (DryWetStage, MixesTheWetBufferIntoTheDryBlock)
{
    constexpr double rate = 48000.0;
    const auto dry = noise (4800, 2, 0.5, 1);
    const auto wet = noise (4800, 2, 0.5, 2);

    auto render = [&] (DryWetStage& stage, int blockSize) {
        auto io = dry;
        int offset = 0;
        processInBlocks (io, blockSize, [&] (auto& view) {
            // process leaves the blend in wetBuffer as well, so the wet part is written afresh for
            // each block and sized to the view.
            stage.wetBuffer.setSize (2, view.getNumSamples(), false, false, true);
            for (int c = 0; c < 2; ++c)
                stage.wetBuffer.copyFrom (c, 0, wet, c, offset, view.getNumSamples());
            stage.process (view);
            offset += view.getNumSamples();
        });
        return io;
    };

    // Construction settings: linear and fully wet, so the block becomes the wet signal.
    {
        DryWetStage stage;
        stage.prepare (specAt (rate, 256));
        EXPECT_EQ (maxDifference (render (stage, 256), wet), 0.0);
    }

    // A quarter wet after the mixer's glide; a block longer than prepared is mixed in pieces.
    for (int blockSize : { 256, 1000 })
    {
        DryWetStage stage;
        stage.prepare (specAt (rate, 256));
        stage.setWetMixProportion (0.25);
        stage.setMixingRule (9); // not a rule: ignored
        EXPECT_EQ (stage.getMixingRule(), juce::dsp::DryWetMixingRule::linear);

        // From sample 2400 on, the mixer's 50 ms glide at 48 kHz is over; before that the gains
        // still move. With blocks of 1000 the stage, prepared for 256, has to carry its glide
        // across the pieces of each block.
        const auto io = render (stage, blockSize);
        double error = 0.0;
        for (int c = 0; c < 2; ++c)
            for (int i = 2400; i < io.getNumSamples(); ++i)
                error = std::max (error, std::abs (io.getSample (c, i) - (0.75 * dry.getSample (c, i) + 0.25 * wet.getSample (c, i))));
        EXPECT_LT (error, 1e-12) << blockSize;
    }
}

TEST (DryWetStage, BlendsBitForBitAsTheFrameworksMixerThroughGlidesAndRules)
{
    // Each step sets the rule and the wet proportion, then mixes some blocks: long enough for the
    // 50 ms glides to finish, so settled and gliding blocks both come by.
    using Rule = juce::dsp::DryWetMixingRule;
    struct Step
    {
        Rule rule;
        double proportion;
        int blocks;
    };
    const Step steps[] = { { Rule::linear, 1.0, 3 }, { Rule::linear, 0.3, 60 }, { Rule::linear, 0.0, 60 }, { Rule::sin3dB, 0.5, 60 }, { Rule::linear, 1.0, 60 } };
    constexpr double rate = 48000.0;
    constexpr int blockSize = 37;

    // In place means that the block handed to process is the stage's own wetBuffer: dry and wet
    // are the same memory, so each sample has to be read for both sides before it is written.
    for (const bool inPlace : { false, true })
    {
        DryWetStage stage;
        // The argument is the largest wet latency in samples; none is compensated here.
        juce::dsp::DryWetMixer<double> reference { 0 };
        stage.prepare (specAt (rate, blockSize));
        reference.prepare (specAt (rate, blockSize));

        juce::int64 seed = 1;
        for (const auto& step : steps)
        {
            stage.setMixingRule (step.rule);
            stage.setWetMixProportion (step.proportion);
            reference.setMixingRule (step.rule);
            reference.setWetMixProportion (step.proportion);

            for (int b = 0; b < step.blocks; ++b)
            {
                auto dry = noise (blockSize, 2, 0.5, seed++);
                auto wet = noise (blockSize, 2, 0.5, seed++);
                // Signed zeros: a sum of zeros keeps its sign only where both are negative.
                dry.setSample (0, 0, -0.0);
                wet.setSample (0, 0, -0.0);
                // Channel 1 keeps noise on its dry side: where the dry gain is 0, the product is a
                // zero with the noise's sign, and the wet -0.0 is added to that.
                wet.setSample (1, 0, -0.0);

                auto expected = inPlace ? dry : wet;
                // The reference has to take its copy of dry before the stage writes into the same
                // buffer below. The dry samples are pushed first because the mixer blends what it
                // stored into the wet block.
                reference.pushDrySamples (juce::dsp::AudioBlock<double> (dry));
                reference.mixWetSamples (juce::dsp::AudioBlock<double> (expected));

                stage.wetBuffer.makeCopyOf (inPlace ? dry : wet, true);
                if (inPlace)
                {
                    stage.process (stage.wetBuffer);
                    ASSERT_TRUE (bitEqual (stage.wetBuffer, expected)) << "in place, proportion " << step.proportion << ", block " << b;
                }
                else
                {
                    stage.process (dry);
                    ASSERT_TRUE (bitEqual (dry, expected)) << "proportion " << step.proportion << ", block " << b;
                    // Outside the in-place case wetBuffer must end up with the blend too, so it no
                    // longer holds the wet signal afterwards.
                    ASSERT_TRUE (bitEqual (stage.wetBuffer, expected)) << "wet buffer, proportion " << step.proportion;
                }
            }
        }
    }
}
