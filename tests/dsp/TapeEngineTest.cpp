/*
 * Drives a TapeEngine with generated signals and checks its settings, small-signal gain, silence,
 * timed drift, block and channel handling, and its agreement with a ReferenceTapeEngine. A setting
 * travels in two steps: setParameter stores it, and applyPendingSettings or the next processed
 * block carries it to the saturators, filters and dynamics. Two random sources are in play, the
 * one seeded through setRandomSeed and this thread's generator, from which the drift is drawn.
 * Tests that compare two runs therefore seed both and give both runs the same time, or the outputs
 * could differ for reasons unrelated to the property under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

#include "RandomPercentage.h"
#include "ReferenceTapeEngine.h"
#include "TapeEngine.h"
#include "TapeEngineDefaults.h"
#include "TestSignals.h"

namespace
{
    /** A millisecond counter the test moves by hand. */
    struct TestClock
    {
        juce::uint32 now = 0;
        // The returned function holds a pointer to this object, so the clock must outlive the
        // engine that reads it and must not be moved. The tests declare the clock before the
        // engine for that reason.
        TapeEngine::Clock function()
        {
            return [this] { return now; };
        }
    };

    // Sets the clock and the seed first, then resets, then prepares; the reference comparison
    // below keeps the same order. This thread's generator is not seeded here, so a test that needs
    // repeatable drift has to seed it before its first block.
    std::unique_ptr<TapeEngine> makeEngine (double rate, int blockSize = 512, int channels = 2,
                                            TestClock* clock = nullptr)
    {
        auto engine = std::make_unique<TapeEngine>();
        // Without a test clock time stands still here, so the drift holds still in every test
        // that does not move it on purpose.
        engine->setClock (clock != nullptr ? clock->function() : TapeEngine::Clock ([] { return (juce::uint32) 0; }));
        engine->setRandomSeed (7);
        engine->reset();
        engine->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        return engine;
    }

    /** Loud and changing: bursts of noise over a sine whose level steps, so that the limiter,
        the compressor, its floor and the level crossings all act. */
    juce::AudioBuffer<double> dynamicSignal (double rate, double seconds, int channels = 2)
    {
        const int n = (int) (rate * seconds);
        auto signal = testsignals::sine (220.0, rate, n, channels, 1.0);
        const auto noise = testsignals::noise (n, channels, 1.0, 3);
        const double levels[] { 0.05, 0.5, 1.6, 0.2, 3.0, 0.01 };
        // The added 1 keeps i / step within the six levels when n is no multiple of 6. With n =
        // 11025 a step of 1837 would send sample 11022 to levels[6], past the end; a step of 1838
        // leaves the last sample, 11024, at index 5.
        const int step = n / 6 + 1;

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
            {
                const double level = levels[i / step];
                // Noise is on for 700 samples and off for the next 1400, so each level step holds
                // both steady and bursting stretches when it is long enough.
                const double burst = (i / 700) % 3 == 0 ? noise.getSample (c, i) : 0.0;
                // The sine is weaker in the channels after the first, so a stage that mixed up the
                // channels or used one channel's level for another would change the result.
                signal.setSample (c, i, level * (signal.getSample (c, i) * (c == 0 ? 1.0 : 0.8) + 0.5 * burst));
            }
        return signal;
    }

    constexpr double testRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
}

//==============================================================================
TEST (TapeEngine, DefaultSettingsPutEverySettingBackToTheTable)
{
    TapeEngine engine;
    // Fills the settings with a value far from the defaults, so one that setDefaultSettings missed
    // would still stand out in the comparison.
    for (int i = 0; i < TapeEngine::numSettings; ++i)
        engine.setParameter (i, 1234.5f);
    engine.setDefaultSettings();

    // What an engine holds once given the table (indices it ignores read 0).
    TapeEngine reference;
    for (int i = 0; i < tapeEngineDefaults.size(); ++i)
        reference.setParameter (i, tapeEngineDefaults[i]);

    for (int i = 0; i < TapeEngine::numSettings; ++i)
        EXPECT_EQ (engine.getParameter (i), reference.getParameter (i)) << i;
}

TEST (TapeEngine, PrepareAppliesTheWholeTable)
{
    // Asserted rather than expected, because the loop below indexes the table and must not run on
    // one of another size.
    ASSERT_EQ (tapeEngineDefaults.size(), 65);

    for (double rate : testRates)
    {
        SCOPED_TRACE (rate);
        auto engine = makeEngine (rate);

        // Indexes 29 and 41 store nothing and read 0 whatever the table holds there.
        for (int i = 0; i < TapeEngine::numSettings; ++i)
            EXPECT_EQ (engine->getParameter (i), i == 29 || i == 41 ? 0.0f : tapeEngineDefaults[i]) << "index " << i;

        EXPECT_EQ (engine->getContext().getSampleRate(), rate);
        EXPECT_EQ (engine->getContext().rateDivisor, 1);

        struct SaturatorCase
        {
            const char* name;
            const K_652& saturator;
            int mode;
            float drive;
        };
        // The expected drives follow from a tape drive of 25: the cubic takes 25 x 0.08 / 100 =
        // 0.02 and the fold 25 x 0.1 / 100 = 0.025. The raised harmonics saturators add 0.22 times
        // the harmonics amount, 0.22 x 0.0035 = 0.00077, which gives 0.02077 and 0.02577.
        const SaturatorCase saturators[] {
            { "tape fold", engine->getTapeSaturator (0), 1, 0.025f },
            { "tape cubic", engine->getTapeSaturator (1), 0, 0.02f },
            { "harmonics cubic base", engine->getHarmonicsSaturator (0), 0, 0.02f },
            { "harmonics cubic raised", engine->getHarmonicsSaturator (1), 0, 0.02077f },
            { "harmonics fold base", engine->getHarmonicsSaturator (2), 1, 0.025f },
            { "harmonics fold raised", engine->getHarmonicsSaturator (3), 1, 0.02577f },
            { "dynamic cubic", engine->getDynamicSaturator (0), 0, 0.01f },
            { "dynamic fold", engine->getDynamicSaturator (1), 1, 0.01f },
        };
        for (const auto& s : saturators)
        {
            EXPECT_EQ (s.saturator.getMode(), s.mode) << s.name;
            EXPECT_NEAR (s.saturator.getDrive(), s.drive, 1.0e-7) << s.name;
        }
        EXPECT_EQ (K_652::getDCBlockFrequency(), 3.0f);
        // The gain falls by 2.5 dB per unit of harmonics amount, so the default 0.0035 leaves
        // about 0.99899.
        EXPECT_NEAR (engine->getHarmonicsGain(), std::pow (10.0, -2.5 * 0.0035 / 20.0), 1.0e-7);

        const auto& detector = engine->getDetector();
        EXPECT_EQ (detector.thresholdDb.load(), 0.0);
        EXPECT_NEAR (detector.ratio.load(), 4.11, 1.0e-6);
        EXPECT_NEAR (detector.attackMs.load(), 4.042, 1.0e-6);
        EXPECT_NEAR (detector.releaseMs.load(), 81.0, 1.0e-5);
        EXPECT_EQ (detector.rangeDb.load(), 6.0);
        EXPECT_NEAR (detector.kneeDb.load(), 0.04, 1.0e-8);
        EXPECT_EQ (detector.mode.load(), 0);
        EXPECT_TRUE (detector.randomAttack.load());
        EXPECT_FALSE (detector.randomRelease.load());
        EXPECT_TRUE (detector.envelope.autoRelease);
        EXPECT_FALSE (detector.envelope.autoAttack);
        EXPECT_NEAR (detector.envelope.attackScale.load(), 0.317025, 1.0e-6);
        EXPECT_NEAR (detector.envelope.releaseScale.load(), 1.4139, 1.0e-6);
        EXPECT_NEAR (detector.envelope.getTimeBase(), 388.0, 1.0e-4);
        // The one detector value here that depends on the sample rate: at 48 kHz it is about
        // -0.0508. It would expose an envelope still holding the factor of an earlier rate.
        EXPECT_NEAR (detector.envelope.getExpFactor(), -2.0 * juce::MathConstants<double>::pi * 388.0 / rate, 1.0e-9);
        EXPECT_NEAR (detector.envelope.getReleaseTime(), 81.0, 1.0e-5);
        EXPECT_NEAR (detector.envelope.getAttackTime(), 4.042, 1.0e-6);

        EXPECT_EQ (engine->getLimiter().thresholdDb.load(), 0.0);
        EXPECT_EQ (engine->getLimiter().releaseMs.load(), 10.0);

        struct FilterCase
        {
            const char* name;
            const ModBiquad& filter;
            float frequency, q, gain;
        };
        const FilterCase filters[] {
            { "detection high-pass", engine->getDetectionHighPass(), 80.0f, 0.5f, 1.0f },
            { "shelf 0", engine->getShelf (0), 60.0f, 0.907f, 1.023f },
            { "band-pass 0", engine->getBandPass (0), 60.0f, 0.4f, 1.0f },
            { "shelf 1", engine->getShelf (1), 18230.0f, 0.707f, 1.0f },
            { "shelf 2", engine->getShelf (2), 19.0f, 0.707f, 1.0f },
            { "shelf 3", engine->getShelf (3), 949.0f, 0.707f, 1.033f },
            { "band-pass 3", engine->getBandPass (3), 949.0f, 0.4f, 1.0f },
        };
        // Frequency, Q and gain are kept per channel, so both are read; a setting that reached
        // only the first channel would fail here.
        for (const auto& f : filters)
            for (int channel = 0; channel < 2; ++channel)
            {
                EXPECT_FLOAT_EQ (f.filter.getFrequency (channel), f.frequency) << f.name;
                EXPECT_FLOAT_EQ (f.filter.getQ (channel), f.q) << f.name;
                EXPECT_FLOAT_EQ (f.filter.getGain (channel), f.gain) << f.name;
            }
        EXPECT_EQ (engine->getShelf (0).getType(), ModBiquad::lowShelf);
        EXPECT_EQ (engine->getShelf (3).getType(), ModBiquad::highShelf);
    }
}

TEST (TapeEngine, SettingsDriveTheirStages)
{
    struct Case
    {
        int index;
        float value;
        std::function<void (const TapeEngine&)> check;
    };

    // The cases aim at limits and special values as well as plain conversions. An amount of 40
    // must give exactly 0, where 2.5 dB per unit alone would leave 10^-5. Frequencies of 0 and -3
    // both end at 5 Hz, mode 2 falls back to 0, and a release of 0.2 s arrives as 200 ms.
    const Case cases[] {
        { 35, 40.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getHarmonicsGain(), 0.0f); } },
        { 35, 1.0f, [] (const TapeEngine& e) {
             EXPECT_NEAR (e.getHarmonicsGain(), 0.7498942, 1.0e-6);
             EXPECT_NEAR (e.getHarmonicsSaturator (1).getDrive(), 0.02 + 0.22, 1.0e-6);
             EXPECT_NEAR (e.getHarmonicsSaturator (3).getDrive(), 0.025 + 0.22, 1.0e-6);
             EXPECT_NEAR (e.getHarmonicsSaturator (0).getDrive(), 0.02, 1.0e-7);
         } },
        { 51, 50.0f, [] (const TapeEngine& e) {
             // A drive of 50 is twice the default 25, so the fold and cubic drives double to 0.05
             // and 0.04. The harmonics saturators build on the same base and must move too, while
             // their extra 0.00077 stays as it was.
             EXPECT_NEAR (e.getTapeSaturator (0).getDrive(), 0.05, 1.0e-7);
             EXPECT_NEAR (e.getTapeSaturator (1).getDrive(), 0.04, 1.0e-7);
             // Re-derived from the stored harmonics amount.
             EXPECT_NEAR (e.getHarmonicsSaturator (0).getDrive(), 0.04, 1.0e-7);
             EXPECT_NEAR (e.getHarmonicsSaturator (1).getDrive(), 0.04 + 0.22 * 0.0035, 1.0e-7);
             EXPECT_NEAR (e.getHarmonicsSaturator (2).getDrive(), 0.05, 1.0e-7);
             EXPECT_NEAR (e.getHarmonicsSaturator (3).getDrive(), 0.05 + 0.22 * 0.0035, 1.0e-7);
         } },
        { 0, 0.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getDetectionHighPass().getFrequency (0), 5.0f); } },
        { 16, -3.0f, [] (const TapeEngine& e) {
             EXPECT_EQ (e.getBandPass (0).getFrequency (1), 5.0f);
             EXPECT_EQ (e.getShelf (0).getFrequency (0), 5.0f);
         } },
        { 27, 0.5f, [] (const TapeEngine& e) { EXPECT_FLOAT_EQ (e.getShelf (3).getGain (0), 1.5f); } },
        { 36, 200.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getDetector().envelope.getTimeBase(), 1000.0f); } },
        { 38, 1.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getDetector().mode.load(), DynamicsDetector::expanderMode); } },
        { 38, 2.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getDetector().mode.load(), 0); } },
        { 10, 0.2f, [] (const TapeEngine& e) {
             EXPECT_NEAR (e.getDetector().releaseMs.load(), 200.0, 1.0e-4);
             EXPECT_NEAR (e.getDetector().envelope.getReleaseTime(), 200.0, 1.0e-4);
         } },
        { 34, -3.0f, [] (const TapeEngine& e) { EXPECT_EQ (e.getLimiter().thresholdDb.load(), -3.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("index " + std::to_string (c.index) + " = " + std::to_string (c.value));
        // A fresh engine for each case, so that one setting's effect cannot carry over into the
        // next check.
        auto engine = makeEngine (48000.0);
        engine->setParameter (c.index, c.value);
        // The stored value reads back as given, before any limit: -3 stays -3 here even though the
        // filters it drives end up at 5 Hz.
        EXPECT_EQ (engine->getParameter (c.index), c.value);
        engine->applyPendingSettings();
        c.check (*engine);
    }
}

TEST (TapeEngine, IndexesThatHoldNothingChangeNothing)
{
    auto engine = makeEngine (44100.0);
    // Takes the drives and the gain along with the settings, because a stray index could disturb a
    // derived value while every stored setting still reads the same.
    const auto snapshot = [&engine] {
        std::vector<double> v;
        for (int i = 0; i < TapeEngine::numSettings; ++i)
            v.push_back (engine->getParameter (i));
        for (int i = 0; i < 4; ++i)
            v.push_back (engine->getHarmonicsSaturator (i).getDrive());
        for (int i = 0; i < 2; ++i)
            v.push_back (engine->getTapeSaturator (i).getDrive());
        v.push_back (engine->getHarmonicsGain());
        return v;
    };

    const auto before = snapshot();
    // Covers the two unused indexes inside the table, its last entry (64), the first index past
    // it, a negative one and one far outside.
    for (int index : { 29, 41, 64, 65, -1, 1000 })
        engine->setParameter (index, 12.5f);
    engine->applyPendingSettings();

    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (engine->getParameter (29), 0.0f);
    EXPECT_EQ (engine->getParameter (64), 0.0f);
}

TEST (TapeEngine, SettingsFromAnotherThreadWaitForTheNextBlock)
{
    auto engine = makeEngine (44100.0);
    engine->setParameter (35, 40.0f);
    // The default gain is about 0.999, so this holds only while the stored 40 has not yet reached
    // the stage. Once it has, the gain is exactly 0, which the check after the block looks for.
    EXPECT_GT (engine->getHarmonicsGain(), 0.99f);

    juce::AudioBuffer<double> block (2, 16);
    block.clear();
    engine->process (block);
    EXPECT_EQ (engine->getHarmonicsGain(), 0.0f);
}

//==============================================================================
TEST (TapeEngine, SmallSignalGainAt1kHz)
{
    // Below every threshold the engine is linear. Input and output gains (-1.9 and +1.9 dB)
    // cancel; what remains is the 60 Hz band added at 0.023, the tape stage's cubic at drive 0.02
    // (slope 0.98 + 0.02 x 1.5^3 x 10^-0.2), the trim of -0.475 dB and the harmonics difference
    // (extra drive 0.22 x 0.0035 on a cubic and a fold).
    const double cubicSlope = std::pow (1.5, 3.0) * std::pow (10.0, -0.2);

    // Slope of the fold at rest (after DC removal): the chain rule through its three sines.
    const double s1 = std::sin (-0.1);
    const double a2 = std::pow (s1, 4.0) + s1 - 0.1;
    const double s2 = std::sin (a2);
    // Each factor is the derivative of one step at its rest point: 4 s1^3 + 1 belongs to s1^4 +
    // s1, and 2 s2 + 1 to s2^2 + s2. The product is about 0.929, so the fold slightly lowers the
    // gain of small signals while the cubic, with a slope of about 2.13, raises it.
    const double foldSlope = std::pow (10.0, 0.2) * std::cos (-0.1) * std::cos (a2) * (4.0 * s1 * s1 * s1 + 1.0) * (2.0 * s2 + 1.0);

    const double extra = 0.22 * 0.0035;
    // Drive blends the shaped signal with the plain one, so a stage's slope is 1 + drive x (slope
    // - 1). The cubic and the fold run in series, which multiplies their slopes.
    const auto pairSlope = [&] (double cubicDrive, double foldDrive) {
        return (1.0 + cubicDrive * (cubicSlope - 1.0)) * (1.0 + foldDrive * (foldSlope - 1.0));
    };
    // The stage adds the raised pair minus the base pair, about 0.0008 of the signal or 0.007 dB.
    // That is more than the 0.005 dB tolerance below, so leaving the stage out would be noticed.
    const double harmonics = std::pow (10.0, -2.5 * 0.0035 / 20.0) * (pairSlope (0.02 + extra, 0.025 + extra) - pairSlope (0.02, 0.025));

    for (double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        // The 60 Hz band-pass (Q 0.4) at 1 kHz, in its bilinear form.
        const double w = std::tan (juce::MathConstants<double>::pi * 1000.0 / rate) / std::tan (juce::MathConstants<double>::pi * 60.0 / rate);
        const std::complex<double> band = std::complex<double> (0.0, w / 0.4) / std::complex<double> (1.0 - w * w, w / 0.4);
        const double bandGain = std::abs (1.0 + 0.023 * band);

        const double tapeSlope = 0.98 + 0.02 * cubicSlope;
        const double trim = std::pow (10.0, -0.475 / 20.0) * std::pow (10.0, 1.90735e-6 / 20.0);
        const double expectedDb = testsignals::toDb (bandGain * tapeSlope * trim * (1.0 + harmonics));

        auto engine = makeEngine (rate);
        const double measured = testsignals::gainDbAt (
            1000.0, rate, [&] (auto& b) { engine->process (b); }, 1.0, 512, 2, 0.03);
        EXPECT_NEAR (measured, expectedDb, 0.005);
        // Pins the calculated figure itself, so a slip in the formulas above cannot go unseen just
        // because it happens to agree with the measurement. The tape stage gives about +0.19 dB
        // and the trim -0.475 dB, with small additions from the band and the harmonics.
        EXPECT_NEAR (expectedDb, -0.27, 0.02);
    }
}

TEST (TapeEngine, HarmonicsAddExactlyZeroWithoutExtraDrive)
{
    // An amount of 0 gives both saturator pairs the same drive; 40 or more silences the stage.
    // Either way the output must equal the output with the stage left out, bit for bit.
    const auto run = [] (float amount, bool harmonicsOn) {
        // Restarts the drift draws for each run. Without this the second run would continue the
        // sequence where the first stopped, and its drift would break the bit-for-bit comparison.
        getThreadRandom().setSeed (99);
        auto engine = makeEngine (44100.0);
        engine->setParameter (TapeEngine::harmonicsAmount, amount);
        engine->setParameter (TapeEngine::harmonicsPlacement, harmonicsOn ? 1.0f : 0.0f);
        auto signal = dynamicSignal (44100.0, 0.5);
        testsignals::processInBlocks (signal, 512, [&] (auto& b) { engine->process (b); });
        return signal;
    };

    for (float amount : { 0.0f, 40.0f, 100.0f })
    {
        SCOPED_TRACE (amount);
        EXPECT_EQ (testsignals::maxDifference (run (amount, true), run (amount, false)), 0.0);
    }

    // A real amount does add something, so the comparison above can fail.
    EXPECT_GT (testsignals::maxDifference (run (1.0f, true), run (1.0f, false)), 1.0e-3);
}

TEST (TapeEngine, SilenceInGivesSilenceOut)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto engine = makeEngine (rate);
        auto silence = testsignals::constant ((int) (2.0 * rate), 2, 0.0);
        testsignals::processInBlocks (silence, 512, [&] (auto& b) { engine->process (b); });

        // The fold stages' DC trackers start a hair away from their rest value and settle.
        const int tail = (int) (0.5 * rate);
        for (int c = 0; c < 2; ++c)
        {
            // The whole output, start included, must stay below 10^-6; only the last half second,
            // after 1.5 s of settling, is held to the much tighter 10^-12.
            EXPECT_LT (testsignals::peak (silence, c), 1.0e-6);
            EXPECT_LT (testsignals::peak (silence, c, silence.getNumSamples() - tail), 1.0e-12);
        }
    }
}

//==============================================================================
TEST (TapeEngine, DriftFollowsTheClock)
{
    TestClock clock;
    auto engine = makeEngine (44100.0, 64, 2, &clock);
    juce::AudioBuffer<double> block (2, 64);

    // The next two drift values of this thread's generator, without drawing them.
    const auto peekDrift = [] {
        // A copy, not a reference: drawing from it leaves the real generator where it was, so the
        // engine then draws these same two numbers. This relies on the engine running on this
        // thread and on the order, drift first and filter drift second. nextInt (200) gives 0 to
        // 199, so the values run from -0.01 to 0.0099; a draw of 150 gives 0.005.
        auto copy = getThreadRandom();
        const float d = ((float) copy.nextInt (200) - 100.0f) / 100.0f / 100.0f;
        const float g = ((float) copy.nextInt (200) - 100.0f) / 100.0f / 100.0f;
        return std::make_pair (d, g);
    };

    // These variables model what the engine should have applied and when. The start value of -1
    // lies outside the range of the draws, so it cannot be mistaken for a drawn value.
    float appliedDrift = -1.0f, appliedFilterDrift = -1.0f;
    juce::uint32 driftTime = 0, filterDriftTime = 0;
    bool first = true;

    const auto runBlockAt = [&] (juce::uint32 now) {
        clock.now = now;
        const auto [d, g] = peekDrift();

        // The interval depends on the value just drawn: (20 x -0.01 + 1) x 1500 = 1200 ms at one
        // end and 1797 ms at the other. Subtracting as unsigned integers before converting to
        // float keeps the elapsed time right across the wrap: from 0xFFFFFF00 to 0x100 is 512 ms.
        // A draw equal to the applied value is not due, so it does not restart the timer.
        const bool driftDue = first || (d != appliedDrift && (float) (juce::uint32) (now - driftTime) >= (20.0f * d + 1.0f) * 1500.0f);
        // Here the draw hardly matters: the interval lies between 29.955 and 30.045 ms, which on a
        // whole-millisecond clock means 30 or 31.
        const bool filterDue = first || (g != appliedFilterDrift && (float) (juce::uint32) (now - filterDriftTime) >= (0.15f * g + 1.0f) * 30.0f);
        const float tapeDriveBefore = engine->getTapeSaturator (1).getDrive();

        block.clear();
        engine->process (block);

        EXPECT_EQ (engine->getCurrentDrift(), d);
        EXPECT_EQ (engine->getCurrentFilterDrift(), g);

        if (driftDue)
        {
            appliedDrift = d;
            driftTime = now;
            // The mix of float and double steps matters, because the drive is compared for exact
            // equality and another order of rounding could change the last bit. A drift of -0.01
            // gives e = 0.9985 and a drive of about 0.01997 instead of 0.02.
            const float e = 1.0f + (float) (0.15 * (double) d);
            EXPECT_EQ (engine->getTapeSaturator (1).getDrive(), (float) ((double) (e * 25.0f) * 0.08 / 100.0));
        }
        else
        {
            EXPECT_EQ (engine->getTapeSaturator (1).getDrive(), tapeDriveBefore);
        }

        if (filterDue)
        {
            appliedFilterDrift = g;
            filterDriftTime = now;
        }

        EXPECT_EQ (engine->getAppliedDrift(), appliedDrift);
        EXPECT_EQ (engine->getAppliedFilterDrift(), appliedFilterDrift);
        first = false;
        return std::make_pair (driftDue, filterDue);
    };

    // The first block applies both, even with the clock at 0.
    EXPECT_EQ (runBlockAt (0), std::make_pair (true, true));
    // Filter drift moves the first channel's shelf and leaves the second at 60 Hz. At the largest
    // positive draw the first channel sits at about 60.09 Hz.
    EXPECT_NEAR (engine->getShelf (0).getDesign (0).frequency, 60.0 * (1.0 + 0.15 * appliedFilterDrift), 1.0e-3);
    EXPECT_NEAR (engine->getShelf (0).getDesign (1).frequency, 60.0, 1.0e-9);

    // Within 1.2 s no drive drift; within 29 ms no filter drift.
    EXPECT_FALSE (runBlockAt (29).second);
    EXPECT_FALSE (runBlockAt (1199).first);

    // Whatever the drawn values, a full period later both are taken (or already equal).
    runBlockAt (1199 + 1797);
    EXPECT_EQ (engine->getAppliedDrift(), engine->getCurrentDrift());
    EXPECT_EQ (engine->getAppliedFilterDrift(), engine->getCurrentFilterDrift());

    // Step through the timing in small steps, across the counter's wrap and at a counter whose
    // value single-precision arithmetic could no longer tell apart by 30 ms.
    for (juce::uint32 base : { 5000u, 0xFFFFF000u, 0x80000000u })
        for (juce::uint32 t = 0; t < 8000; t += 23)
            runBlockAt (base + t);

    // Steps of 31 ms exceed the longest filter interval, so each of the 97 blocks should update
    // unless it draws the value already applied. The bound of 80 leaves room for such repeats.
    int filterUpdates = 0;
    for (juce::uint32 t = 0; t < 3000; t += 31)
        filterUpdates += runBlockAt (0xFFFFFF00u + t).second ? 1 : 0;
    EXPECT_GT (filterUpdates, 80);
}

//==============================================================================
TEST (TapeEngine, OutputStaysFiniteAcrossRatesAndBlockSizes)
{
    for (double rate : testRates)
        for (int blockSize : { 1, 3, 64, 512, 4096, 8192 })
            for (int prepared : { blockSize, 512 })
            {
                SCOPED_TRACE (std::to_string (rate) + " Hz, blocks of " + std::to_string (blockSize)
                              + ", prepared for " + std::to_string (prepared));
                auto engine = makeEngine (rate, prepared);
                auto signal = dynamicSignal (rate, blockSize == 1 ? 0.05 : 0.25);
                // One huge spike per channel, of opposite sign and one sample apart, tests that a
                // single extreme input neither overflows a stage nor gets past the limit on the
                // output checked below.
                signal.setSample (0, 10, 1.0e6);
                signal.setSample (1, 11, -1.0e6);

                testsignals::processInBlocks (signal, blockSize, [&] (auto& b) { engine->process (b); });

                ASSERT_TRUE (testsignals::allFinite (signal));
                EXPECT_LT (testsignals::peak (signal, 0), 5.0);
                EXPECT_LT (testsignals::peak (signal, 1), 5.0);
            }
}

TEST (TapeEngine, ChannelsBeyondThePreparedCountAreLeftAlone)
{
    const double rate = 48000.0;
    auto stereo = makeEngine (rate);

    auto wide = dynamicSignal (rate, 0.2, 3);
    const auto original = wide;
    testsignals::processInBlocks (wide, 256, [&] (auto& b) { stereo->process (b); });
    EXPECT_TRUE (testsignals::allFinite (wide));
    for (int i = 0; i < wide.getNumSamples(); ++i)
        ASSERT_EQ (wide.getSample (2, i), original.getSample (2, i));
    // The third channel was just shown to be unchanged, so this difference can only come from the
    // first two.
    EXPECT_GT (testsignals::maxDifference (wide, original), 0.01);

    // Fewer channels than prepared, and a mono engine, process what they have.
    auto monoEngine = makeEngine (rate, 512, 1);
    for (auto* engine : { stereo.get(), monoEngine.get() })
    {
        auto mono = dynamicSignal (rate, 0.2, 1);
        testsignals::processInBlocks (mono, 256, [&] (auto& b) { engine->process (b); });
        EXPECT_TRUE (testsignals::allFinite (mono));
        EXPECT_GT (testsignals::rms (mono, 0), 0.01);
    }
}

TEST (TapeEngine, AnEmptyBlockChangesNothing)
{
    const auto run = [] (bool withEmptyBlocks) {
        getThreadRandom().setSeed (5);
        TestClock clock;
        auto engine = makeEngine (44100.0, 512, 2, &clock);
        auto signal = dynamicSignal (44100.0, 0.3);
        // Two channels but no samples, so the engine is called with a valid channel count and
        // nothing to process.
        juce::AudioBuffer<double> empty (2, 0);

        int block = 0;
        testsignals::processInBlocks (signal, 512, [&] (auto& b) {
            clock.now = (juce::uint32) (block++ * 12);
            if (withEmptyBlocks)
            {
                // The empty block comes after the clock has moved and before the real block. If it
                // drew drift values or took the elapsed time for itself, the real block would see
                // other values than in the run without it.
                engine->process (empty);
                if (block == 1)
                {
                    // Still the value from before the first draw, which lies outside the range of
                    // drawn drifts; block is already 1 here because the clock line above has
                    // counted it.
                    EXPECT_EQ (engine->getCurrentDrift(), -1.0f);
                }
            }
            engine->process (b);
        });
        return signal;
    };

    EXPECT_EQ (testsignals::maxDifference (run (true), run (false)), 0.0);
}

//==============================================================================
TEST (TapeEngine, MatchesTheStraightforwardReference)
{
    struct Case
    {
        double rate;
        int blockSize;
    };

    for (const auto& c : { Case { 44100.0, 512 }, Case { 96000.0, 37 }, Case { 48000.0, 1 } })
    {
        SCOPED_TRACE (std::to_string (c.rate) + " Hz, blocks of " + std::to_string (c.blockSize));
        const double seconds = c.blockSize == 1 ? 0.5 : 3.0;
        const auto input = dynamicSignal (c.rate, seconds);

        // Both run the same random streams and clock; the harmonics amount moves mid-run as the
        // level morph moves it.
        const auto run = [&] (auto& engine, TestClock& clock) {
            getThreadRandom().setSeed (17);
            engine.setRandomSeed (23);
            engine.reset();
            engine.prepare ({ c.rate, (juce::uint32) c.blockSize, 2 });
            auto signal = input;
            int block = 0;
            testsignals::processInBlocks (signal, c.blockSize, [&] (auto& b) {
                // Time follows the samples already processed and is set before the count goes up,
                // so the first block sees 0. At 44.1 kHz with blocks of 512, 97 blocks later it
                // reads 1126 ms.
                clock.now = (juce::uint32) (1000.0 * block * c.blockSize / c.rate);
                // Every 97th block changes the amount: 97 % 5 = 2 gives 0.007, 194 % 5 = 4 gives
                // 0.014, and longer runs also reach 0, where the stage adds nothing.
                if (++block % 97 == 0)
                    engine.setParameter (TapeEngine::harmonicsAmount, 0.0035f * (float) (block % 5));
                engine.process (b);
            });
            return signal;
        };

        TestClock engineClock, referenceClock;
        TapeEngine engine;
        engine.setClock (engineClock.function());
        ReferenceTapeEngine reference (referenceClock.function());

        const auto optimised = run (engine, engineClock);
        const auto expected = run (reference, referenceClock);

        ASSERT_TRUE (testsignals::allFinite (optimised));
        // Two silent outputs would agree perfectly, so the signal must be shown to be there before
        // the comparison means anything.
        EXPECT_GT (testsignals::rms (optimised, 0), 0.05);
        const double difference = testsignals::maxDifference (optimised, expected);
        EXPECT_LE (difference, 1.0e-6);
        std::cout << "  largest difference from the reference: " << difference << '\n';
    }
}

TEST (TapeEngine, DriftCountsTheAudioProcessed)
{
    // The default clock reads the audio processed (samples / rate, in ms): an engine left with it
    // drifts exactly as one whose test clock is moved by the audio, however fast either runs.
    const double rate = 44100.0;
    // At this rate 441 samples last exactly 10 ms, so the test clock's whole milliseconds lose
    // nothing to truncation.
    const int blockSize = 441;
    const auto input = dynamicSignal (rate, 4.0);

    auto render = [&] (TestClock* clock) {
        // Built directly rather than with makeEngine, which would replace the default clock with
        // one that stands still when no test clock is given.
        TapeEngine engine;
        if (clock != nullptr)
            engine.setClock (clock->function());
        getThreadRandom().setSeed (5);
        engine.setRandomSeed (9);
        engine.reset();
        engine.prepare ({ rate, (juce::uint32) blockSize, 2 });
        auto signal = input;
        int block = 0;
        std::vector<float> drifts;
        testsignals::processInBlocks (signal, blockSize, [&] (auto& b) {
            if (clock != nullptr)
                clock->now = (juce::uint32) (1000.0 * block * blockSize / rate);
            ++block;
            engine.process (b);
            drifts.push_back (engine.getAppliedDrift());
        });
        return std::make_pair (signal, drifts);
    };

    TestClock audioClock;
    const auto [byAudio, audioDrifts] = render (&audioClock);
    const auto [byDefault, defaultDrifts] = render (nullptr);
    EXPECT_TRUE (testsignals::bitEqual (byDefault, byAudio));
    EXPECT_EQ (defaultDrifts, audioDrifts);
    // Over 4 s the drift moved more than once (its interval is about 1.5 s).
    int changes = 0;
    for (size_t k = 1; k < defaultDrifts.size(); ++k)
        changes += defaultDrifts[k] != defaultDrifts[k - 1] ? 1 : 0;
    // Even the longest interval, 1797 ms, fits twice before the last block starts at 3990 ms. The
    // drift taken by the first block is not counted, since the comparison starts from the second
    // entry.
    EXPECT_GE (changes, 2);
}
