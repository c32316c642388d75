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

        // Argument 1: the tape echo switched in (before preparation, which replays it).
        if (state.range (1) != 0)
            if (auto* delay = processor.getParameterState().getParameter ("kx_k507_deciactv_btn"))
                delay->setValueNotifyingHost (1.0f);
        processor.prepareToPlay (48000.0, blockSize);

        // A second of noise, fed block after block: the chain sees programme-like input rather
        // than its own output again and again.
        juce::AudioBuffer<float> noise (2, 48000);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        for (auto _ : state)
        {
            if (position + blockSize > noise.getNumSamples())
                position = 0;
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, noise, c, position, blockSize);
            position += blockSize;
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
        const double secondsPerBlock = blockSize / 48000.0;
        state.counters["x_realtime"] = benchmark::Counter (secondsPerBlock * (double) state.iterations(),
                                                           benchmark::Counter::kIsRate);
    }
}

BENCHMARK (processBlockStereo48k)->ArgNames ({ "block", "dly" })->Args ({ 512, 0 })->Args ({ 512, 1 })
    ->Unit (benchmark::kMicrosecond);
