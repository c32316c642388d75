// Envelopes, the crest-factor analyser, the dynamics and band detectors and the bandwidth limiter.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "BWLimiter.h"
#include "BandDetector.h"
#include "CrestFactorAnalyser.h"
#include "Decibels.h"
#include "DynamicsDetector.h"
#include "EnvelopeFollower.h"
#include "TestSignals.h"

using namespace testsignals;

namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;
    /** Below the shortest time the envelope is instant: the level is the input's. */
    constexpr double instantMs = 0.0001;

    /** A detector whose envelope follows its input at once, so its static curve can be read. */
    std::unique_ptr<DynamicsDetector> instantDetector (double thresholdDb, double ratio, int mode,
                                                       double kneeDb = 0.0, double rangeDb = 100.0)
    {
        auto d = std::make_unique<DynamicsDetector>();
        d->prepare ({ 48000.0, 512, 2 });
        d->thresholdDb = thresholdDb;
        d->ratio = ratio;
        d->mode = mode;
        d->kneeDb = kneeDb;
        d->rangeDb = rangeDb;
        d->attackMs = instantMs;
        d->releaseMs = instantMs;
        d->update();
        return d;
    }

    /** Gain in dB processSample applies for a steady detector level in dB. */
    double staticGainDb (DynamicsDetector& d, double levelDb, bool* floorHit = nullptr)
    {
        bool hit = false;
        const double out = d.processSample (0, fromDb (levelDb), 1.0, hit);
        if (floorHit != nullptr)
            *floorHit = hit;
        return toDb (out);
    }

    void makeInstant (BandDetector& b, double thresholdDb, double ratio, int mode, double kneeDb)
    {
        b.follower.prepare ({ 48000.0, 512, 1 });
        b.thresholdDb = thresholdDb;
        b.ratio = ratio;
        b.mode = mode;
        b.kneeDb = kneeDb;
        b.attackMs = instantMs;
        b.releaseMs = instantMs;
        b.update();
    }
}

TEST (Decibels, EstimateStaysWithinItsMarginAndItsFloatLevelIsTheLibrarys)
{
    // Callers trust the estimate wherever it and its margin decide a rounding or a comparison, so
    // it must sit well inside the margin everywhere: near 1 (tiny levels in dB), at the ends of
    // the reduced mantissa (sqrt (1/2), sqrt (2)), across the detectors' range and far beyond.
    struct Range
    {
        double lowDb, highDb;
    };
    const Range ranges[] = { { -1.0e-9, 1.0e-9 }, { -0.01, 0.01 }, { -3.02, -3.0 }, { 3.0, 3.02 }, { -120.0, 20.0 }, { -6000.0, -3000.0 }, { 3000.0, 6000.0 } };
    juce::Random random (11);
    for (const auto& r : ranges)
        for (int i = 0; i < 20000; ++i)
        {
            const double x = std::pow (10.0, (r.lowDb + (r.highDb - r.lowDb) * random.nextDouble()) / 20.0);
            const double estimate = decibels::estimateDb (x);
            const double library = 20.0 * std::log10 (x);
            ASSERT_LT (std::abs (estimate - library), 0.05 * decibels::estimateMargin (estimate)) << x;
        }

    for (double x : { 0.0, -0.0, -1.0, 1.0e-310, std::numeric_limits<double>::infinity(),
                      std::numeric_limits<double>::quiet_NaN() })
        EXPECT_TRUE (std::isnan (decibels::estimateDb (x))) << x;

    // The float level the detectors take from it is the library's, bit for bit, also where
    // floats are densest (near 0 dB) and around the floor; no level at all is the floor.
    for (int i = 0; i < 300000; ++i)
    {
        const double db = i % 3 == 0 ? 0.02 * (random.nextDouble() - 0.5) : -101.0 + 110.0 * random.nextDouble();
        const double x = std::pow (10.0, db / 20.0);
        ASSERT_EQ (decibels::levelDbAsFloat (x), (float) juce::jmax (20.0 * std::log10 (x), -100.0)) << x;
    }
    for (double x : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_EQ (decibels::levelDbAsFloat (x), -100.0f) << x;

    // The plain forms floor alike in both precisions: no gain, a NaN and -120 dB are all -100 dB.
    for (double x : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), 1.0e-6, 1.0e-5 })
    {
        EXPECT_EQ (decibels::dbOfGain (x), -100.0) << x;
        EXPECT_EQ (decibels::dbOfGain ((float) x), -100.0f) << x;
    }
    EXPECT_EQ (decibels::dbOfGain (0.5f), 20.0f * std::log10 (0.5f));
    EXPECT_EQ (decibels::dbOfGain (2.0), 20.0 * std::log10 (2.0));
}

TEST (EnvelopeFollower, ReachesItsLevelsAtTheTimesGivenAtEveryRate)
{
    // A time t (timeBase 1000) moves the envelope by 1 - 1/e in t / 2 pi ms: after a step from 0
    // to 1 with a 10 ms attack the peak envelope is at 63 % after 1.59 ms and settled after five
    // times that; falling back with a 100 ms release it is at 37 % after 15.9 ms. The RMS envelope
    // is the square root of the same course on the squared input.
    struct Case
    {
        double rate;
        int levelType;
    };
    for (const Case c : { Case { 44100.0, EnvelopeFollower::peakLevel }, Case { 96000.0, EnvelopeFollower::peakLevel },
                          Case { 48000.0, EnvelopeFollower::rmsLevel } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, level type " << c.levelType);
        const auto shape = [&] (double fraction) { return c.levelType == EnvelopeFollower::rmsLevel ? std::sqrt (fraction) : fraction; };
        EnvelopeFollower f;
        f.setLevelType (c.levelType);
        f.prepare ({ c.rate, 512, 1 });
        f.setAttackTime (10.0);
        f.setReleaseTime (100.0);

        const auto samplesIn = [&] (double ms) { return (int) std::lround (c.rate * ms / 1000.0); };
        const auto feed = [&] (double x, int n) { double v = 0.0; for (int i = 0; i < n; ++i) v = f.processSample (x); return v; };

        const double attackTau = 10.0 / twoPi, releaseTau = 100.0 / twoPi;
        EXPECT_NEAR (feed (1.0, samplesIn (attackTau)), shape (1.0 - std::exp (-1.0)), 0.01);
        EXPECT_GT (feed (1.0, samplesIn (4.0 * attackTau)), shape (0.99));
        EXPECT_NEAR (feed (0.0, samplesIn (releaseTau)), shape (std::exp (-1.0)), 0.01);
    }

    // Below the shortest time the envelope is the input's level at once.
    EnvelopeFollower instant;
    instant.setLevelType (EnvelopeFollower::peakLevel);
    instant.prepare ({ 48000.0, 512, 1 });
    instant.setAttackTime (0.0009);
    EXPECT_EQ (instant.processSample (-0.5), 0.5);
}

TEST (EnvelopeFollower, CoefficientsFollowEveryChangeOfTimeOrRate)
{
    // Each coefficient must always be the one its time gives at the current rate and time base,
    // whatever was set before: the same time again, a new rate, the other zero, not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EnvelopeFollower f;
    const auto expectCoefficientsOfTheirTimes = [&f] (const char* step) {
        SCOPED_TRACE (step);
        EXPECT_EQ (f.getAttackCoefficient(), EnvelopeTimes::coefficientFor (f.getExpFactor(), f.getAttackTime()));
        EXPECT_EQ (f.getReleaseCoefficient(), EnvelopeTimes::coefficientFor (f.getExpFactor(), f.getReleaseTime()));
    };

    const std::pair<const char*, std::function<void()>> steps[] = {
        { "attack before preparation", [&] { f.setAttackTime (1.0); } },
        { "release before preparation", [&] { f.setReleaseTime (100.0); } },
        { "preparation", [&] { f.prepare ({ 44100.0, 512, 1 }); } },
        { "new attack", [&] { f.setAttackTime (10.0); } },
        { "same attack", [&] { f.setAttackTime (10.0); } },
        { "new rate", [&] { f.setSampleRate (96000.0); } },
        { "same attack at the new rate", [&] { f.setAttackTime (10.0); } },
        { "new time base", [&] { f.setTimeBase (100.0f); } },
        { "same release at the new time base", [&] { f.setReleaseTime (100.0); } },
        { "instant attack", [&] { f.setAttackTime (0.0); } },
        { "negative zero", [&] { f.setAttackTime (-0.0); } },
        { "attack not a number", [&] { f.setAttackTime (nan); } },
        { "attack back", [&] { f.setAttackTime (10.0); } },
        { "release not a number", [&] { f.setReleaseTime (nan); } },
        { "release back", [&] { f.setReleaseTime (100.0); } },
    };
    for (const auto& [name, apply] : steps)
    {
        apply();
        expectCoefficientsOfTheirTimes (name);
    }
}

TEST (EnvelopeFollower, CoefficientsFollowEveryTimeAndRate)
{
    // Setting the time in use again keeps its coefficient; anything else makes it anew, so the
    // coefficients always equal coefficientFor (expFactor, time), from construction on.
    EnvelopeFollower e;
    const auto expectBoth = [&] (const char* step) {
        EXPECT_EQ (e.getAttackCoefficient(), EnvelopeTimes::coefficientFor (e.getExpFactor(), e.getAttackTime())) << step;
        EXPECT_EQ (e.getReleaseCoefficient(), EnvelopeTimes::coefficientFor (e.getExpFactor(), e.getReleaseTime())) << step;
    };
    e.setAttackTime (e.getAttackTime());
    e.setReleaseTime (e.getReleaseTime());
    expectBoth ("construction times set again");
    e.setSampleRate (48000.0);
    e.setAttackTime (3.0);
    e.setReleaseTime (250.0);
    expectBoth ("new times");
    e.setAttackTime (3.0);
    e.setReleaseTime (250.0);
    expectBoth ("the same times again");
    e.setSampleRate (96000.0);
    e.setAttackTime (3.0);
    expectBoth ("a new rate");
    e.setTimeBase (100.0f);
    e.setReleaseTime (250.0);
    expectBoth ("a new time base");
    e.setAttackTime (0.0);
    e.setAttackTime (-0.0);
    EXPECT_TRUE (std::signbit (e.getAttackTime()));
    expectBoth ("an instant attack");
}

TEST (DynamicsDetector, EnvelopeRunsTenTimesSlowerThanItsTimes)
{
    // timeBase 100: an attack of 2 ms moves the envelope by 63 % in 10 x 2 / 2 pi = 3.18 ms.
    const double rate = 44100.0;
    DynamicsDetector d;
    d.prepare ({ rate, 512, 2 });
    d.attackMs = 2.0;
    d.update();
    juce::AudioBuffer<double> b (2, 1);
    b.clear();
    juce::dsp::AudioBlock<double> block (b);
    d.process (juce::dsp::ProcessContextReplacing<double> (block)); // takes the new settings

    double v = 0.0;
    for (int i = 0, n = (int) std::lround (rate * 0.010 * 2.0 / twoPi); i < n; ++i)
        v = d.envelope.processSample (1, 1.0);
    EXPECT_NEAR (v, 1.0 - std::exp (-1.0), 0.01);
    EXPECT_EQ (d.envelope.getNumChannels(), 2);
}

TEST (DynamicsDetector, HardKneeCompressorStaticCurve)
{
    struct Case
    {
        double thresholdDb, ratio, levelDb, expectedDb;
    };
    const Case cases[] = {
        { -10.0, 4.0, 0.0, -7.5 },
        { -10.0, 4.0, -12.0, 0.0 },
        { -20.0, 2.0, -6.0, -7.0 },
        { -6.0, 1000.0, 0.0, -5.994 },
        { 0.0, 1.0, 6.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        DynamicsDetector d;
        d.prepare ({ 48000.0, 4096, 1 });
        d.thresholdDb = c.thresholdDb;
        d.ratio = c.ratio;
        d.update();

        auto b = constant (48000, 1, fromDb (c.levelDb));
        processInBlocks (b, 4096, [&] (auto& buffer) {
            juce::dsp::AudioBlock<double> block (buffer);
            d.process (juce::dsp::ProcessContextReplacing<double> (block));
        });
        EXPECT_NEAR (toDb (b.getSample (0, 47999)) - c.levelDb, c.expectedDb, 1e-3) << c.thresholdDb << " " << c.ratio << " " << c.levelDb;
        EXPECT_NEAR (toDb (d.lastGain), c.expectedDb, 1e-3);
    }
}

TEST (DynamicsDetector, FullGainComputerCurvesAndKneeContinuity)
{
    // Compressor: hard knee, then a knee that blends linearly in dB between its edges.
    auto hard = instantDetector (-20.0, 4.0, 0);
    EXPECT_NEAR (staticGainDb (*hard, -10.0), -7.5, 1e-4);
    EXPECT_NEAR (staticGainDb (*hard, -30.0), 0.0, 1e-6);

    auto soft = instantDetector (-20.0, 4.0, 0, 10.0);
    EXPECT_NEAR (staticGainDb (*soft, -20.0), -0.75 * 2.5, 1e-3); // half the edge's reduction
    EXPECT_NEAR (staticGainDb (*soft, -15.001), -3.75, 2e-3);     // meets the hard line at +5 dB
    EXPECT_NEAR (staticGainDb (*soft, -14.999), -3.75, 2e-3);
    EXPECT_NEAR (staticGainDb (*soft, -24.999), 0.0, 2e-3);
    double previous = 0.0;
    for (double level = -40.0; level <= 0.0; level += 0.05)
    {
        const double g = staticGainDb (*soft, level);
        EXPECT_LE (g, previous + 1e-6) << level; // reduction never shrinks as the level rises
        EXPECT_GT (g, previous - 0.05) << level; // and never jumps
        previous = g;
    }

    // Downward expander: below the threshold the gain falls by (1 - 1/ratio) per dB.
    auto expander = instantDetector (-20.0, 2.0, DynamicsDetector::expanderMode);
    EXPECT_NEAR (staticGainDb (*expander, -30.0), -5.0, 1e-4);
    EXPECT_NEAR (staticGainDb (*expander, -10.0), 0.0, 1e-6);
}

TEST (DynamicsDetector, RangeFloorLimitsTheReduction)
{
    auto d = instantDetector (-40.0, 20.0, 0, 0.0, 12.0);
    bool floorHit = false;
    EXPECT_NEAR (staticGainDb (*d, -38.0, &floorHit), -1.9, 1e-3);
    EXPECT_FALSE (floorHit);
    EXPECT_NEAR (staticGainDb (*d, 0.0, &floorHit), -12.0, 1e-4);
    EXPECT_TRUE (floorHit);
    EXPECT_NEAR (toDb (d->lastGain), -12.0, 1e-4);

    auto deep = instantDetector (-20.0, 2.0, DynamicsDetector::expanderMode, 0.0, 6.0);
    EXPECT_NEAR (staticGainDb (*deep, -90.0, &floorHit), -6.0, 1e-4);
    EXPECT_TRUE (floorHit);
    EXPECT_NEAR (staticGainDb (*deep, -200.0, &floorHit), -6.0, 1e-4); // silence: still the floor
}

TEST (DynamicsDetector, WholeDecibelCrossingsRetimeAlternately)
{
    // Short times (0.1 and 0.2 ms, ten times slower in this envelope) so each level settles in
    // a few hundred samples.
    constexpr double attack = 0.01, release = 0.02;
    auto d = instantDetector (0.0, 2.0, 0);
    d->randomRelease = true;
    d->randomAttack = true;
    d->attackMs = attack;
    d->releaseMs = release;
    d->update();

    bool hit;
    d->processSample (0, 0.1, 0.1, hit); // the very first level counts as a rise
    EXPECT_EQ (d->getCrossingState(), 1);
    const double firstRelease = d->envelope.getReleaseTime();
    for (int i = 0; i < 1000; ++i) // a steady signal never re-times
        d->processSample (0, 0.1, 0.1, hit);
    EXPECT_EQ (d->envelope.getReleaseTime(), firstRelease);
    EXPECT_EQ (d->envelope.getAttackTime(), attack);

    // Alternate falls and rises of 3 dB: each fall re-times the attack (by under 1 %), each rise
    // the release (by under 10 %, no gain reduction here).
    int releaseChanges = 0, attackChanges = 0;
    for (int step = 0; step < 40; ++step)
    {
        for (int i = 0; i < 400; ++i)
            d->processSample (0, fromDb (-30.0 + 3.0 * (step % 2)), 0.0, hit);

        const double r = d->envelope.getReleaseTime();
        const double a = d->envelope.getAttackTime();
        EXPECT_EQ (d->getCrossingState(), step % 2) << step;
        EXPECT_GT (r, 0.9 * release);
        EXPECT_LE (r, release);
        EXPECT_GT (a, 0.99 * attack);
        EXPECT_LE (a, attack);
        releaseChanges += r != release;
        attackChanges += a != attack;
    }
    EXPECT_GT (releaseChanges, 10);
    EXPECT_GT (attackChanges, 10);

    // Below -60 dB nothing counts as a crossing.
    auto quiet = instantDetector (0.0, 2.0, 0);
    quiet->randomRelease = true;
    quiet->update();
    for (int step = 0; step < 10; ++step)
        quiet->processSample (0, fromDb (-80.0 + 5.0 * (step % 2)), 0.0, hit);
    EXPECT_EQ (quiet->getCrossingState(), 0);
    EXPECT_EQ (quiet->envelope.getReleaseTime(), instantMs);
}

TEST (DynamicsDetector, AnUnchangedUpdatePutsReTimedEnvelopeTimesBack)
{
    // The crossings re-time the envelope; an update, even of the same settings, sets its times
    // back to the settings.
    auto d = instantDetector (0.0, 2.0, 0);
    d->randomRelease = true;
    d->randomAttack = true;
    d->attackMs = 0.01;
    d->releaseMs = 0.02;
    d->update();

    bool hit;
    for (int step = 0; step < 20; ++step)
        for (int i = 0; i < 400; ++i)
            d->processSample (0, fromDb (-30.0 + 3.0 * (step % 2)), 0.0, hit);
    ASSERT_NE (d->envelope.getReleaseTime(), 0.02);
    ASSERT_NE (d->envelope.getAttackTime(), 0.01);

    d->update();
    d->applyPendingSettings();
    EXPECT_EQ (d->envelope.getReleaseTime(), 0.02);
    EXPECT_EQ (d->envelope.getAttackTime(), 0.01);
    EXPECT_EQ (d->envelope.getReleaseCoefficient(), EnvelopeTimes::coefficientFor (d->envelope.getExpFactor(), 0.02));
    EXPECT_EQ (d->envelope.getAttackCoefficient(), EnvelopeTimes::coefficientFor (d->envelope.getExpFactor(), 0.01));
}

TEST (DynamicsDetector, DecisionsAtTheEdgesAreTheLogarithms)
{
    // The detector decides the whole-dB crossings and the knee from an estimate of the level and
    // spans of envelope values; right at the edges (a few units in the last place around every
    // half dB, each knee edge and the floor) it must decide as the plain logarithm does. An
    // instant envelope follows |x| exactly, so each sample is one level to decide.
    struct Case
    {
        double thresholdDb, kneeDb;
    };
    const Case cases[] = { { -20.25, 0.5 }, { -30.1, 0.2 }, { 0.0, 0.04 }, { -40.0, 0.0 } };
    for (const auto& c : cases)
    {
        constexpr double ratio = 4.0;
        auto d = instantDetector (c.thresholdDb, ratio, 0, c.kneeDb, 100.0);
        const double kneeLow = c.thresholdDb - c.kneeDb / 2.0, kneeHigh = c.thresholdDb + c.kneeDb / 2.0;

        std::vector<double> levels;
        for (int k = -204; k <= 24; ++k)
            levels.push_back (std::pow (10.0, k / 40.0));
        for (double edgeDb : { kneeLow, kneeHigh })
            levels.push_back (std::pow (10.0, edgeDb / 20.0));
        juce::Random random (2);
        std::vector<double> inputs;
        for (int pass = 0; pass < 2; ++pass) // up and then down through every edge
            for (size_t i = 0; i < levels.size(); ++i)
            {
                double x = levels[pass == 0 ? i : levels.size() - 1 - i];
                for (int u = 0; u < 4; ++u)
                    x = std::nextafter (x, 0.0);
                for (int u = 0; u < 9; ++u, x = std::nextafter (x, 2.0))
                    inputs.push_back (random.nextBool() ? x : -x);
            }

        int state = 0;
        double lastLevel = -999.0;
        for (double x : inputs)
        {
            const double env = std::abs (x);
            const double envDb = juce::jmax (20.0 * std::log10 (env), -100.0);
            const double level = std::round (envDb);
            if (level > lastLevel && state == 0 && envDb > -60.0)
                state = 1;
            else if (level < lastLevel && state == 1 && envDb > -60.0)
                state = 0;
            lastLevel = level;

            // The compressor's gain, as the gain computer works it out in its knee and beyond.
            const bool inKnee = c.kneeDb > 0.0 && kneeLow < envDb && envDb < kneeHigh;
            const auto power = (float) (1.0 / ratio - 1.0);
            double g;
            if (inKnee)
            {
                const float lo = (float) kneeLow, m = juce::jmin (0.0f, (float) kneeHigh);
                const float kneePower = power * ((float) c.thresholdDb - lo) / (m - lo);
                const double loLinear = fromDb ((double) lo);
                g = env < loLinear ? 1.0 : std::pow (env * (double) (1.0f / (float) loLinear), (double) kneePower);
            }
            else
            {
                const double threshold = std::pow (10.0, c.thresholdDb / 20.0);
                g = env < threshold ? 1.0 : std::pow (env * (1.0 / threshold), (double) power);
            }

            bool hit = false;
            const double out = d->processSample (0, x, 1.0, hit);
            ASSERT_EQ (d->getCrossingState(), state) << c.thresholdDb << " at " << x;
            const auto gf = (float) g;
            const float gainDb = gf == 1.0f ? 0.0f : (float) juce::jmax (20.0 * std::log10 ((double) gf), -100.0);
            ASSERT_EQ (out, gainDb == 0.0f ? 1.0 : fromDb ((double) gainDb)) << c.thresholdDb << " at " << x;
        }
    }
}

TEST (DynamicsDetector, ChannelsBeyondThePreparedCountPassUnchanged)
{
    DynamicsDetector d;
    d.prepare ({ 48000.0, 64, 1 });
    d.thresholdDb = -30.0;
    d.ratio = 10.0;
    d.update();
    bool hit = true;
    EXPECT_EQ (d.processSample (3, 1.0, 0.7, hit), 0.7);
    EXPECT_FALSE (hit);

    auto b = constant (64, 2, 1.0);
    juce::dsp::AudioBlock<double> block (b);
    d.process (juce::dsp::ProcessContextReplacing<double> (block));
    EXPECT_LT (b.getSample (0, 63), 1.0);
    EXPECT_EQ (b.getSample (1, 63), 1.0);
}

TEST (BandDetector, ModesGiveTheirStaticGains)
{
    struct Case
    {
        int mode;
        double levelDb, expectedLastDb, expectedGainDb;
    };
    const Case cases[] = {
        { BandDetector::compression, -10.0, -5.0, -5.0 },
        { BandDetector::compression, -30.0, 0.0, 0.0 },
        { BandDetector::expansion, -30.0, 5.0, -5.0 },
        { BandDetector::expansion, -10.0, 0.0, 0.0 },
        { BandDetector::steepExpansion, -30.0, 25.0, -25.0 },
        { BandDetector::steepExpansion, -19.0, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        BandDetector b;
        makeInstant (b, -20.0, 2.0, c.mode, 0.0);
        const double gain = b.getGain (fromDb (c.levelDb));
        EXPECT_NEAR (b.lastGainDb.load(), c.expectedLastDb, 1e-4) << c.mode << " " << c.levelDb;
        EXPECT_NEAR (toDb (gain), c.expectedGainDb, 1e-4) << c.mode << " " << c.levelDb;
    }
}

TEST (BandDetector, BlockSumInDbMatchesThePerSampleGains)
{
    // The block path works in dB and skips the logarithm below the knee; summed over a block it
    // must give what the per-sample gains give, through every part of the curve and the floor.
    struct Case
    {
        int mode;
        double thresholdDb, ratio, kneeDb;
    };
    const Case cases[] = {
        { BandDetector::compression, -20.0, 4.0, 0.0 },
        { BandDetector::compression, -20.0, 4.0, 12.0 },
        { BandDetector::compression, 0.0, 1.5, 6.0 },
        { BandDetector::compression, -99.5, 2.0, 3.0 },
        { BandDetector::compression, -40.0, 0.5, 2.0 },
        { BandDetector::compression, -30.0, 1.0, 0.0 },
        { BandDetector::expansion, -30.0, 3.0, 6.0 },
        { BandDetector::steepExpansion, -50.0, 2.0, 0.0 },
    };

    // Noise whose level climbs from -120 dB to +10 dB, then silence.
    constexpr int length = 48000;
    std::vector<double> input ((size_t) length + 4800, 0.0);
    juce::Random random (5);
    for (int i = 0; i < length; ++i)
        input[(size_t) i] = fromDb (-120.0 + 130.0 * i / length) * (2.0 * random.nextDouble() - 1.0);

    for (const auto& c : cases)
    {
        BandDetector perSample, block;
        for (auto* b : { &perSample, &block })
        {
            b->follower.prepare ({ 48000.0, 512, 1 });
            b->thresholdDb = c.thresholdDb;
            b->ratio = c.ratio;
            b->mode = c.mode;
            b->kneeDb = c.kneeDb;
            b->attackMs = 5.0;
            b->releaseMs = 50.0;
            b->update();
        }

        constexpr int blockSize = 64;
        for (int start = 0; start + blockSize <= (int) input.size(); start += blockSize)
        {
            double expected = 0.0;
            for (int i = start; i < start + blockSize; ++i)
            {
                const double gain = perSample.getGain (input[(size_t) i]);
                expected += gain == 1.0 ? 0.0 : (gain > 0.0 ? juce::jmax (20.0 * std::log10 (gain), -100.0) : -100.0);
            }
            const double sum = block.sumGainDb (input.data() + start, blockSize);
            ASSERT_NEAR (sum, expected, 1.0e-9 * blockSize) << c.mode << " " << c.thresholdDb << " " << c.kneeDb << " at " << start;
            ASSERT_EQ (block.lastGainDb.load(), perSample.lastGainDb.load()) << c.mode << " at " << start;
        }
    }
}

TEST (BandDetector, SettingsChangedAndBackActAsFreshSettings)
{
    // One detector taken from setting to setting and back sums, block for block, what the
    // per-sample gains of a fresh detector with each setting give (instant times, so no
    // envelope history carries over).
    struct Setting
    {
        int mode;
        double thresholdDb, kneeDb;
    };
    const Setting sequence[] = {
        { BandDetector::compression, -20.0, 12.0 },
        { BandDetector::compression, -40.0, 12.0 },
        { BandDetector::compression, -20.0, 12.0 },
        { BandDetector::compression, -20.0, 30.0 },
        { BandDetector::expansion, -20.0, 12.0 },
        { BandDetector::compression, -20.0, 12.0 },
    };

    // Noise from -60 to 0 dB: through the knees and the lines.
    std::vector<double> input (4096);
    juce::Random random (9);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = fromDb (-60.0 + 60.0 * (double) i / (double) input.size()) * (2.0 * random.nextDouble() - 1.0);

    BandDetector moving;
    for (const auto& s : sequence)
    {
        SCOPED_TRACE (testing::Message() << s.mode << " " << s.thresholdDb << " " << s.kneeDb);
        BandDetector fresh;
        makeInstant (fresh, s.thresholdDb, 2.0, s.mode, s.kneeDb);
        makeInstant (moving, s.thresholdDb, 2.0, s.mode, s.kneeDb);
        double expected = 0.0;
        for (const double x : input)
        {
            const double gain = fresh.getGain (x);
            expected += gain == 1.0 ? 0.0 : (gain > 0.0 ? juce::jmax (20.0 * std::log10 (gain), -100.0) : -100.0);
        }
        EXPECT_NEAR (moving.sumGainDb (input.data(), (int) input.size()), expected, 1.0e-9 * (double) input.size());
    }
}

TEST (BandDetector, CurveSeesTheLibrarysLevelToTheLastBit)
{
    // The detector takes its level in dB from an estimate where that decides the float; the
    // curve must still see exactly the float of the library's logarithm, across the floor, the
    // knee and levels near 0 dB where floats are densest.
    BandDetector b;
    makeInstant (b, -0.5, 3.0, BandDetector::compression, 1.0);
    juce::Random random (9);
    for (int i = 0; i < 200000; ++i)
    {
        const double levelDb = i % 4 == 0 ? -101.0 + 2.0 * random.nextDouble() : -110.0 + 115.0 * random.nextDouble();
        const double x = std::pow (10.0, levelDb / 20.0);
        b.getGain (x);
        // The instant RMS envelope.
        const double env = std::sqrt (x * x);
        const auto envDb = (float) juce::jmax (20.0 * std::log10 (env), -100.0);
        ASSERT_EQ (b.lastGainDb.load(), BandDetector::curveDb (BandDetector::compression, envDb, -0.5f, 3.0f, 1.0f)) << x;
    }
}

TEST (BandDetector, KneeJoinsTheLinesWithoutSteps)
{
    const float threshold = -20.0f, ratio = 3.0f, knee = 8.0f;
    for (int mode : { 0, 1, 2 })
    {
        const float slope = (1.0f / ratio - 1.0f) * (mode == 2 ? 5.0f : 1.0f);
        float previous = BandDetector::curveDb (mode, -60.0f, threshold, ratio, knee);
        for (float level = -60.0f; level <= 0.0f; level += 0.01f)
        {
            const float g = BandDetector::curveDb (mode, level, threshold, ratio, knee);
            ASSERT_NEAR (g, previous, std::abs (slope) * 0.011f + 1e-4f) << mode << " " << level;
            previous = g;
        }

        // At the knee's edges the curve meets the hard-knee lines.
        const float h = knee / 2.0f;
        const float far = mode == 0 ? 0.0f : slope * -h;
        const float near = mode == 0 ? slope * h : 0.0f;
        EXPECT_NEAR (BandDetector::curveDb (mode, threshold - h, threshold, ratio, knee), far, 1e-4f) << mode;
        EXPECT_NEAR (BandDetector::curveDb (mode, threshold + h, threshold, ratio, knee), near, 1e-4f) << mode;
    }

    // Inside the knee of the compressor the curve is a parabola: a quarter of the edge at the threshold.
    EXPECT_NEAR (BandDetector::curveDb (0, -20.0f, -20.0f, 2.0f, 8.0f), -0.5f * 4.0f / 4.0f, 1e-5f);
}

TEST (CrestFactorAnalyser, ConstantAndSineSettleAtTheirCrestFactors)
{
    struct Case
    {
        bool sine;
        double crestSquared, attack, release;
    };
    for (auto c : { Case { false, 1.0, 0.002, 1.998 }, Case { true, 2.0, 0.001, 0.999 } })
    {
        CrestFactorAnalyser crest;
        crest.prepare (48000.0);
        const auto signal = c.sine ? sine (1000.0, 48000.0, 5 * 48000, 1, 0.5) : constant (5 * 48000, 1, 0.5);
        for (int start = 0; start < signal.getNumSamples(); start += 480)
            crest.process (signal.getReadPointer (0, start), 480);

        EXPECT_NEAR (crest.getCrestSquared(), c.crestSquared, 0.01 * c.crestSquared) << c.sine;
        EXPECT_NEAR (crest.getAverageAttack(), c.attack, 0.01 * c.attack) << c.sine;
        EXPECT_NEAR (crest.getAverageRelease(), c.release, 0.01 * c.release) << c.sine;

        const double attack = crest.getAverageAttack();
        crest.process (nullptr, 0);
        EXPECT_EQ (crest.getAverageAttack(), attack);
    }
}

TEST (BWLimiter, HoldsALoudSineAtItsThreshold)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        for (double threshold : { -3.0, -9.0 })
        {
            auto limiter = std::make_unique<BWLimiter>();
            limiter->thresholdDb = threshold;
            limiter->releaseMs = 10.0;
            limiter->update();
            limiter->prepare ({ rate, 512, 2 });

            const int n = (int) (4 * rate);
            auto b = sine (997.0, rate, n, 2, fromDb (6.0));
            processInBlocks (b, 512, [&] (auto& block) { limiter->process (block); });

            const double outPeak = peak (b, 0, n - (int) rate);
            EXPECT_LE (toDb (outPeak), threshold + 0.02) << rate << " " << threshold;
            EXPECT_GE (toDb (outPeak), threshold - 0.3) << rate << " " << threshold;
            EXPECT_TRUE (allFinite (b));
        }
    }
}

TEST (BWLimiter, QuietSignalsPassUnchanged)
{
    BWLimiter limiter;
    limiter.thresholdDb = -6.0;
    limiter.update();
    limiter.prepare ({ 48000.0, 256, 2 });
    const auto in = sine (440.0, 48000.0, 48000, 2, fromDb (-20.0));
    auto b = in;
    processInBlocks (b, 256, [&] (auto& block) { limiter.process (block); });
    EXPECT_EQ (maxDifference (in, b), 0.0);
}

TEST (BWLimiter, UpdateTakesTheLimitersThresholdAndReleaseFromTheNextBlock)
{
    const double rate = 48000.0;
    const int blockSize = 256;
    auto run = [&] (BWLimiter& limiter, juce::AudioBuffer<double>& b) {
        processInBlocks (b, blockSize, [&] (auto& block) { limiter.process (block); });
    };

    // A loud sine held at -3 dB, then at -12 dB once the new threshold is sent.
    BWLimiter limiter;
    limiter.thresholdDb = -3.0;
    limiter.releaseMs = 10.0;
    limiter.update();
    limiter.prepare ({ rate, (juce::uint32) blockSize, 2 });
    auto loud = sine (997.0, rate, (int) rate, 2, fromDb (6.0));
    run (limiter, loud);
    EXPECT_NEAR (toDb (peak (loud, 0, (int) rate / 2)), -3.0, 0.3);

    limiter.thresholdDb = -12.0;
    limiter.update();
    auto louder = sine (997.0, rate, (int) rate, 2, fromDb (6.0));
    run (limiter, louder);
    EXPECT_LE (toDb (peak (louder, 0, (int) rate / 2)), -12.0 + 0.02);
    EXPECT_GE (toDb (peak (louder, 0, (int) rate / 2)), -12.0 - 0.3);

    // The release reaches the limiter: after the loud passage a quiet tone regains its level
    // sooner with a 30 ms release than with 300 ms.
    auto recovered = [&] (double releaseMs) {
        BWLimiter l;
        l.thresholdDb = -12.0;
        l.releaseMs = releaseMs;
        l.update();
        l.prepare ({ rate, (juce::uint32) blockSize, 2 });
        auto b = sine (997.0, rate, (int) rate, 2, fromDb (6.0));
        run (l, b);
        auto quiet = sine (997.0, rate, (int) (0.1 * rate), 2, fromDb (-30.0));
        run (l, quiet);
        return toDb (peak (quiet, 0, (int) (0.08 * rate))) + 30.0; // dB below the input, 80 ms on
    };
    EXPECT_GT (recovered (30.0), recovered (300.0) + 3.0);
}
