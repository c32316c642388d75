// The processing chain: order, switches, trims, stereo and filter stages, limiter meter, dimming
// and polarity. (That the chain's kept side-chain copy changes no bit is ScratchBuffer's test: its
// copy is exact whatever its storage held.)
#include <gtest/gtest.h>

#include "CrossFeedFilterStage.h"
#include "InternalParameterMap.h"
#include "StereoWidthStage.h"
#include "ProcessWideFlags.h"
#include "ChainProbe.h"
#include "TestFolders.h"
#include "TestSignals.h"

namespace
{
    using probe::prepared;
    using probe::run;
    using probe::setParameter;
    using Stage = ChainProbe::Stage;
    using TapeSwitch = ChainProbe::TapeSwitch;

    double gainOfDb (double db) { return std::pow (10.0, db / 20.0); }

    using testsignals::bitEqual;

    struct Setting
    {
        const juce::String* id;
        float value;
    };

    /** The input through a new processor with these settings (48 kHz, blocks of 480), its random
        sources fixed. */
    juce::AudioBuffer<double> renderWith (const std::vector<Setting>& settings, const juce::AudioBuffer<double>& input)
    {
        auto p = std::make_unique<PluginProcessor>();
        for (const auto& s : settings)
            setParameter (*p, *s.id, s.value);
        p->setPlayConfigDetails (2, 2, 48000.0, 480);
        p->prepareToPlay (48000.0, 480);
        p->freezeRandomSources();
        auto out = input;
        run (*p, out, 480);
        return out;
    }

    struct PlayHead : juce::AudioPlayHead
    {
        bool playing = false;
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing);
            return info;
        }
    };
}

TEST (Chain, TapeSwitchOnFromTheStartLeavesOnlyGainsAndShelves)
{
    auto p = std::make_unique<PluginProcessor>();
    // Everything the tape block would add: echo with feedback, hiss, lo-fi.
    setParameter (*p, ids::tapeMode, 1.0f);
    setParameter (*p, ids::delaySwitch, 1.0f);
    setParameter (*p, ids::delayFeedback, 60.0f);
    setParameter (*p, ids::hiss, 80.0f);
    setParameter (*p, ids::lofiSwitch, 1.0f);
    setParameter (*p, ids::lowShelfSwitch, 0.0f);
    setParameter (*p, ids::highShelfSwitch, 0.0f);
    setParameter (*p, ids::input, 6.0f);
    setParameter (*p, ids::output, -3.0f);
    p->prepareToPlay (48000.0, 256);
    ChainProbe probe (*p);

    const auto input = testsignals::noise (48000, 2, 0.3, 5);
    auto output = input;
    run (*p, output, 256);

    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::tape), 1);
    for (auto setting : { Stage::tapeEngineSwitch, Stage::midSideSwitch, Stage::filterStageMode,
                          Stage::limiterSwitch, Stage::limiterThreshold })
        EXPECT_EQ (probe.internal (setting), 0.0f) << "index " << InternalParameterMap::indexOf (setting);

    // Delayed by the latency the processor reports, as the tape block would delay it.
    const int latency = p->getLatencySamples();
    ASSERT_EQ (latency, 52);
    const double gain = (double) (float) gainOfDb (6.0) * (double) (float) gainOfDb (-3.0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (c, i), i < latency ? 0.0 : input.getSample (c, i - latency) * gain, 1.0e-6) << c << ", " << i;
}

TEST (Chain, TapeSwitchedOnAfterTheTapeBlockRanSetsTheLimiterThresholdBackOnce)
{
    auto p = prepared (48000.0, 512);
    ChainProbe probe (*p);
    auto quiet = testsignals::noise (512 * 30, 2, 0.12, 8); // whose tables set a limiter threshold
    run (*p, quiet, 512);
    EXPECT_EQ (probe.internal (Stage::tapeEngineSwitch), 1.0f);
    EXPECT_EQ (probe.internal (Stage::limiterSwitch), 1.0f);
    ASSERT_LT (probe.internal (Stage::limiterThreshold), -1.0f);

    setParameter (*p, ids::tapeMode, 1.0f);               // with the dimming option on, this fades first
    auto fade = testsignals::noise (512 * 16, 2, 0.5, 9); // 170 ms: past the bottom of the fade
    run (*p, fade, 512);

    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::tape), 1);
    EXPECT_EQ (probe.internal (Stage::limiterThreshold), 0.0f);
    // The last morph settings stay: limiter, filter stage and mid/side stage keep running.
    EXPECT_EQ (probe.internal (Stage::limiterSwitch), 1.0f);
    EXPECT_GT (probe.internal (Stage::filterStageMode), 2.0f);
    EXPECT_EQ (probe.internal (Stage::midSideSwitch), 1.0f);
}

TEST (Chain, PolarityFlipIsExact)
{
    // The whole chain, made reproducible, with and without the flip.
    auto plain = prepared (44100.0, 128);
    auto flipped = prepared (44100.0, 128);
    setParameter (*flipped, ids::polarity, 1.0f);

    auto a = testsignals::noise (4096, 2, 0.5, 11);
    auto b = a;
    plain->freezeRandomSources();
    run (*plain, a, 128);
    flipped->freezeRandomSources();
    run (*flipped, b, 128);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (b.getSample (c, i), -a.getSample (c, i));
}

TEST (Chain, DimmingActsInRealTimeWithTheTapeBlockOnly)
{
    // Two processors alike; in one, Tape SW changes live, which starts the dimming fade. While the
    // fade goes down the chain runs with the old switch (Tape SW acts only through it), so that
    // one's output is the other's times the dimming gain in real time with the tape block in, and
    // the other's unchanged offline or with the tape block out.
    struct Case
    {
        bool offline;
        int tape;
        bool dimmed;
    };
    const Case cases[] = { { false, 0, true }, { true, 0, false }, { false, 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "offline " << c.offline << " tape " << c.tape);
        auto make = [&c] {
            auto p = prepared (48000.0, 64);
            if (c.tape == 1)
            {
                setParameter (*p, ids::tapeMode, 1.0f);
                p->prepareToPlay (48000.0, 64); // at once
            }
            p->setNonRealtime (c.offline);
            p->freezeRandomSources();
            return p;
        };
        // One processor after the other (not block by block in turn), as the flip test runs them.
        auto a = testsignals::noise (64 * 50, 2, 0.5, 2);
        auto b = a;
        juce::MidiBuffer midi;
        auto plain = make();
        run (*plain, a, 64);

        auto switched = make();
        const ChainView view = switched->chainView();
        bool dimmedSome = false;
        for (int k = 0; k < 50; ++k)
        {
            if (k == 10)
                setParameter (*switched, ids::tapeMode, 1.0f - (float) c.tape);
            juce::AudioBuffer<double> block (b.getArrayOfWritePointers(), 2, 64 * k, 64);
            switched->processBlock (block, midi);

            ASSERT_EQ (view.tapeSwitch (TapeSwitch::tape), c.tape) << "still the old switch, block " << k;
            ASSERT_EQ (view.dimming.dimsThisBlock(), k >= 10) << "block " << k;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 64; ++i)
                {
                    const double gain = c.dimmed ? view.dimming.gain (i) : 1.0;
                    ASSERT_EQ (block.getSample (ch, i), a.getSample (ch, 64 * k + i) * gain) << "block " << k << " sample " << i;
                }
            dimmedSome = dimmedSome || view.dimming.gain (63) < 0.9;
        }
        EXPECT_TRUE (dimmedSome) << "the fade went below 0.9 within the blocks compared";
    }
}

TEST (Chain, HissIsDimmedOnlyWhileTheHostIsStopped)
{
    testfolders::ScopedDocumentsFolder documents; // Hiss Dim writes its option into the presets
    struct Case
    {
        float dim;
        bool playing;
        double level;
    };
    const Case cases[] = { { 1.0f, false, 0.0 }, { 1.0f, true, 40.0 }, { 0.0f, false, 40.0 } };

    for (const auto& c : cases)
    {
        auto p = prepared (48000.0, 256);
        ChainProbe probe (*p);
        PlayHead head;
        head.playing = c.playing;
        p->setPlayHead (&head);
        setParameter (*p, ids::hiss, 40.0f);
        setParameter (*p, ids::hissDim, c.dim);

        auto block = testsignals::noise (256, 2, 0.1, 3);
        run (*p, block, 256);
        EXPECT_EQ (probe.hissLevel(), c.level) << "dim " << c.dim << " playing " << c.playing;
        p->setPlayHead (nullptr);
    }
    hissDimEnabled.store (0.0f);
}

TEST (Chain, FilterStageFeedsEachChannelTheOthersCopyFarBelow)
{
    // The chain's filter stage as the level morph's modes shape it, run on its own.
    struct Case
    {
        float mode;
        double levelDb;
    };
    auto shapedStage = [] (StkContext& context, float mode, int blockSize, int channels) {
        context.setSampleRate (48000.0);
        auto stage = std::make_unique<CrossFeedFilterStage> (context);
        stage->prepare ({ 48000.0, (juce::uint32) blockSize, (juce::uint32) channels });
        const auto shaping = InternalParameterMap::filterStageShapingFor (mode);
        EXPECT_TRUE (shaping.applies) << "mode " << mode;
        stage->setShaping (shaping.drive, shaping.levelDb);
        return stage;
    };
    for (const auto& c : { Case { 3.0f, -89.9 }, Case { 4.0f, -91.9 } })
    {
        StkContext context;
        auto stage = shapedStage (context, c.mode, 4800, 2);
        EXPECT_DOUBLE_EQ (stage->getLevelDb(), c.levelDb);

        // Left carries a 1 kHz tone, right is silent: the right channel receives the tone.
        auto block = testsignals::sine (1000.0, 48000.0, 4800, 2, 0.5);
        block.clear (1, 0, 4800);
        const auto before = block;
        stage->process (block, c.mode);
        stage->process (block = before, c.mode); // a second block, past the filter's start

        const double received = testsignals::amplitudeAt (block, 1, 1000.0, 48000.0, 2400, 2400);
        // The stage's saturator adds a fraction of a dB at this level.
        EXPECT_NEAR (testsignals::toDb (received / 0.5), c.levelDb, 0.6) << "mode " << c.mode;
        for (int i = 0; i < 4800; ++i)
            ASSERT_EQ (block.getSample (0, i), before.getSample (0, i));
    }

    // Mono receives nothing; a third channel is neither read nor written.
    StkContext monoContext;
    auto mono = shapedStage (monoContext, 3.0f, 512, 1);
    auto block = testsignals::noise (512, 1, 0.5, 4);
    const auto before = block;
    mono->process (block, 3.0f);
    EXPECT_TRUE (bitEqual (block, before));

    StkContext context;
    auto stage = shapedStage (context, 3.0f, 512, 2);
    auto three = testsignals::noise (512, 3, 0.5, 6);
    const auto threeBefore = three;
    stage->process (three, 3.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (three.getSample (2, i), threeBefore.getSample (2, i));
}

TEST (Chain, TheLimitersReductionReachesItsMeterAndTheSideGain)
{
    // Blocks through the chain: the limiter the level morph sets takes some level off, the
    // meter shows it, and the side gain's target is the width stage's own formula over the
    // morph's settings and the reduction of the block before.
    auto p = prepared (48000.0, 512);
    setParameter (*p, ids::tapeFormula, 1.0f); // whose tables have the width follow the limiter
    p->prepareToPlay (48000.0, 512);           // at once
    ChainProbe probe (*p);
    const auto view = p->chainView();
    bool followed = false;
    for (int k = 0; k < 40; ++k)
    {
        const auto reductionBefore = (float) view.limiter.getCurrentDb();
        auto block = testsignals::noise (512, 2, k < 30 ? 0.12 : 0.9, 30 + k); // a burst after a quiet passage
        run (*p, block, 512);

        StereoWidthStage reference;
        reference.followSideGain (probe.internal (Stage::sideGain), probe.internal (Stage::widthFollowsGainReduction) != 0.0f,
                                  reductionBefore);
        ASSERT_EQ (probe.sideGainTarget(), reference.getSideGain().getTargetGain()) << k;
        followed = followed || (probe.internal (Stage::widthFollowsGainReduction) != 0.0f && reductionBefore > 0.0f);
    }
    EXPECT_GT (p->getBWLimiterGainReduction(), 0.0);
    EXPECT_TRUE (followed);
}

TEST (Chain, WithTheTapeBlockOutFromTheStartTheStagesRestOnTheirFirstSettings)
{
    // The level morph never runs while the tape block is out, so the tape-stage settings keep the
    // values they start with: the limiter stays out, the bias stage sits at its 10 Hz reference
    // and the width stage leaves the side as it is.
    auto p = std::make_unique<PluginProcessor>();
    setParameter (*p, ids::tapeMode, 1.0f);
    p->setPlayConfigDetails (2, 2, 48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    ChainProbe probe (*p);

    auto loud = testsignals::sine (100.0, 48000.0, 48000, 2, 2.0);
    run (*p, loud, 512);
    EXPECT_EQ (p->getBWLimiterGainReduction(), 0.0) << "a +6 dBFS tone meets no limiter";

    const auto bias = probe.tapeBiasSettings();
    EXPECT_EQ (bias[3], 10.0f) << "the bias peak's frequency";
    EXPECT_FLOAT_EQ (bias[5], 2.0f) << "the bias high-pass's frequency";
    EXPECT_EQ (probe.sideGainStart(), 1.0f);
}

TEST (Chain, TrimsByFormulaAndSpeed)
{
    // The level trims the chain puts around the tape block at each formula and speed, in dB: the
    // chain must pick them by the switches it runs with, on the side of the block each belongs
    // to. (The output level alone cannot show them: formula and speed change the tape engine's
    // own response at the same time, by far more than the trims.)
    struct Case
    {
        float formula, speed;
        double inDb, outDb;
    };
    const Case cases[] = { { 0, 0, 0.0, -0.3 }, { 0, 1, -0.9, 0.45 }, { 1, 0, -0.3, -0.3 }, { 1, 1, -0.9, -0.3 } };
    for (const auto& c : cases)
    {
        auto p = std::make_unique<PluginProcessor>();
        setParameter (*p, ids::tapeFormula, c.formula);
        setParameter (*p, ids::tapeSpeed, c.speed);
        p->setPlayConfigDetails (2, 2, 48000.0, 512);
        p->prepareToPlay (48000.0, 512); // the switches taken over at once
        auto block = testsignals::noise (512 * 2, 2, 0.1, 3);
        run (*p, block, 512);

        const auto view = p->chainView();
        ASSERT_EQ (view.tapeSwitch (ChainView::TapeSwitch::formula), (int) c.formula);
        ASSERT_EQ (view.tapeSwitch (ChainView::TapeSwitch::speed), (int) c.speed);
        for (int k : { 0, 1 })
        {
            const auto& trim = view.pairTrims[(size_t) k];
            const double expectedDb = k == 0 ? c.inDb : c.outDb;
            EXPECT_NEAR (testsignals::toDb (trim.getTargetGain()), expectedDb, 1.0e-5) << c.formula << c.speed << " trim " << k;
            EXPECT_EQ (trim.getCurrentGain(), trim.getTargetGain()) << "settled from the start";
        }
    }

    // A switch value the parameters cannot reach leaves both trims at unity.
    for (const auto& fi : { std::pair { 2, 0 }, std::pair { 0, 2 } })
    {
        EXPECT_EQ (tapeblocktrims::inputTrimGain (fi.first, fi.second), 1.0f);
        EXPECT_EQ (tapeblocktrims::outputTrimGain (fi.first, fi.second), 1.0f);
    }
}

TEST (Chain, DefaultSettingsGiveFiniteAudibleOutputAtEveryBlockSize)
{
    for (int blockSize : { 1, 7, 512, 8192 })
    {
        auto p = prepared (44100.0, blockSize);
        auto block = testsignals::noise (16384, 2, 0.5, 31);
        run (*p, block, blockSize);
        EXPECT_TRUE (testsignals::allFinite (block)) << blockSize;
        EXPECT_GT (testsignals::rms (block, 0, 8192), 0.01) << blockSize;
    }
}

TEST (Chain, SwitchingBypassOnContinuesFromTheAudioJustPlayed)
{
    // 48 kHz: the reported latency is 52 samples. Bypass crosses over from the processed signal
    // to the delayed input in 5 ms (240 samples) along a raised cosine; a second processor that
    // stays unbypassed gives the processed side.
    auto p = prepared (48000.0, 256);
    auto reference = prepared (48000.0, 256);
    ASSERT_EQ (p->getLatencySamples(), 52);
    auto played = testsignals::noise (256 * 8, 2, 0.5, 41);
    const auto input = played;
    auto playedToo = played;
    auto next = testsignals::noise (512, 2, 0.5, 42);
    const auto nextInput = next;
    auto processed = next;

    // One after the other: the random sources are per thread.
    p->freezeRandomSources();
    run (*p, played, 256);
    setParameter (*p, ids::bypass, 1.0f);
    run (*p, next, 256);
    reference->freezeRandomSources();
    run (*reference, playedToo, 256);
    run (*reference, processed, 256);

    // The dry side's first 52 samples are the last 52 samples of what came in before.
    auto dry = [&] (int c, int i) {
        return i < 52 ? input.getSample (c, input.getNumSamples() - 52 + i) : nextInput.getSample (c, i - 52);
    };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
        {
            const double g = i + 1 >= 240 ? 1.0 : 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (i + 1) / 240.0);
            const double expected = processed.getSample (c, i) + g * (dry (c, i) - processed.getSample (c, i));
            ASSERT_NEAR (next.getSample (c, i), expected, 1.0e-12) << c << " " << i;
            if (i >= 240)
            {
                ASSERT_EQ (next.getSample (c, i), dry (c, i)) << c << " " << i;
            }
        }
}

TEST (Chain, AControlFoldedIntoTheMorphActsInsideAZone)
{
    // A steady level in the zone where the default group's two loudest tables agree on the wow
    // depth base (7 %): the morph sends nothing but the limiter threshold there, yet moving Wow
    // must still reach the slow wow-and-flutter unit.
    auto p = prepared (48000.0, 512);
    ChainProbe probe (*p);
    const double amplitude = std::sqrt (2.0) * gainOfDb (-11.4); // -15.9 dB after the input trim
    auto first = testsignals::sine (300.0, 48000.0, 512, 2, amplitude);
    run (*p, first, 512); // takes the history reset of the preparation
    // The steady level fills the whole history, as a host playing it would.
    for (int k = 0; k < probe.levelHistoryLength(); ++k)
    {
        auto steady = testsignals::sine (300.0, 48000.0, 512, 2, amplitude, k * 0.7);
        run (*p, steady, 512);
    }
    for (int k = 0; k < 4; ++k)
    {
        auto block = testsignals::sine (300.0, 48000.0, 512, 2, amplitude, k * 0.3);
        run (*p, block, 512);
    }
    ASSERT_FLOAT_EQ (probe.slowWowDepth(), 7.0f);
    ASSERT_GT (probe.morphAverage(), -18.9f);
    ASSERT_LT (probe.morphAverage(), -12.9f);

    setParameter (*p, ids::wow, 50.0f);
    auto block = testsignals::sine (300.0, 48000.0, 512, 2, amplitude);
    run (*p, block, 512);
    // 7 x (1 + 2.8 x g / 100) with g = (50 - 10) x 100 / 90.
    EXPECT_NEAR (probe.slowWowDepth(), 7.0 * (1.0 + 2.8 * (40.0 / 90.0)), 1.0e-4);
}

TEST (Chain, EveryParameterActsOnTheSound)
{
    testfolders::ScopedDocumentsFolder documents; // Hiss Dim writes its option into the presets
    // Each case: the settings that make the parameter audible, then the parameter's own change.
    // Both runs are reproducible, so any difference comes from the parameter.
    struct Case
    {
        Setting change;
        std::vector<Setting> context;
    };
    const Setting delayOn { &ids::delaySwitch, 1.0f };
    const Case cases[] = {
        { { &ids::bypass, 1.0f }, {} },
        { { &ids::polarity, 1.0f }, {} },
        { { &ids::stageFocus, 0.0f }, {} },
        { { &ids::centerSwitch, 1.0f }, {} },
        { { &ids::delaySwitch, 1.0f }, {} },
        { { &ids::delaySpeed, 2.0f }, { delayOn } },
        { { &ids::delayFeedback, 80.0f }, { delayOn, { &ids::delaySpeed, 2.0f } } }, // repeats within the run
        { { &ids::delayOffset, 4.0f }, { delayOn } },
        { { &ids::delayBlend, 90.0f }, { delayOn } },
        { { &ids::delayLowPass, 800.0f }, { delayOn } },
        { { &ids::delayHighPass, 1500.0f }, { delayOn } },
        { { &ids::input, 6.0f }, {} },
        { { &ids::output, -6.0f }, {} },
        { { &ids::hiss, 60.0f }, {} },
        { { &ids::hissDim, 1.0f }, { { &ids::hiss, 60.0f } } },
        { { &ids::shelfPosition, 1.0f }, { { &ids::lowShelfGain, 10.0f } } },
        { { &ids::lowShelfSwitch, 0.0f }, { { &ids::lowShelfGain, 10.0f } } },
        { { &ids::lowShelfGain, 10.0f }, {} },
        { { &ids::highShelfSwitch, 0.0f }, { { &ids::highShelfGain, 10.0f } } },
        { { &ids::highShelfGain, -10.0f }, {} },
        { { &ids::tapeSpeed, 1.0f }, {} },
        { { &ids::tapeFormula, 1.0f }, {} },
        { { &ids::tapeMode, 1.0f }, {} },
        { { &ids::lofiSwitch, 1.0f }, {} },
        { { &ids::lofiRange, 10.0f }, { { &ids::lofiSwitch, 1.0f } } },
        { { &ids::lowBiasSwitch, 0.0f }, { { &ids::lowBias, 10.0f } } },
        { { &ids::lowBias, 10.0f }, {} },
        { { &ids::highBiasSwitch, 0.0f }, { { &ids::highBias, -10.0f } } },
        { { &ids::highBias, -10.0f }, {} },
        { { &ids::modulationSwitch, 0.0f }, {} },
        { { &ids::modulationMode, 0.0f }, {} },
        { { &ids::wow, 100.0f }, {} },
        { { &ids::flutter, 100.0f }, {} },
        { { &ids::flange, 1.0f }, {} },
    };

    const auto input = testsignals::noise (24000, 2, 0.3, 51);
    auto render = [&input] (const std::vector<Setting>& settings) { return renderWith (settings, input); };

    for (const auto& c : cases)
    {
        const auto baseline = render (c.context);
        auto changedSettings = c.context;
        changedSettings.push_back (c.change);
        const auto changed = render (changedSettings);

        double difference = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                difference = juce::jmax (difference, std::abs (changed.getSample (ch, i) - baseline.getSample (ch, i)));
        EXPECT_GT (difference, 1.0e-4) << *c.change.id << " = " << c.change.value;
        EXPECT_TRUE (testsignals::allFinite (changed)) << *c.change.id;
    }
    hissDimEnabled.store (0.0f);
}

TEST (Chain, GainChangesSpreadOverAtLeastFiveMilliseconds)
{
    // With the tape block out, the shelves off and no latency the chain is the Input and Output gains alone,
    // so the output of a constant input traces the gain. A full block at 44.1 kHz ramps across
    // the block as before; shorter blocks spread the change over 5 ms.
    struct Case
    {
        double rate;
        int block;
        int rampSamples;
    };
    const Case cases[] = { { 44100.0, 512, 512 }, { 44100.0, 64, 221 }, { 48000.0, 32, 240 }, { 96000.0, 128, 480 }, { 192000.0, 64, 960 }, { 48000.0, 512, 512 } };
    for (const auto& c : cases)
    {
        auto p = std::make_unique<PluginProcessor>();
        for (const auto* id : { &ids::lowShelfSwitch, &ids::highShelfSwitch, &ids::modulationSwitch })
            setParameter (*p, *id, 0.0f); // no shelves, no latency
        setParameter (*p, ids::tapeMode, 1.0f);
        p->setPlayConfigDetails (2, 2, c.rate, c.block);
        p->prepareToPlay (c.rate, c.block);

        const int total = 8 * 1024;
        auto signal = testsignals::constant (total, 2, 0.5);
        const int change = 4 * c.block;
        juce::AudioBuffer<double> before (signal.getArrayOfWritePointers(), 2, 0, change);
        run (*p, before, c.block);
        for (const auto* id : { &ids::input, &ids::output })
            setParameter (*p, *id, 9.0f);
        juce::AudioBuffer<double> after (signal.getArrayOfWritePointers(), 2, change, total - change);
        run (*p, after, c.block);

        const double start = signal.getSample (0, change - 1);
        const double end = signal.getSample (0, total - 1);
        ASSERT_GT (end, 2.0 * start);
        int moving = 0;
        for (int i = change; i < total; ++i)
            moving += std::abs (signal.getSample (0, i) - end) > 1.0e-9 * end ? 1 : 0;
        EXPECT_NEAR (moving, c.rampSamples, 1) << c.rate << " / " << c.block;
        // No jump anywhere along the way.
        double largestStep = 0.0;
        for (int i = change; i < total; ++i)
            largestStep = juce::jmax (largestStep, std::abs (signal.getSample (0, i) - signal.getSample (0, i - 1)));
        EXPECT_LT (largestStep, 3.0 * (end - start) / c.rampSamples) << c.rate << " / " << c.block;
    }
}

TEST (Chain, ReportedLatencyIsTheDelayInEverySwitchState)
{
    struct State
    {
        const char* name;
        std::vector<Setting> settings;
    };
    const State states[] = {
        { "defaults", {} },
        { "Tape SW on", { { &ids::tapeMode, 1.0f } } },
        { "Modulation SW off", { { &ids::modulationSwitch, 0.0f } } },
        { "Tape SW on, Modulation SW off", { { &ids::tapeMode, 1.0f }, { &ids::modulationSwitch, 0.0f } } },
        { "Flange SW on", { { &ids::flange, 1.0f } } },
        { "Tape SW on, Flange SW on", { { &ids::tapeMode, 1.0f }, { &ids::flange, 1.0f } } },
    };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& state : states)
        {
            auto p = std::make_unique<PluginProcessor>();
            for (const auto& s : state.settings)
                setParameter (*p, *s.id, s.value);
            p->setPlayConfigDetails (2, 2, rate, 512);
            p->prepareToPlay (rate, 512);
            p->freezeRandomSources();

            // Without the tape block's filters the delay is exactly the reported one. With them (the
            // defaults) the equalisers' phase moves the correlation's peak a few samples early:
            // within 5 % of it.
            const int n = (int) (2.5 * rate);
            const auto input = testsignals::pinkNoise (n, 2, 0.3, 61);
            auto output = input;
            run (*p, output, 512);
            const double delay = testsignals::delayOf (input, output, n / 5, n * 3 / 5, 400);
            const int reported = p->getLatencySamples();
            const bool filtered = state.settings.empty();
            EXPECT_NEAR (delay, reported, filtered ? 0.05 * reported : 0.5) << state.name << " at " << rate;
        }
}

TEST (Chain, EveryContinuousControlActsAcrossItsRange)
{
    // A control that acts at its ends only, or is dead over a stretch, shows here: neighbouring
    // points of each range must sound different.
    testfolders::ScopedDocumentsFolder documents;
    struct Range
    {
        const juce::String* id;
        std::vector<float> points;
        std::vector<Setting> context;
        double threshold = 1.0e-4;
    };
    const Setting delayOn { &ids::delaySwitch, 1.0f };
    const std::vector<float> symmetric { -9.0f, -4.0f, 0.0f, 4.0f, 9.0f };
    const std::vector<float> percent { 5.0f, 25.0f, 50.0f, 75.0f, 95.0f };
    const Range ranges[] = {
        { &ids::stageFocus, { 0.0f, 1.0f, 2.0f }, {} },
        { &ids::delaySpeed, { 0.0f, 1.0f, 2.0f }, { delayOn } },
        { &ids::delayFeedback, percent, { delayOn, { &ids::delaySpeed, 2.0f } } },
        { &ids::delayOffset, { 0.5f, 2.5f, 5.0f, 7.5f, 9.5f }, { delayOn } },
        { &ids::delayBlend, percent, { delayOn } },
        { &ids::delayLowPass, { 600.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f }, { delayOn } },
        { &ids::delayHighPass, { 2.0f, 50.0f, 300.0f, 1000.0f, 1900.0f }, { delayOn } },
        { &ids::input, { -15.0f, -8.0f, 0.0f, 8.0f, 15.0f }, {} },
        { &ids::output, { -15.0f, -8.0f, 0.0f, 8.0f, 15.0f }, {} },
        { &ids::hiss, percent, {}, 1.0e-6 }, // quiet at the low end of its range (below -80 dBFS)
        { &ids::lowShelfGain, symmetric, {} },
        { &ids::highShelfGain, symmetric, {} },
        { &ids::lofiRange, symmetric, { { &ids::lofiSwitch, 1.0f } } },
        { &ids::lowBias, symmetric, {} },
        { &ids::highBias, symmetric, {} },
        { &ids::wow, percent, {} },
        { &ids::flutter, percent, {} },
    };

    const auto input = testsignals::noise (24000, 2, 0.3, 53);
    auto render = [&input] (const std::vector<Setting>& settings) { return renderWith (settings, input); };

    for (const auto& range : ranges)
    {
        juce::AudioBuffer<double> previous;
        for (size_t k = 0; k < range.points.size(); ++k)
        {
            auto settings = range.context;
            settings.push_back ({ range.id, range.points[k] });
            auto out = render (settings);
            if (k > 0)
            {
                EXPECT_GT (testsignals::maxDifference (out, previous), range.threshold)
                    << *range.id << " between " << range.points[k - 1] << " and " << range.points[k];
            }
            previous = std::move (out);
        }
    }
    hissDimEnabled.store (0.0f);
}
