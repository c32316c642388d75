/*
 * Drives a SubProcessor with generated tones and noise and checks the band's gain, its displayed
 * level and its output samples. setUp prepares a band and sends it every parameter; runAndMeasure
 * then feeds band and side chain through in blocks and compares the result with an untouched copy
 * of the input. Gain tests use tones of seconds, so that the 200 ms detector has settled before
 * the measured last half second, while routing tests compare samples exactly. Each test builds its
 * own bands, because a band carries filter and envelope state from block to block.
 */
#include <gtest/gtest.h>

#include "ModBiquad.h"
#include "SubProcessor.h"
#include "TestSignals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    struct BandSettings
    {
        float gainDb = 0.0f, direction = 0.0f, thresholdDb = 0.0f, ratio = 2.0f;
        float lowPass = 20000.0f, highPass = 20.0f, solo = 0.0f;
    };

    void setUp (SubProcessor& band, const BandSettings& s, int channels = 2)
    {
        band.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        // The position in this list is the parameter index the loop sends, so the order has to
        // follow SubProcessor's indices: on, frequency, Q, static gain, direction and so on. A
        // value moved by one place would reach a different setting without any compile error.
        const float values[SubProcessor::numParameters] = {
            1.0f, 1000.0f, 1.0f, s.gainDb, s.direction, s.thresholdDb,
            200.0f, 200.0f, // slow attack and release: the detector reads the RMS level
            s.ratio, 0.0f, s.lowPass, s.highPass, s.solo
        };
        for (int i = 0; i < SubProcessor::numParameters; ++i)
            band.setParameter (i, values[i]);
    }

    /** Runs band and side chain through in blocks; the band's gain in dB at `frequency` over the
        last half second, per channel. */
    std::array<double, 2> runAndMeasure (SubProcessor& band, juce::AudioBuffer<double> input,
                                         const juce::AudioBuffer<double>& sideChain, double frequency)
    {
        // process works in place, so the untouched input is kept as the reference for the gain.
        // The input needs at least half a second (24000 samples), or n - tail below turns
        // negative.
        const auto dry = input;
        const int n = input.getNumSamples();
        for (int start = 0; start < n; start += blockSize)
        {
            const int len = juce::jmin (blockSize, n - start);
            juce::AudioBuffer<double> block (input.getArrayOfWritePointers(), input.getNumChannels(), start, len);
            juce::AudioBuffer<double> key (sideChain.getNumChannels(), len);
            for (int c = 0; c < sideChain.getNumChannels(); ++c)
                key.copyFrom (c, 0, sideChain, c, start, len);
            band.process (block, key);
        }
        std::array<double, 2> result {};
        const int tail = (int) rate / 2;
        // A channel the input lacks keeps the 0 dB from the initialisation. A silent dry channel
        // makes the divisor vanish, so its entry means nothing. Both test frequencies fit whole
        // cycles into the tail: 1000 Hz gives 500 and 60 Hz gives 30.
        for (int c = 0; c < juce::jmin (2, input.getNumChannels()); ++c)
            result[(size_t) c] = testsignals::toDb (testsignals::amplitudeAt (input, c, frequency, rate, n - tail, tail)
                                                    / testsignals::amplitudeAt (dry, c, frequency, rate, n - tail, tail));
        return result;
    }

    // A 1 kHz key at -10 dB RMS: with threshold -20 dB and ratio 2 the detectors read -5 dB.
    juce::AudioBuffer<double> loudKey (int channels, int seconds = 3)
    {
        // The amplitude is sqrt(2) * 10^-0.5 = 0.447, whose RMS is 0.316 or -10 dB. That is 10 dB
        // over the threshold, so ratio 2 changes the gain by 10 * (1 - 1/2) = 5 dB. Three seconds
        // are fifteen times the 200 ms attack.
        return testsignals::sine (1000.0, rate, (int) rate * seconds, channels, std::sqrt (2.0) * std::pow (10.0, -0.5));
    }
}

TEST (SubProcessor, StaticBellWhenTheSideChainStaysBelowTheThreshold)
{
    SubProcessor band;
    BandSettings s;
    s.gainDb = 6.0f;
    setUp (band, s);

    const auto signal = testsignals::sine (1000.0, rate, (int) rate * 2, 2, 0.1);
    const auto at1k = runAndMeasure (band, signal, signal, 1000.0);
    EXPECT_NEAR (at1k[0], 6.0, 0.02);
    EXPECT_NEAR (at1k[1], 6.0, 0.02);
    EXPECT_NEAR (band.getLevelValue(), 6.0, 1e-4);

    SubProcessor other;
    setUp (other, s);
    const auto low = testsignals::sine (60.0, rate, (int) rate * 2, 2, 0.1);
    EXPECT_LT (std::abs (runAndMeasure (other, low, low, 60.0)[0]), 0.1);
}

TEST (SubProcessor, DirectionOneCutsAndAnyOtherBoosts)
{
    struct Case
    {
        float direction;
        double expectedDb;
    };
    // The setting is a switch compared with 1, not a sign or an amount: 2 has to give the same 5
    // dB boost as 0.
    for (const auto& tc : { Case { 1.0f, -5.0 }, Case { 0.0f, 5.0 }, Case { 2.0f, 5.0 } })
    {
        SCOPED_TRACE (tc.direction);
        SubProcessor band;
        BandSettings s;
        s.direction = tc.direction;
        s.thresholdDb = -20.0f;
        setUp (band, s);
        const auto key = loudKey (2);
        const auto gains = runAndMeasure (band, key, key, 1000.0);
        EXPECT_NEAR (gains[0], tc.expectedDb, 0.1);
        EXPECT_NEAR (gains[1], tc.expectedDb, 0.1);
        EXPECT_NEAR (band.getLevelValue(), tc.expectedDb, 0.1);
    }
}

TEST (SubProcessor, MonoSideChainLeavesTheRightChannelAtItsStaticGain)
{
    SubProcessor band;
    BandSettings s;
    s.direction = 1.0f;
    s.thresholdDb = -20.0f;
    s.gainDb = 2.0f;
    setUp (band, s);
    // Left: 2 dB static gain minus the 5 dB cut is -3 dB. Right has no key channel, so nothing is
    // added to its 2 dB.
    const auto gains = runAndMeasure (band, loudKey (2), loudKey (1), 1000.0);
    EXPECT_NEAR (gains[0], 2.0 - 5.0, 0.1);
    EXPECT_NEAR (gains[1], 2.0, 0.05);

    // With a silent right band channel the display averages left and right.
    SubProcessor averaged;
    setUp (averaged, s);
    auto input = loudKey (2);
    input.clear (1, 0, input.getNumSamples());
    // The returned gains are dropped, since the silent right input has no meaningful ratio. The
    // level still counts that channel with its 2 dB gain, giving (-3 + 2) / 2 = -0.5 dB.
    runAndMeasure (averaged, input, loudKey (1), 1000.0);
    EXPECT_NEAR (averaged.getLevelValue(), (2.0 - 5.0 + 2.0) / 2.0, 0.1);
}

TEST (SubProcessor, SoloOutputsTheBandLimitedSideChain)
{
    SubProcessor band;
    BandSettings s;
    // Solo has to bypass the bell: 12 dB would multiply the output by about 4 near the centre and
    // show up in the comparison.
    s.gainDb = 12.0f;
    s.lowPass = 5000.0f;
    s.highPass = 200.0f;
    s.solo = 1.0f;
    setUp (band, s);

    ModBiquad lowPass (ModBiquad::lowPass), highPass (ModBiquad::highPass);
    for (auto* f : { &lowPass, &highPass })
    {
        f->prepare ({ rate, (juce::uint32) blockSize, 2 });
        f->setQ (0.707, 0.707);
    }
    lowPass.setFrequency (5000.0f, 5000.0f);
    highPass.setFrequency (200.0f, 200.0f);

    auto signal = testsignals::noise (blockSize * 20, 2, 0.5, 7);
    const auto key = testsignals::noise (blockSize * 20, 2, 0.5, 8);
    auto expected = key;
    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<double> block (signal.getArrayOfWritePointers(), 2, start, blockSize);
        juce::AudioBuffer<double> keyBlock (const_cast<double* const*> (key.getArrayOfReadPointers()), 2, start, blockSize);
        band.process (block, keyBlock);
        juce::AudioBuffer<double> reference (expected.getArrayOfWritePointers(), 2, start, blockSize);
        // Low-pass first, then high-pass, in the same block size. Rounding depends on the order of
        // the filters, and the comparison below allows no difference at all.
        lowPass.process (reference);
        highPass.process (reference);
    }
    EXPECT_EQ (testsignals::maxDifference (signal, expected), 0.0);
}

TEST (SubProcessor, BandOffPassesAndAFlooredGainRemovesTheBand)
{
    SubProcessor off;
    setUp (off, {});
    off.setParameter (SubProcessor::bandOn, 0.0f);
    auto signal = testsignals::noise (4096, 2, 0.5);
    const auto dry = signal;
    testsignals::processInBlocks (signal, 300, [&] (juce::AudioBuffer<double>& b) { off.process (b, b); });
    EXPECT_EQ (testsignals::maxDifference (signal, dry), 0.0);

    SubProcessor removed;
    BandSettings s;
    s.gainDb = -100.0f;
    setUp (removed, s);
    const auto tone = testsignals::sine (1000.0, rate, (int) rate * 2, 2, 0.5);
    const auto gains = runAndMeasure (removed, tone, tone, 1000.0);
    EXPECT_LT (gains[0], -60.0);
    // However far the gain in use is limited, the stored setting reads back as the -100 dB that
    // was sent.
    EXPECT_EQ (removed.getParameter (SubProcessor::staticGain), -100.0f);
}

TEST (SubProcessor, StaysFiniteForExtremeSettingsAtTheEdgeRates)
{
    struct Case
    {
        int index;
        float value;
    };
    const Case extremes[] = {
        { SubProcessor::frequency, 0.0f },
        { SubProcessor::frequency, 1.0e6f },
        { SubProcessor::q, 0.0f },
        { SubProcessor::q, -3.0f },
        { SubProcessor::staticGain, 60.0f },
        { SubProcessor::ratio, 0.0f },
        { SubProcessor::ratio, -2.0f },
        { SubProcessor::ratio, 1.0e9f },
        { SubProcessor::knee, 40.0f },
        { SubProcessor::attack, 0.0f },
        { SubProcessor::release, -5.0f },
        { SubProcessor::sideChainLowPassFrequency, 0.0f },
        { SubProcessor::sideChainHighPassFrequency, 1.0e6f },
    };
    for (double sampleRate : { 22050.0, 192000.0 })
        for (const auto& e : extremes)
            for (float dir : { 0.0f, 1.0f })
            {
                SCOPED_TRACE (testing::Message() << sampleRate << " index " << e.index << " = " << e.value << " dir " << dir);
                SubProcessor band;
                band.prepare ({ sampleRate, 8192, 2 });
                // An ordinary working band: full-scale noise lies far above the -40 dB threshold,
                // so the dynamics have work to do. The extreme value is sent afterwards, since
                // this loop would overwrite it.
                const float values[SubProcessor::numParameters] = { 1, 1000, 1, 0, dir, -40, 1, 50, 4, 0, 20000, 20, 0 };
                for (int i = 0; i < SubProcessor::numParameters; ++i)
                    band.setParameter (i, values[i]);
                band.setParameter (e.index, e.value);

                auto signal = testsignals::noise (8192 * 3, 2, 1.0);
                testsignals::processInBlocks (signal, 8192, [&] (juce::AudioBuffer<double>& b) { band.process (b, b); });
                // The second pass feeds the first one's output back in one sample at a time, with
                // the band's state kept, so a value that went bad earlier would also spread here.
                testsignals::processInBlocks (signal, 1, [&] (juce::AudioBuffer<double>& b) { band.process (b, b); });
                EXPECT_TRUE (testsignals::allFinite (signal));
                EXPECT_TRUE (std::isfinite (band.getLevelValue()));
            }
}

TEST (SubProcessor, AKeyFromTheFirstSampleIsMetAtOnceButAfterSilenceTheAttackRuns)
{
    // The bell's gain of the first key block, as the display shows it one block later. With the
    // 200 ms attack an envelope rising from zero would have cut well under 1 dB by then.
    for (bool silenceFirst : { false, true })
    {
        SCOPED_TRACE (silenceFirst);
        SubProcessor band;
        BandSettings s;
        s.direction = 1.0f;
        s.thresholdDb = -20.0f;
        setUp (band, s);
        auto key = loudKey (2, 1);
        juce::AudioBuffer<double> block (2, blockSize);
        // One block of silence (10.7 ms) is enough to make the key count as a later onset, so the
        // envelope climbs at the attack rate instead of starting at the key's level.
        if (silenceFirst)
        {
            block.clear();
            band.process (block, block);
        }
        for (int start = 0; start < 2 * blockSize; start += blockSize)
        {
            juce::AudioBuffer<double> keyBlock (key.getArrayOfWritePointers(), 2, start, blockSize);
            block.makeCopyOf (keyBlock, true);
            band.process (block, keyBlock);
        }
        if (silenceFirst)
            EXPECT_GT (band.getLevelValue(), -1.0);
        else
            EXPECT_NEAR (band.getLevelValue(), -5.0, 0.5);
    }
}

TEST (SubProcessor, ASettingTakesEffectOnItsFirstSendEvenWhenItEqualsTheInitialOne)
{
    // Mostly the initial settings, so that first sends equal what the band stores before any.
    const float values[SubProcessor::numParameters] = { 1, 20, 1, 6, 0, -30, 10, 100, 2, 0, 20000, 0, 0 };
    const auto key = testsignals::noise (8 * blockSize, 2, 0.5, 4);

    // One run per parameter index. If a band ignored a first send because it equals the stored
    // value, the work that send triggers would be missing in direct but done in detour, and the
    // outputs would part.
    for (int detoured = 0; detoured < SubProcessor::numParameters; ++detoured)
    {
        SCOPED_TRACE (testing::Message() << "index " << detoured);
        // One setting of the second band is first sent as something else. Both are sent every
        // setting again before each block, as the level morph does inside a zone.
        SubProcessor direct, detour;
        for (auto* band : { &direct, &detour })
            band->prepare ({ rate, (juce::uint32) blockSize, 2 });
        // Zero replaces a non-zero value and one replaces zero, so the first send differs from the
        // value that follows.
        detour.setParameter (detoured, values[detoured] != 0.0f ? 0.0f : 1.0f);

        auto a = key, b = key;
        for (int start = 0; start < key.getNumSamples(); start += blockSize)
        {
            for (int i = 0; i < SubProcessor::numParameters; ++i)
            {
                direct.setParameter (i, values[i]);
                detour.setParameter (i, values[i]);
            }
            juce::AudioBuffer<double> blockA (a.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<double> blockB (b.getArrayOfWritePointers(), 2, start, blockSize);
            juce::AudioBuffer<double> keyBlock (const_cast<double* const*> (key.getArrayOfReadPointers()), 2, start, blockSize);
            direct.process (blockA, keyBlock);
            detour.process (blockB, keyBlock);
            ASSERT_EQ (direct.getLevelValue(), detour.getLevelValue()) << "block at " << start;
        }
        EXPECT_EQ (testsignals::maxDifference (a, b), 0.0);
    }
}
