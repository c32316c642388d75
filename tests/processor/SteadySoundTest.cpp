// What a listener hears on steady material through the whole processor.
#include <gtest/gtest.h>

#include "ProcessorProbe.h"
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
        ProcessorProbe (*p).makeReproducible();
        return p;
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
