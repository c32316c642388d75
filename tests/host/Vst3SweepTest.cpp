// Every rate, block size, layout and precision a host may use, on hard signals, at defaults and with
// every switch on: the output stays finite and bounded, and silence stays quiet.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <limits>
#include <tuple>

#include "PluginHostHelpers.h"

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadInstance (double rate, int blockSize)
    {
        return pluginhost::load (rate, blockSize);
    }

    enum class Signal { noise,
                        silence,
                        square,
                        dc,
                        impulses,
                        denormals };
    const Signal allSignals[] = { Signal::noise, Signal::silence, Signal::square, Signal::dc, Signal::impulses, Signal::denormals };

    const char* nameOf (Signal s)
    {
        switch (s)
        {
            case Signal::noise: return "noise";
            case Signal::silence: return "silence";
            case Signal::square: return "full-scale square";
            case Signal::dc: return "DC";
            case Signal::impulses: return "impulses";
            case Signal::denormals: return "denormal-range";
        }
        return "?";
    }

    /** One sample of the signal. Denormal-range samples lie below `smallestNormal`, the smallest
        normal value of the sample type the host sends (a double denormal cast to float is 0). */
    double sampleOf (Signal s, juce::int64 n, int channel, double rate, juce::Random& random, double smallestNormal)
    {
        switch (s)
        {
            case Signal::noise: return 2.0 * random.nextDouble() - 1.0;
            case Signal::silence: return 0.0;
            case Signal::square: return (((n * 2 * 440) / (juce::int64) rate) % 2 == 0) ? 1.0 : -1.0;
            case Signal::dc: return channel == 0 ? 1.0 : -0.5;
            case Signal::impulses: return n % (juce::int64) (rate / 10) == 0 ? 1.0 : 0.0;
            case Signal::denormals:
                return (n % 2 == 0 ? 1.0 : -1.0) * smallestNormal * (1 + random.nextInt (1000)) / 1001.0;
        }
        return 0.0;
    }

    struct SignalResult
    {
        bool finite = true;
        bool inputSubnormal = true; // every denormal-range input sample is subnormal in its type
        double peak = 0.0;
        double firstHalfRms = 0.0, secondHalfRms = 0.0;
    };

    // Plays `seconds` of one signal and measures what comes out.
    template <typename Sample>
    SignalResult play (juce::AudioPluginInstance& p, Signal signal, double rate, int blockSize, int channels, double seconds)
    {
        SignalResult result;
        juce::AudioBuffer<Sample> block (channels, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (99);
        const juce::int64 total = (juce::int64) (seconds * rate);
        double sums[2] = { 0.0, 0.0 };
        juce::int64 counts[2] = { 0, 0 };

        for (juce::int64 start = 0; start < total; start += blockSize)
        {
            const int n = (int) juce::jmin ((juce::int64) blockSize, total - start);
            block.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const auto x = (Sample) sampleOf (signal, start + i, c, rate, random, std::numeric_limits<Sample>::min());
                    if (signal == Signal::denormals && std::fpclassify (x) != FP_SUBNORMAL)
                        result.inputSubnormal = false;
                    block.setSample (c, i, x);
                }

            p.processBlock (block, midi);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const double v = (double) block.getSample (c, i);
                    if (! std::isfinite (v))
                        result.finite = false;
                    else
                    {
                        result.peak = juce::jmax (result.peak, std::abs (v));
                        const int half = (start + i) * 2 < total ? 0 : 1;
                        sums[half] += v * v;
                        ++counts[half];
                    }
                }
        }
        result.firstHalfRms = counts[0] > 0 ? std::sqrt (sums[0] / (double) counts[0]) : 0.0;
        result.secondHalfRms = counts[1] > 0 ? std::sqrt (sums[1] / (double) counts[1]) : 0.0;
        return result;
    }

    using SweepCase = std::tuple<double, int, int, bool>; // rate, block size, channels, double precision

    class Vst3Sweep : public testing::TestWithParam<SweepCase>
    {};
}

TEST_P (Vst3Sweep, OutputStaysFiniteBoundedAndQuiet)
{
    const auto [rate, blockSize, channels, doublePrecision] = GetParam();

    for (const bool everySwitchOn : { false, true })
    {
        auto p = loadInstance (rate, blockSize);
        ASSERT_NE (p, nullptr);

        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (p->setBusesLayout (layout));
        if (doublePrecision)
        {
            ASSERT_TRUE (p->supportsDoublePrecisionProcessing());
            p->setProcessingPrecision (juce::AudioProcessor::doublePrecision);
        }

        if (everySwitchOn)
            for (auto* param : p->getParameters())
                if (param->isBoolean() && param != p->getBypassParameter() && param->getName (100) != "InfoDump")
                    param->setValueNotifyingHost (1.0f);

        p->prepareToPlay (rate, blockSize);

        // Every stretch is long enough for the chain's low-frequency tail (the tape-bias peaks ring
        // for a few hundred milliseconds after a full-scale step) to die away before the quiet
        // signals are judged.
        const double seconds = 0.4;
        for (const auto signal : allSignals)
        {
            const auto r = doublePrecision ? play<double> (*p, signal, rate, blockSize, channels, seconds)
                                           : play<float> (*p, signal, rate, blockSize, channels, seconds);
            const auto where = juce::String (nameOf (signal)) + (everySwitchOn ? ", every switch on" : ", defaults");
            EXPECT_TRUE (r.finite) << where;
            EXPECT_TRUE (r.inputSubnormal) << where;
            EXPECT_LT (r.peak, 16.0) << where; // +24 dBFS: nothing runs away
            if (signal == Signal::silence || signal == Signal::denormals)
            {
                // Hiss is off in both settings: silence in must not turn into a growing noise floor.
                EXPECT_LT (r.secondHalfRms, 1.0e-3) << where;
                EXPECT_LE (r.secondHalfRms, r.firstHalfRms * 1.5 + 1.0e-7) << where;
            }
        }
        p->releaseResources();
    }
}

INSTANTIATE_TEST_SUITE_P (RatesBlocksLayouts, Vst3Sweep,
                          testing::Combine (testing::Values (22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0),
                                            testing::Values (1, 2, 7, 64, 511, 512, 4096, 8192),
                                            testing::Values (1, 2),
                                            testing::Bool()),
                          [] (const testing::TestParamInfo<SweepCase>& info) {
                              return std::to_string ((int) std::get<0> (info.param)) + "Hz_" + std::to_string (std::get<1> (info.param))
                                  + "_" + (std::get<2> (info.param) == 1 ? "mono" : "stereo") + (std::get<3> (info.param) ? "_double" : "_float");
                          });
