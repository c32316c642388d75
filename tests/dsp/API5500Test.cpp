/*
 * Checks API5500 from the outside: each test builds new bands, sets them up, runs test signals
 * through process() and judges the output. Settled gains are held against a closed formula and the
 * glide against a straight line; the other tests ask for untouched, finite or channel-independent
 * output. Filter state carries over only between the blocks of one case.
 */
#include <gtest/gtest.h>

#include <complex>

#include "API5500.h"
#include "TestSignals.h"

namespace
{
    // Blocks passed to process() must stay within the 512 frames declared here; the tests ask for
    // 1, 333 and 512.
    juce::dsp::ProcessSpec specAt (double rate, int channels = 2) { return { rate, 512, (juce::uint32) channels }; }

    /** The state-variable filter is the bilinear image of the analogue one, pre-warped at its
        cut-off: the exact digital response of each mode at one frequency. */
    double expectedGainDb (int mode, double fc, double q, double m, double f, double fs)
    {
        using C = std::complex<double>;
        // w is the frequency relative to the cut-off on the warped axis, so it is 1 at f = fc
        // whatever the rate. Both must stay below fs / 2, where the tangent is still finite and
        // positive.
        const double w = std::tan (juce::MathConstants<double>::pi * f / fs)
            / std::tan (juce::MathConstants<double>::pi * fc / fs);
        const C d (1.0 - w * w, w / q);
        const C lp = 1.0 / d, bp = C (0.0, w) / d, hp = -w * w / d;
        C h;
        switch (mode)
        {
            case 0: h = m * lp; break;
            case 1: h = m * hp; break;
            case 2: h = 1.0 + m * lp / q; break;
            case 3: h = 1.0 + m * hp / q; break;
            case 4: h = m * bp; break;
            // At the centre bp / q is 1, so m = 0.63 gives a gain of 1.63, while a cut of m = -0.5
            // gives 1 - 0.5 / 3 = 0.833, about -1.58 dB.
            default: h = m >= 0.0 ? 1.0 + m * bp / q : 1.0 + m * bp / (3.0 * q); break;
        }
        return 20.0 * std::log10 (std::abs (h));
    }

    struct ResponseCase
    {
        int mode;
        double cutoff, gain, frequency, sampleRate;
    };
}

TEST (API5500, SettledResponsesMatchTheDesignedFilter)
{
    const ResponseCase cases[] = {
        { 5, 800.0, 0.63, 800.0, 44100.0 }, // the tape-colour bell: +4.24 dB
        { 5, 800.0, 0.63, 200.0, 48000.0 },
        { 5, 800.0, -0.5, 800.0, 44100.0 }, // a cut divides by 3 Q
        { 2, 95.0, -0.5, 20.0, 44100.0 },   // lowShelf: x - lp, a low cut
        { 2, 95.0, -0.5, 1000.0, 48000.0 },
        { 3, 5000.0, -0.5, 15000.0, 44100.0 }, // highShelf: x - hp, a high cut
        { 3, 5000.0, -0.5, 500.0, 96000.0 },
        { 0, 1000.0, 0.5, 300.0, 44100.0 },
        { 1, 1000.0, 0.5, 3000.0, 44100.0 },
        { 4, 1000.0, 2.0, 1000.0, 44100.0 },
    };

    for (const auto& tc : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << tc.mode << " fc " << tc.cutoff << " f " << tc.frequency
                                         << " fs " << tc.sampleRate);
        API5500<double> band ("band");
        band.setMode (tc.mode);
        band.prepare (specAt (tc.sampleRate));
        band.setCutoff (tc.cutoff);
        band.setGain (tc.gain);

        const double measured = testsignals::gainDbAt (
            tc.frequency, tc.sampleRate,
            [&] (juce::AudioBuffer<double>& b) { band.process (b); }, 1.0);
        EXPECT_NEAR (measured, expectedGainDb (tc.mode, tc.cutoff, 0.5, tc.gain, tc.frequency, tc.sampleRate), 0.02);
    }

    // Pins the formula itself to a figure worked by hand, 20 log10 (1.63), so the table above does
    // not rest on an unchecked reference.
    EXPECT_NEAR (expectedGainDb (5, 800.0, 0.5, 0.63, 800.0, 44100.0), 4.24, 0.005);
}

TEST (API5500, PassesAudioUnchangedUntilAGainIsSet)
{
    // These modes add the filter to the input, so m = 0 leaves the input alone; in modes 0, 1 and
    // 4 the same m would give silence.
    for (int mode : { 2, 3, 5 })
    {
        API5500<double> band ("band");
        band.setMode (mode);
        band.prepare (specAt (44100.0));
        band.setCutoff (800.0);

        auto buffer = testsignals::noise (4096, 2, 0.5);
        const auto input = buffer;
        testsignals::processInBlocks (buffer, 333, [&] (juce::AudioBuffer<double>& b) { band.process (b); });

        EXPECT_EQ (testsignals::maxDifference (buffer, input), 0.0) << "mode " << mode;
    }
}

TEST (API5500, GainGlidesOver11025FramesAtEveryRateAndBothChannelsAgree)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        // Mode 2 on a constant input: once the low-pass has settled, out - 1 = m lp / Q = 2 m.
        API5500<double> band ("lowShelf");
        band.setMode (2);
        band.prepare (specAt (rate));
        band.setCutoff (1000.0);
        const double target = -0.5;
        band.setGain (target);

        auto buffer = testsignals::constant (16000, 2, 1.0);
        testsignals::processInBlocks (buffer, 512, [&] (juce::AudioBuffer<double>& b) { band.process (b); });

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;

        // The first step already counts at frame 0: frame 5512 expects 5513 / 11025 of -0.5, about
        // -0.25, frame 11023 is one step short and frame 11024 is on target. Checking starts at
        // 2000, well after the low-pass has settled.
        for (int i : { 2000, 5512, 8000, 11023, 11024, 15999 })
        {
            const double expectedM = target * juce::jmin (1.0, (i + 1) / 11025.0);
            EXPECT_NEAR ((buffer.getSample (0, i) - 1.0) / 2.0, expectedM, 1e-6) << "frame " << i;
        }
        EXPECT_LT (std::abs (band.getCurrentGain() - target), 1e-12);

        // Preparing again keeps the gain; the same gain again starts nothing.
        band.prepare (specAt (rate));
        // No block runs after this, so a glide restarted from 0 would show in the current gain.
        // The comparison is exact, where the one above allows for rounding.
        band.setGain (target);
        EXPECT_EQ (band.getCurrentGain(), target);
    }
}

TEST (API5500, StaysFiniteForOutOfRangeSettings)
{
    // Half the rate is 11025 Hz here, so 30000 and 1e9 lie beyond it. NaN fails every ordered
    // comparison, so a plain range check can let it through.
    for (double cutoff : { -100.0, 0.0, 30000.0, 1.0e9, std::numeric_limits<double>::quiet_NaN() })
    {
        API5500<double> band ("band");
        band.setMode (5);
        band.prepare (specAt (22050.0));
        band.setQ (0.0); // ignored
        band.setCutoff (cutoff);
        band.setGain (0.63);
        auto buffer = testsignals::noise (20000, 2, 1.0);
        // One-frame blocks make every frame a block boundary, and 20000 frames cover the whole
        // glide and the settled part.
        testsignals::processInBlocks (buffer, 1, [&] (juce::AudioBuffer<double>& b) { band.process (b); });
        EXPECT_TRUE (testsignals::allFinite (buffer)) << cutoff;
        EXPECT_EQ (band.getQ(), 0.5);
    }
}

TEST (API5500, ChannelsRunTogetherAsEachWouldAlone)
{
    // Channels are processed in pairs; each must come out exactly as a one-channel band gives it,
    // in every mode, while the gain glides (first block), once it has settled and for an odd
    // channel count.
    for (int mode = 0; mode <= 5; ++mode)
        for (double gain : { 1.7, -0.6 })
        {
            // The 15360 frames outlast the 11025-frame glide, which ends inside block 21, so
            // blocks 22 to 29 run settled. Three channels make one pair and one left over.
            constexpr int channels = 3, blocks = 30, blockSize = 512;
            API5500<double> together ("peak");
            std::vector<std::unique_ptr<API5500<double>>> alone;
            for (int c = 0; c < channels; ++c)
                alone.push_back (std::make_unique<API5500<double>> ("peak"));
            together.prepare (specAt (48000.0, channels));
            for (auto& band : alone)
                band->prepare (specAt (48000.0, 1));
            for (auto* band : { &together, alone[0].get(), alone[1].get(), alone[2].get() })
            {
                band->setMode (mode);
                band->setCutoff (900.0);
                band->setQ (0.8);
                band->setGain (gain);
            }

            auto input = testsignals::noise (blocks * blockSize, channels, 0.5);
            for (int b = 0; b < blocks; ++b)
            {
                juce::AudioBuffer<double> view (input.getArrayOfWritePointers(), channels, b * blockSize, blockSize);
                juce::AudioBuffer<double> copy;
                copy.makeCopyOf (view); // a copy of a view would share its samples
                together.process (view);
                for (int c = 0; c < channels; ++c)
                {
                    // Refers to channel c of the copy without owning it: the single band works in
                    // place there, on the input as it was before the combined band overwrote it.
                    juce::AudioBuffer<double> one (copy.getArrayOfWritePointers() + c, 1, blockSize);
                    alone[(size_t) c]->process (one);
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_EQ (view.getSample (c, i), one.getSample (0, i)) << "mode " << mode << ", gain " << gain
                                                                                << ", block " << b << ", channel " << c;
                }
            }
        }
}
