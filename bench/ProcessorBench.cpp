// The whole processBlock, as a host calls it: every stage shows its cost here.
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "PluginProcessor.h"

namespace
{
    void processBlockStereo48k (benchmark::State& state)
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const int blockSize = (int) state.range (0);
        PluginProcessor processor;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
        juce::MidiBuffer midi;

        for (auto _ : state)
        {
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        const double secondsPerBlock = blockSize / 48000.0;
        state.counters["x_realtime"] = benchmark::Counter (secondsPerBlock * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }
}

BENCHMARK (processBlockStereo48k)->Arg (512)->Unit (benchmark::kMicrosecond);
