// The full chain's cost, as a host pays it (one core, stereo, float blocks): at defaults, with DLY SW
// on and with every stage on, over block sizes and sample rates, and the memory one prepared
// instance holds.
//   k507_bench --benchmark_filter='FullChain|InstanceMemory'
// ns_per_frame (thread CPU time per stereo frame) and x_realtime are printed as plain numbers in
// each run's label; MiB_per_instance is a counter.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <malloc.h>
#include <time.h>

#include <cstdio>

#include "ChainSettings.h"

namespace
{
    using chainsettings::Setting;

    double threadCpuSeconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
    }

    void FullChain (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto setting = (Setting) state.range (0);
        const double rate = (double) state.range (1);
        const int blockSize = (int) state.range (2);

        PluginProcessor processor;
        processor.setPlayConfigDetails (2, 2, rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        chainsettings::apply (processor, setting);

        // A second of noise at -12 dBFS, played block by block (the copy costs a fraction of a
        // nanosecond per frame).
        const int sourceLength = juce::jmax (blockSize, (int) rate) / blockSize * blockSize;
        juce::AudioBuffer<float> source (2, sourceLength);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sourceLength; ++i)
                source.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        auto refill = [&] {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, source, c, position, blockSize);
            position = (position + blockSize) % sourceLength;
        };

        // Settle the switches' transitions and the level morph before timing.
        for (int i = 0; i < (int) (rate / blockSize) + 1; ++i)
        {
            refill();
            processor.processBlock (buffer, midi);
        }

        const double start = threadCpuSeconds();
        for (auto _ : state)
        {
            refill();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        const double cpu = threadCpuSeconds() - start;

        const double frames = (double) state.iterations() * blockSize;
        char label[96];
        std::snprintf (label, sizeof (label), "%s ns_per_frame=%.1f x_realtime=%.1f", chainsettings::nameOf (setting),
                       frames > 0.0 ? 1.0e9 * cpu / frames : 0.0, cpu > 0.0 ? frames / rate / cpu : 0.0);
        state.SetLabel (label);
    }

    /** Bytes the heap holds now (arena and mapped blocks). */
    double heapBytes() noexcept
    {
        const auto info = mallinfo2();
        return (double) info.uordblks + (double) info.hblkhd;
    }

    void InstanceMemory (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const double rate = (double) state.range (0);
        const int blockSize = 512;

        // A first instance brings up what every instance shares (the message manager, fonts,
        // caches), so the figure is what one more instance costs.
        PluginProcessor first;
        first.setPlayConfigDetails (2, 2, rate, blockSize);
        first.prepareToPlay (rate, blockSize);

        double bytes = 0.0;
        for (auto _ : state)
        {
            const double before = heapBytes();
            auto processor = std::make_unique<PluginProcessor>();
            processor->setPlayConfigDetails (2, 2, rate, blockSize);
            processor->prepareToPlay (rate, blockSize);
            bytes = heapBytes() - before;
            benchmark::DoNotOptimize (processor.get());
        }
        state.counters["MiB_per_instance"] = bytes / (1024.0 * 1024.0);
    }
}

// Settings at 48 kHz / 512; every setting over block sizes at 48 kHz and over sample rates at 512.
BENCHMARK (FullChain)->ArgNames ({ "setting", "rate", "block" })->ArgsProduct ({ { chainsettings::defaults, chainsettings::delayOn, chainsettings::everyStageOn }, { 48000 }, { 16, 64, 512, 4096 } })->ArgsProduct ({ { chainsettings::defaults, chainsettings::delayOn, chainsettings::everyStageOn }, { 44100, 96000, 192000 }, { 512 } })->Unit (benchmark::kMicrosecond)->MinTime (0.5);

BENCHMARK (InstanceMemory)->ArgName ("rate")->Arg (44100)->Arg (192000)->Iterations (3)->Unit (benchmark::kMillisecond);
