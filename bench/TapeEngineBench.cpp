// The tape engine alone, stereo, on a signal loud enough that its compressor and saturators work.
#include <benchmark/benchmark.h>

#include "TapeEngine.h"

namespace
{
    void tapeEngineStereo (benchmark::State& state)
    {
        const double sampleRate = (double) state.range (0);
        const int blockSize = (int) state.range (1);

        TapeEngine engine;
        engine.reset();
        engine.prepare ({ sampleRate, (juce::uint32) blockSize, 2 });

        // One second of programme-like input, replayed block by block: a tone with noise, its
        // second half loud enough that the compressor reduces it and the saturators follow.
        const int length = (int) sampleRate;
        juce::AudioBuffer<double> source (2, length);
        juce::Random random (1);
        for (int i = 0; i < length; ++i)
        {
            const double level = i < length / 2 ? 0.5 : 1.6;
            const double tone = 0.6 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * i / sampleRate);
            for (int c = 0; c < 2; ++c)
                source.setSample (c, i, level * (tone + 0.3 * (2.0 * random.nextDouble() - 1.0)));
        }

        juce::AudioBuffer<double> block (2, blockSize);
        int position = 0;

        for (auto _ : state)
        {
            if (position + blockSize > length)
                position = 0;
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, position, blockSize);
            position += blockSize;

            engine.process (block);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        state.counters["x_realtime"] = benchmark::Counter ((double) blockSize / sampleRate * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }
}

BENCHMARK (tapeEngineStereo)
    ->ArgNames ({ "rate", "block" })
    ->Args ({ 44100, 64 })
    ->Args ({ 44100, 512 })
    ->Args ({ 96000, 64 })
    ->Args ({ 96000, 512 })
    ->Unit (benchmark::kMicrosecond);
