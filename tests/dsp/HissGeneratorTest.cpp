#include <gtest/gtest.h>

#include "HissGenerator.h"
#include "Rand15.h"
#include "TestSignals.h"

#include <numeric>

namespace
{
    constexpr std::uint32_t seed = 12345u;

    /** Hiss alone (added to silence) from a fixed point of the shared generator. */
    juce::AudioBuffer<double> hissOf (double rate, double level, bool extraShelf, int numSamples,
                                      int channels = 2, int blockSize = 512)
    {
        StkContext context;
        HissGenerator hiss (context);
        hiss.prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
        hiss.setMode (0);
        hiss.setLevel (level);
        hiss.setFormulaGain (1.0);
        hiss.setExtraHighShelf (extraShelf);
        Rand15::seed (seed);

        juce::AudioBuffer<double> buffer (channels, numSamples);
        buffer.clear();
        testsignals::processInBlocks (buffer, blockSize, [&] (juce::AudioBuffer<double>& b) { hiss.process (b); });
        return buffer;
    }
}

TEST (HissGenerator, LevelSpans65DecibelsAndZeroIsQuietNotSilent)
{
    EXPECT_NEAR (HissGenerator::levelGain (0.0), 0.0031622777, 1e-9);
    EXPECT_NEAR (HissGenerator::levelGain (100.0), 5.6234133, 1e-6);
    EXPECT_NEAR (testsignals::toDb (HissGenerator::levelGain (50.0)), -17.5, 1e-9);

    const auto quiet = hissOf (48000.0, 0.0, false, 48000);
    const auto loud = hissOf (48000.0, 100.0, false, 48000);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (testsignals::rms (quiet, c), 0.0);
        EXPECT_NEAR (testsignals::toDb (testsignals::rms (loud, c) / testsignals::rms (quiet, c)), 65.0, 1e-6);
    }
    // The two channels take alternate draws: different noise, similar level.
    EXPECT_NE (loud.getSample (0, 1000), loud.getSample (1, 1000));
    EXPECT_NEAR (testsignals::toDb (testsignals::rms (loud, 0) / testsignals::rms (loud, 1)), 0.0, 0.5);
}

TEST (HissGenerator, LeavesTheBlockAloneWithoutFormulaGainOrOutsideItsMode)
{
    StkContext context;
    HissGenerator hiss (context);
    hiss.prepare ({ 44100.0, 512, 2 });
    hiss.setLevel (100.0);

    auto buffer = testsignals::noise (2048, 2, 0.3);
    const auto dry = buffer;
    hiss.process (buffer); // construction mode (1): nothing
    hiss.setMode (0);
    hiss.process (buffer); // formula gain 0 (construction value): nothing
    EXPECT_EQ (testsignals::maxDifference (buffer, dry), 0.0);
}

TEST (HissGenerator, ExtraShelfLiftsOnlyTheTop)
{
    const double rate = 48000.0;
    const int n = 96000;
    const auto plain = hissOf (rate, 80.0, false, n);
    const auto lifted = hissOf (rate, 80.0, true, n);
    // Same draws, so the ratio of the two spectra is the extra shelf's response (2 kHz, +3 dB).
    const auto ratioDb = [&] (double f) {
        return testsignals::toDb (testsignals::amplitudeAt (lifted, 0, f, rate, n / 2, n / 2)
                                  / testsignals::amplitudeAt (plain, 0, f, rate, n / 2, n / 2));
    };
    EXPECT_NEAR (ratioDb (12000.0), 3.0, 0.3);
    EXPECT_NEAR (ratioDb (100.0), 0.0, 0.2);
}

TEST (HissGenerator, FiniteAndSaneAtEverySupportedRate)
{
    for (double rate : { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (int blockSize : { 1, 8192 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz, block " << blockSize);
            const auto buffer = hissOf (rate, 100.0, true, (int) rate, 2, blockSize);
            EXPECT_TRUE (testsignals::allFinite (buffer));
            const double level = testsignals::rms (buffer, 0, buffer.getNumSamples() / 2);
            EXPECT_GT (level, 1.0e-3);
            EXPECT_LT (level, 1.0);
        }

    // A mono block receives channel 0's hiss.
    const auto mono = hissOf (44100.0, 100.0, false, 4096, 1);
    EXPECT_TRUE (testsignals::allFinite (mono));
    EXPECT_GT (testsignals::rms (mono, 0), 1.0e-3);
}

TEST (HissGenerator, AddsNoOffset)
{
    // The source is the positive half of the noise; its mean must not reach the output. Measured
    // once the blocker has settled (0.5 s), over 4 s, on both channels, at the loudest setting.
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        const int settle = (int) (rate * 0.5), length = (int) (rate * 4.0);
        const auto buffer = hissOf (rate, 100.0, true, settle + length);
        for (int c = 0; c < 2; ++c)
        {
            const auto* x = buffer.getReadPointer (c, settle);
            const double mean = std::accumulate (x, x + length, 0.0) / length;
            EXPECT_LT (std::abs (mean), 1.0e-5) << "channel " << c;
            EXPECT_GT (testsignals::rms (buffer, c, settle), 1.0e-3); // the hiss itself is still there
        }
    }
}
