// Preparation and metering: history lengths, VU ramps and their timer, the peak handshake, mono.
#include <gtest/gtest.h>

#include "ChainProbe.h"
#include "TestSignals.h"

namespace
{
    using probe::prepared;
    using probe::run;
    using probe::setParameter;
    using Stage = ChainProbe::Stage;

    juce::AudioBuffer<double> tone (double amplitude, int samples, int channels = 2)
    {
        return testsignals::sine (997.0, 48000.0, samples, channels, amplitude);
    }
}

TEST (Preparation, HistoryLengthsFollowTheBlockSize)
{
    struct Case
    {
        int blockSize, meter, level;
    };
    const Case cases[] = {
        { 16, 4, 445 }, { 32, 4, 256 }, { 64, 3, 147 }, { 128, 3, 84 }, { 256, 2, 48 }, { 512, 2, 27 }, { 1024, 2, 16 }, { 2048, 1, 9 }, { 40000, 16, 0 }, { 0, 8, 4096 }, { -5, 8, 4096 } // sizes below 1 count as 1
    };
    for (const auto& c : cases)
    {
        PluginProcessor p;
        p.prepareToPlay (48000.0, c.blockSize);
        ChainProbe probe (p);
        EXPECT_EQ (probe.meterHistoryLength(), c.meter) << c.blockSize;
        EXPECT_EQ (probe.levelHistoryLength(), c.level) << c.blockSize;
    }
}

TEST (Preparation, AnEmptyLevelHistorySendsNothing)
{
    auto p = prepared (48000.0, 40000);
    ChainProbe probe (*p);
    auto block = testsignals::noise (40000, 2, 0.5, 2);
    run (*p, block, 40000);
    EXPECT_EQ (probe.internal (Stage::tapeEngineSwitch), 0.0f);
    EXPECT_EQ (probe.internal (Stage::limiterSwitch), 0.0f);
    EXPECT_TRUE (testsignals::allFinite (block));
}

TEST (Metering, VuJumpsToALouderBlockAndFallsInFiveTicks)
{
    auto p = prepared (48000.0, 512);
    EXPECT_EQ (p->getVuLevel (0, 0), -63.0f);

    auto loud = tone (0.5, 512);
    run (*p, loud, 512);
    const float expected = 20.0f * std::log10 ((float) testsignals::peak (tone (0.5, 512), 0));
    EXPECT_NEAR (p->getVuLevel (0, 0), expected, 1.0e-4f);
    EXPECT_NEAR (p->getVuLevel (0, 1), expected, 1.0e-4f);

    // A quieter block starts the fall; only the timer moves it, 0.1 s of steps per tick.
    auto quiet = tone (0.001, 512);
    run (*p, quiet, 512);
    EXPECT_NEAR (p->getVuLevel (0, 0), expected, 1.0e-4f);
    float previous = p->getVuLevel (0, 0);
    for (int tick = 1; tick <= 4; ++tick)
    {
        p->timerCallback (PluginProcessor::vuTimer);
        const float now = p->getVuLevel (0, 0);
        EXPECT_NEAR (previous - now, (expected + 63.0f) / 5.0f, 1.0e-3f) << "tick " << tick;
        previous = now;
    }
    p->timerCallback (PluginProcessor::vuTimer);
    EXPECT_EQ (p->getVuLevel (0, 0), -63.0f);

    // Out-of-range meters read the floor.
    EXPECT_EQ (p->getVuLevel (2, 0), -63.0f);
    EXPECT_EQ (p->getVuLevel (0, 2), -63.0f);
}

TEST (Metering, PeakHandshakeReturnsAPendingValueOnce)
{
    auto p = prepared (48000.0, 512);
    setParameter (*p, ids::tapeMode, 1.0f); // bypass the tape block and its delay: output = input
    setParameter (*p, ids::modulationSwitch, 0.0f);
    p->prepareToPlay (48000.0, 512); // at once, without the switch's transition

    const double amplitude = std::sqrt (2.0) * std::pow (10.0, -9.0 / 20.0); // RMS -9 dB
    auto loud = tone (amplitude, 512 * 4);
    run (*p, loud, 512);
    // The history starts at 0 dB: the first block's mean is half its level.
    EXPECT_NEAR (p->getPeakLevel (0, 0), -4.5f, 0.05f);

    loud = tone (amplitude, 512 * 2);
    run (*p, loud, 512);
    const float first = p->getPeakLevel (0, 0);
    EXPECT_NEAR (first, -9.0f, 0.05f);
    EXPECT_EQ (p->getPeakLevel (0, 0), first) << "no block since: the same value again";
    EXPECT_NEAR (p->getPeakLevel (1, 1), -4.5f, 0.05f);

    // One silent block: the two-block history mean is (-9 - 100) / 2.
    juce::AudioBuffer<double> silence (2, 512);
    silence.clear();
    run (*p, silence, 512);
    EXPECT_NEAR (p->getPeakLevel (0, 0), -54.5f, 0.05f);

    // Silence only: the mean is -100 dB, so the slot keeps the floor the last poll left.
    silence.clear();
    run (*p, silence, 512);
    EXPECT_EQ (p->getPeakLevel (0, 0), -63.0f);
}

TEST (Metering, MonoFeedsBothSlotsFromItsOneChannel)
{
    auto p = prepared (48000.0, 512, 1);
    auto block = tone (0.25, 512 * 2, 1);
    run (*p, block, 512);
    EXPECT_EQ (p->getVuLevel (0, 1), p->getVuLevel (0, 0));
    EXPECT_GT (p->getVuLevel (0, 0), -13.0f);
    EXPECT_NEAR (p->getPeakLevel (0, 1), p->getPeakLevel (0, 0), 1.0e-6f);
    EXPECT_GT (p->getPeakLevel (0, 1), -63.0f);
}

TEST (Preparation, SideGainStartsAtItsOwnValueAfterPreparation)
{
    // Loud blocks have the level morph set a side gain other than 0 dB; the preparation after
    // them starts the ramp at it (not at the output's or at unity).
    auto p = prepared (48000.0, 512);
    ChainProbe probe (*p);
    setParameter (*p, ids::output, 12.0f);
    auto loud = testsignals::noise (512 * 8, 2, 0.9, 8);
    run (*p, loud, 512);
    p->prepareToPlay (48000.0, 512);
    const float offsetDb = probe.internal (Stage::sideGain);
    ASSERT_NE (offsetDb, 0.0f);
    EXPECT_FLOAT_EQ (probe.sideGainStart(), std::pow (10.0f, 0.05f * offsetDb));
}
