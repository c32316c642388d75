// Parameter changes: derived settings, enable flags, the tape switches with their dimming
// transition, replays and the modified marker.
#include <gtest/gtest.h>

#include "ProcessWideFlags.h"
#include "ChainProbe.h"
#include "TestFolders.h"
#include "TestSignals.h"

namespace
{
    using probe::applyChanges;
    using probe::prepared;
    using probe::run;
    using probe::setParameter;
    using TapeSwitch = ChainProbe::TapeSwitch;

    void oneBlock (PluginProcessor& p, int blockSize = 256)
    {
        auto block = testsignals::noise (blockSize, 2, 0.2, 1);
        run (p, block, blockSize);
    }
}

TEST (ParameterChanges, TheTapeBiasFiltersFollowBiasLowRangeAndItsSwitch)
{
    // Two processors fed the same blocks, one a step ahead: the bias filters differ exactly
    // while the step is one processor's alone, so the change is the step's and not the level
    // morph's. The stage's other inputs are its own test's.
    auto ahead = prepared (48000.0, 256);
    auto behind = prepared (48000.0, 256);
    oneBlock (*ahead);
    oneBlock (*behind);

    const std::pair<const char*, std::function<void (PluginProcessor&)>> steps[] = {
        { "Bias LO", [] (PluginProcessor& p) { p.parameterChanged (ids::lowBias, 6.0f); } },
        { "Bias LO SW", [] (PluginProcessor& p) { p.parameterChanged (ids::lowBiasSwitch, 0.0f); } },
    };
    for (const auto& [name, apply] : steps)
    {
        apply (*ahead);
        oneBlock (*ahead);
        oneBlock (*behind);
        EXPECT_NE (ChainProbe (*ahead).tapeBiasSettings(), ChainProbe (*behind).tapeBiasSettings()) << name;
        apply (*behind);
        oneBlock (*ahead);
        oneBlock (*behind);
        EXPECT_EQ (ChainProbe (*ahead).tapeBiasSettings(), ChainProbe (*behind).tapeBiasSettings()) << name;
    }
}

TEST (ParameterChanges, DerivedSettings)
{
    auto p = prepared (48000.0, 256);
    ChainProbe probe (*p);

    struct Case
    {
        const juce::String* id;
        float value;
        std::function<double()> read;
        double expected;
    };
    const Case cases[] = {
        { &ids::lowShelfGain, 10.0f, [&] { return probe.lowShelfGain(); }, 1.9952623 },
        { &ids::lowShelfGain, -10.0f, [&] { return probe.lowShelfGain(); }, 0.5011872 },
        { &ids::highShelfGain, 10.0f, [&] { return probe.highShelfGain(); }, 2.2130947 },
        { &ids::highShelfGain, 0.0f, [&] { return probe.highShelfGain(); }, 1.0 },
        { &ids::lofiRange, 0.0f, [&] { return probe.lofiCutoff (0); }, 96.0 },
        { &ids::lofiRange, 0.0f, [&] { return probe.lofiCutoff (1); }, 5000.0 },
        { &ids::lofiRange, -10.0f, [&] { return probe.lofiCutoff (0); }, 95.0 },
        { &ids::lofiRange, -10.0f, [&] { return probe.lofiCutoff (1); }, 500.0 },
        { &ids::lofiRange, 10.0f, [&] { return probe.lofiCutoff (0); }, 1000.0 },
        { &ids::lofiRange, 10.0f, [&] { return probe.lofiCutoff (1); }, 5000.0 },
        { &ids::lofiRange, -5.0f, [&] { return probe.lofiCutoff (1); }, 2750.0 },
        { &ids::lowBias, 10.0f, [&] { return probe.biasLowShelfGain (0); }, 1.1220185 },
        { &ids::lowBias, 10.0f, [&] { return probe.biasLowShelfGain (1); }, 1.1885022 },
        { &ids::highBias, -10.0f, [&] { return probe.biasHighShelfGain (0); }, 0.8413951 },
        { &ids::highBias, -10.0f, [&] { return probe.biasHighShelfGain (1); }, 0.8413951 },
    };

    for (const auto& c : cases)
    {
        p->parameterChanged (*c.id, c.value);
        applyChanges (*p);
        EXPECT_NEAR (c.read(), c.expected, 2.0e-7) << *c.id << " = " << c.value;
    }

    struct Speed
    {
        int index;
        float seconds;
    };
    for (const auto& s : { Speed { 0, 0.25f }, Speed { 1, 0.125f }, Speed { 2, 0.0625f }, Speed { 3, 0.0f }, Speed { -1, 0.0f } })
        EXPECT_EQ (ChainProbe::echoSeconds (s.index), s.seconds) << s.index;
}

TEST (ParameterChanges, EnableFlagsRemoveAndRestoreAControl)
{
    auto p = prepared (48000.0, 256);
    ChainProbe probe (*p);
    setParameter (*p, ids::hiss, 30.0f);
    setParameter (*p, ids::lowShelfGain, 10.0f);
    applyChanges (*p);
    ASSERT_EQ (probe.effectiveHiss(), 30.0f);

    // Ids match ignoring case.
    p->setParameterEnabled ("KX_K507_HISS_SLDR", 0);
    p->setParameterEnabled (ids::lowShelfGain, 0);
    applyChanges (*p);
    EXPECT_FALSE (p->isParameterEnabled (ids::hiss));
    EXPECT_EQ (probe.effectiveHiss(), 0.0f);
    EXPECT_EQ (probe.lowShelfGain(), 1.0);

    p->setParameterEnabled (ids::hiss, 1);
    p->setParameterEnabled (ids::lowShelfGain, 1);
    applyChanges (*p);
    EXPECT_TRUE (p->isParameterEnabled (ids::hiss));
    EXPECT_EQ (probe.effectiveHiss(), 30.0f);
    EXPECT_NEAR (probe.lowShelfGain(), 1.9952623, 2.0e-7);

    // Unknown ids change nothing and read as enabled.
    p->setParameterEnabled ("no such control", 0);
    EXPECT_TRUE (p->isParameterEnabled ("no such control"));
    EXPECT_TRUE (p->isParameterEnabled (ids::tapeMode));
}

TEST (ParameterChanges, EchoSettingsFollowTheirControlsAndEnableFlags)
{
    auto p = prepared (48000.0, 256);
    ChainProbe probe (*p);
    setParameter (*p, ids::delaySwitch, 1.0f); // the echo takes its settings when it runs

    setParameter (*p, ids::delayBlend, 80.0f);
    setParameter (*p, ids::delayOffset, 5.0f);
    oneBlock (*p);
    EXPECT_NEAR (probe.echoBlendTarget(), 0.8, 1.0e-6);
    EXPECT_NEAR (probe.echoOffsetTarget (0), 0.05 * 48000.0, 0.01); // 5 % of a second
    EXPECT_NEAR (probe.echoOffsetTarget (1), 0.05 * 48000.0, 0.01);

    // DLY FB: v / 100 x 0.7, of which each echo line keeps a quarter; DLY Ips picks the time.
    struct Echo
    {
        float feedback, speed;
        double lineFeedback, seconds;
    };
    for (const auto& e : { Echo { 100.0f, 0.0f, 0.175, 0.25 }, Echo { 50.0f, 1.0f, 0.0875, 0.125 }, Echo { 0.0f, 2.0f, 0.0, 0.0625 } })
    {
        setParameter (*p, ids::delayFeedback, e.feedback);
        setParameter (*p, ids::delaySpeed, e.speed);
        oneBlock (*p);
        for (int channel : { 0, 1 })
        {
            EXPECT_NEAR (probe.echoLineFeedback (channel), e.lineFeedback, 1.0e-6) << e.feedback;
            EXPECT_NEAR (probe.echoLineDelayTime (channel), e.seconds, 1.0e-6) << e.speed;
        }
    }
    p->setParameterEnabled (ids::delayFeedback, 0);
    oneBlock (*p);
    EXPECT_EQ (probe.echoLineFeedback (0), 0.0);

    // Switched off by the audition: the blend holds 0.5 and the offsets their shortest time,
    // whatever the controls say; switched on again, the controls act again.
    p->setParameterEnabled (ids::delayBlend, 0);
    p->setParameterEnabled (ids::delayOffset, 0);
    oneBlock (*p);
    EXPECT_EQ (probe.echoBlendTarget(), 0.5);
    EXPECT_EQ (probe.echoOffsetTarget (0), 1.0);

    p->setParameterEnabled (ids::delayBlend, 1);
    p->setParameterEnabled (ids::delayOffset, 1);
    oneBlock (*p);
    EXPECT_NEAR (probe.echoBlendTarget(), 0.8, 1.0e-6);
    EXPECT_NEAR (probe.echoOffsetTarget (0), 0.05 * 48000.0, 0.01);
}

TEST (ParameterChanges, TheEchoReachesItsLongestTimeAndOffsetAtEveryRate)
{
    // The echo lines are sized for what the controls reach: nothing may cut the longest settings.
    for (double rate : { 22050.0, 44100.0, 192000.0 })
    {
        auto p = prepared (rate, 512);
        ChainProbe probe (*p);
        setParameter (*p, ids::delaySwitch, 1.0f);
        setParameter (*p, ids::delaySpeed, 0.0f);
        setParameter (*p, ids::delayOffset, 10.0f);
        auto block = testsignals::noise ((int) rate / 2, 2, 0.5);
        run (*p, block, 512);

        for (int channel : { 0, 1 })
        {
            EXPECT_EQ (probe.echoLineDelaySamples (channel), 0.25 * rate) << rate;
            EXPECT_EQ (probe.echoOffset (channel), (double) (10.0f / 100.0f) * rate) << rate;
        }
    }
}

TEST (ParameterChanges, TapeSwitchFadesDownSwitchesAndFadesUp)
{
    // 30 ms at 48 kHz is 1440 samples: three blocks of 480 per step of the fade.
    auto p = prepared (48000.0, 480);
    ChainProbe probe (*p);
    ASSERT_EQ (probe.fxDim(), 1.0f); // the option is missing: the transition is on

    auto blocks = [&p] (int count) { for (int k = 0; k < count; ++k) oneBlock (*p, 480); };

    setParameter (*p, ids::tapeFormula, 1.0f);
    blocks (1);
    // Between the steps the gain ramps: a third of the way to 0.9 after a third of the step.
    EXPECT_NEAR (p->getDimGain(), 1.0f - 0.1f / 3.0f, 1.0e-6f);

    blocks (2);
    const float down[] = { 0.9f, 0.8f, 0.7f, 0.6f };
    for (float expected : down)
    {
        EXPECT_NEAR (p->getDimGain(), expected, 1.0e-6f);
        EXPECT_EQ (probe.tapeSwitch (TapeSwitch::formula), 0) << "the old formula plays while the fade goes down";
        blocks (3);
    }

    // The fifth step reaches -6 dB: the switch takes effect, and the fade comes back up.
    EXPECT_NEAR (p->getDimGain(), 0.5f, 1.0e-6f);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::formula), 1);
    EXPECT_EQ (probe.tapeShelfGain(), 1.0); // the bright shelf belongs to 456 at 15 ips only

    blocks (15);
    EXPECT_EQ (p->getDimGain(), 1.0f);
    blocks (1);
    EXPECT_EQ (p->getDimGain(), 1.0f);

    // A second change during the fade goes down again from where the gain is.
    setParameter (*p, ids::tapeFormula, 0.0f);
    blocks (9);
    setParameter (*p, ids::tapeFormula, 1.0f);
    blocks (3);
    EXPECT_NEAR (p->getDimGain(), 0.6f, 1.0e-5f);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::formula), 1) << "still the formula of the first change";

    // Without the transition the switch changes with the next block and the gain stays.
    blocks (30);
    p->parameterChanged (ids::fxDim, 0.0f);
    setParameter (*p, ids::tapeSpeed, 1.0f);
    oneBlock (*p);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::speed), 1);
    EXPECT_EQ (p->getDimGain(), 1.0f);
    EXPECT_FLOAT_EQ (probe.formulaTrimTarget (0), std::pow (10.0f, -0.45f));
    EXPECT_FLOAT_EQ (probe.formulaTrimTarget (1), std::pow (10.0f, 0.45f));
}

TEST (ParameterChanges, BouncesSwitchOnTheSameBlockAsPlayback)
{
    // The same automation rendered offline and in real time (at whatever speed: nothing here
    // waits for a clock) takes effect on the same block, 150 ms after the request.
    auto switchBlocks = [] (bool offline) {
        auto p = prepared (44100.0, 256);
        ChainProbe probe (*p);
        p->setNonRealtime (offline);
        std::vector<int> changes;
        int tape = probe.tapeSwitch (TapeSwitch::tape), formula = probe.tapeSwitch (TapeSwitch::formula);
        for (int block = 0; block < 300; ++block)
        {
            if (block == 20)
                setParameter (*p, ids::tapeFormula, 1.0f);
            if (block == 100)
                setParameter (*p, ids::tapeMode, 1.0f);
            if (block == 200)
                setParameter (*p, ids::tapeMode, 0.0f);
            oneBlock (*p);
            if (probe.tapeSwitch (TapeSwitch::tape) != tape || probe.tapeSwitch (TapeSwitch::formula) != formula)
                changes.push_back (block);
            tape = probe.tapeSwitch (TapeSwitch::tape);
            formula = probe.tapeSwitch (TapeSwitch::formula);
        }
        return changes;
    };

    const auto realTime = switchBlocks (false);
    const auto offline = switchBlocks (true);
    ASSERT_EQ (realTime.size(), 3u);
    EXPECT_EQ (realTime, offline);
    // 150 ms at 44.1 kHz is 6615 samples: the 26th block after the request holds the bottom.
    EXPECT_EQ (realTime[0], 20 + 25);
    EXPECT_EQ (realTime[1], 100 + 25);
}

TEST (ParameterChanges, ReplaysSwitchAtOnceAndDoNotMarkThePresetModified)
{
    auto p = std::make_unique<PluginProcessor>();
    ChainProbe probe (*p);
    setParameter (*p, ids::tapeMode, 1.0f);
    setParameter (*p, ids::tapeSpeed, 1.0f);
    p->startModifiedMarkerTimer();
    p->modifiedPending = false;

    p->prepareToPlay (44100.0, 512);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::tape), 1);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::speed), 1);
    EXPECT_EQ (p->getDimGain(), 1.0f);
    EXPECT_FALSE (p->modifiedPending.load());
    // Preparation leaves no glide behind: the trims start where they stay.
    EXPECT_EQ (probe.formulaTrimStart (0), probe.formulaTrimTarget (0));
    EXPECT_EQ (probe.formulaTrimStart (1), probe.formulaTrimTarget (1));

    setParameter (*p, ids::hiss, 12.0f);
    EXPECT_TRUE (p->modifiedPending.load());

    // The marker timer writes the red dot into the state and clears the pending mark.
    p->timerCallback (PluginProcessor::modifiedMarkerTimer);
    EXPECT_FALSE (p->modifiedPending.load());
    EXPECT_EQ ((int) p->getStateValue (ids::redDotState, ids::extraSection), 1);
    p->stopModifiedMarkerTimer();
}

TEST (ParameterChanges, RestoreFollowedAtOnceByAudioUsesTheRestoredSwitches)
{
    juce::MemoryBlock state;
    {
        PluginProcessor source;
        setParameter (source, ids::tapeMode, 1.0f);
        setParameter (source, ids::tapeFormula, 1.0f);
        source.getStateInformation (state);
    }

    auto p = prepared (48000.0, 256);
    ChainProbe probe (*p);
    ASSERT_EQ (probe.fxDim(), 1.0f);
    p->setStateInformation (state.getData(), (int) state.getSize());
    oneBlock (*p);

    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::tape), 1);
    EXPECT_EQ (probe.tapeSwitch (TapeSwitch::formula), 1);
    EXPECT_EQ (p->getDimGain(), 1.0f);
}

TEST (ParameterChanges, OptionDefaultsAreReadAtPreparation)
{
    testfolders::ScopedDocumentsFolder documents; // a Default preset without either option
    colourBlindEnabled.store (5.0f);
    auto p = std::make_unique<PluginProcessor>();
    ChainProbe probe (*p);
    p->parameterChanged (ids::fxDim, 0.0f);
    p->prepareToPlay (48000.0, 512);
    // Neither option is stored: dimming on, colour-blind artwork off.
    EXPECT_EQ (probe.fxDim(), 1.0f);
    EXPECT_EQ (colourBlindEnabled.load(), 0.0f);
}

TEST (ParameterChanges, LatencyFollowsModulationAndFlange)
{
    struct Case
    {
        double rate;
        float modulation, flange;
        int latency;
    };
    const Case cases[] = { { 44100.0, 1, 0, 48 }, { 48000.0, 1, 0, 52 }, { 96000.0, 1, 0, 105 }, { 48000.0, 0, 0, 0 }, { 48000.0, 1, 1, 0 } };
    for (const auto& c : cases)
    {
        auto p = prepared (c.rate, 512);
        setParameter (*p, ids::modulationSwitch, c.modulation);
        setParameter (*p, ids::flange, c.flange);
        EXPECT_EQ (p->getLatencySamples(), c.latency) << c.rate << " " << c.modulation << " " << c.flange;
    }
}

TEST (ParameterChanges, StoredOptionsAreReadAtPreparation)
{
    testfolders::ScopedDocumentsFolder documents;
    {
        auto p = std::make_unique<PluginProcessor>();
        ChainProbe probe (*p);
        // Stored as state + 1: dimming transition off, colour-blind artwork on.
        ASSERT_TRUE (p->setDefaultPresetValue (1, ids::fxDim, ids::extraSection));
        ASSERT_TRUE (p->setDefaultPresetValue (2, ids::colourBlind, ids::extraSection));
        p->prepareToPlay (48000.0, 512);
        EXPECT_EQ (probe.fxDim(), 0.0f);
        EXPECT_EQ (colourBlindEnabled.load(), 1.0f);
    }
    colourBlindEnabled.store (0.0f);
}
