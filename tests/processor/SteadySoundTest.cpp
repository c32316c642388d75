// What a listener hears on steady material through the whole processor: no offset from the hiss,
// no level swing of the highs from the wow and flutter delay, no zipper when the echo filters move.
#include <gtest/gtest.h>

#include "ChainProbe.h"
#include "TestSignals.h"

#include <numeric>

namespace
{
    using probe::run;
    using probe::setParameter;

    std::unique_ptr<PluginProcessor> preparedWith (double rate, int blockSize,
                                                   std::initializer_list<std::pair<const juce::String*, float>> settings)
    {
        auto p = std::make_unique<PluginProcessor>();
        for (const auto& [id, value] : settings)
            setParameter (*p, *id, value);
        p->prepareToPlay (rate, blockSize);
        p->freezeRandomSources();
        return p;
    }

    /** Peak of channel 0 through an 8th-order Butterworth high-pass at 5 kHz over [start, start +
        length), in dB relative to `reference`: steps and zipper show up here, a 1 kHz tone does not
        (-112 dB). The filter runs from the buffer's start so it has settled by `start`. */
    double highPassPeakDb (const juce::AudioBuffer<double>& b, double rate, int start, int length, double reference)
    {
        const double qs[] = { 0.50979558, 0.60134489, 0.89997622, 2.56291545 };
        std::vector<juce::dsp::IIR::Filter<double>> sections;
        for (double q : qs)
            sections.emplace_back (juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, 5000.0, q));

        double peak = 0.0;
        for (int i = 0; i < start + length && i < b.getNumSamples(); ++i)
        {
            double x = b.getSample (0, i);
            for (auto& s : sections)
                x = s.processSample (x);
            if (i >= start)
                peak = juce::jmax (peak, std::abs (x));
        }
        return testsignals::toDb (peak / reference);
    }
}

TEST (SteadySound, HissAddsNoOffset)
{
    for (double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        auto p = preparedWith (rate, 512, { { &ids::hiss, 100.0f } });
        const int settle = (int) rate, length = (int) (rate * 3.0);
        juce::AudioBuffer<double> out (2, settle + length);
        out.clear();
        run (*p, out, 512);

        for (int c = 0; c < 2; ++c)
        {
            const auto* x = out.getReadPointer (c, settle);
            EXPECT_LT (std::abs (std::accumulate (x, x + length, 0.0) / length), 1.0e-5) << "channel " << c;
            EXPECT_GT (testsignals::rms (out, c, settle), 1.0e-5); // the hiss is there
        }
    }
}

TEST (SteadySound, WowAndFlutterLeaveTheLevelOfTheHighsSteady)
{
    // At the defaults (Modulation SW on) a steady 18 kHz tone at -18 dBFS keeps its level within
    // 0.5 dB over two seconds of wobble, measured in 20 ms windows.
    for (double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (testing::Message() << rate << " Hz");
        auto p = preparedWith (rate, 512, {});
        auto b = testsignals::sine (18000.0, rate, (int) (rate * 3.0), 2, testsignals::fromDb (-18.0));
        run (*p, b, 512);

        const int window = (int) (rate * 0.02);
        double lo = 1.0e9, hi = -1.0e9;
        for (int start = (int) rate; start + window <= b.getNumSamples(); start += window)
        {
            const double db = testsignals::toDb (testsignals::rms (b, 0, start, window));
            lo = juce::jmin (lo, db);
            hi = juce::jmax (hi, db);
        }
        EXPECT_LT (hi - lo, 0.5);
    }
}

TEST (SteadySound, EchoFilterMovesDoNotZipper)
{
    // The echo's cut-offs jump at a block boundary (as host automation moves them); the filters
    // follow smoothly, so nothing above 5 kHz rises past -50 dB of the 1 kHz tone.
    struct Move
    {
        const juce::String* id;
        float from, to;
    };
    const Move moves[] = {
        { &ids::delayLowPass, 21000.0f, 2000.0f },
        { &ids::delayLowPass, 2000.0f, 21000.0f },
        { &ids::delayHighPass, 1.0f, 900.0f },
        { &ids::delayHighPass, 900.0f, 1.0f },
    };
    const double rate = 48000.0;
    const int blockSize = 512, change = 96 * blockSize, window = (int) (0.4 * rate);

    for (const auto& move : moves)
    {
        SCOPED_TRACE (testing::Message() << *move.id << " " << move.from << " -> " << move.to);
        auto p = preparedWith (rate, blockSize, { { &ids::delaySwitch, 1.0f }, { move.id, move.from } });
        auto b = testsignals::sine (1000.0, rate, change + window, 2, testsignals::fromDb (-12.0));
        juce::AudioBuffer<double> before (b.getArrayOfWritePointers(), 2, 0, change);
        juce::AudioBuffer<double> after (b.getArrayOfWritePointers(), 2, change, window);
        run (*p, before, blockSize);
        setParameter (*p, *move.id, move.to);
        run (*p, after, blockSize);

        const double tone = testsignals::amplitudeAt (b, 0, 1000.0, rate, change, window);
        ASSERT_GT (tone, 0.01);
        EXPECT_LE (highPassPeakDb (b, rate, change, window, tone), -50.0);
    }
}
