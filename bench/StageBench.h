#pragma once

// What the per-stage benchmarks share: 48 kHz, stereo blocks of 512 of noise over a 1 kHz sine, and
// a per_sample counter giving the time one sample of one channel takes.
#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace stagebench
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int channels = 2;
    inline const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, (juce::uint32) channels };

    inline juce::AudioBuffer<double> makeInput()
    {
        juce::AudioBuffer<double> input (channels, blockSize);
        juce::Random random (1);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                input.setSample (c, i, 0.25 * (2.0 * random.nextDouble() - 1.0) + 0.5 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
        return input;
    }

    inline void setCounters (benchmark::State& state, int samplesPerIteration = blockSize * channels)
    {
        state.SetItemsProcessed (state.iterations() * samplesPerIteration);
        state.counters["per_sample"] = benchmark::Counter (samplesPerIteration,
                                                           benchmark::Counter::kIsIterationInvariantRate
                                                               | benchmark::Counter::kInvert);
    }

    /** Runs `process` on a fresh copy of the input in each iteration, after `warmUp` blocks. */
    template <typename Process>
    void runBlocks (benchmark::State& state, Process&& process, int warmUp = 200)
    {
        const auto input = makeInput();
        juce::AudioBuffer<double> buffer (channels, blockSize);
        juce::ScopedNoDenormals noDenormals;
        for (int i = 0; i < warmUp; ++i)
        {
            buffer.makeCopyOf (input, true);
            process (buffer);
        }
        for (auto _ : state)
        {
            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, input, c, 0, blockSize);
            process (buffer);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }
        setCounters (state);
    }
}
