// The full chain's cost, as a host pays it (one core, stereo, float blocks): at defaults, with DLY SW
// on and with every stage on, and how it scales with block size and sample rate.
//   k507_bench --benchmark_filter=FullChain
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include "ParameterIds.h"
#include "PluginProcessor.h"

namespace
{
    enum Setting { defaults = 0, delayOn = 1, everyStageOn = 2 };

    void setValue (PluginProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.getParameterState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    void apply (PluginProcessor& p, Setting setting)
    {
        if (setting == defaults)
            return;
        setValue (p, ids::delaySwitch, 1.0f);
        setValue (p, ids::delayFeedback, 40.0f);
        if (setting == delayOn)
            return;
        // Every stage that can be switched in, working on the signal. Tape SW stays off ("THRU"):
        // that is the state in which the tape block runs.
        for (const auto* id : { &ids::lofiSwitch, &ids::centerSwitch, &ids::shelfPosition })
            setValue (p, *id, 1.0f);
        setValue (p, ids::tapeFormula, 1.0f);
        setValue (p, ids::tapeSpeed, 1.0f);
        setValue (p, ids::hiss, 30.0f);
        setValue (p, ids::delayOffset, 3.0f);
        setValue (p, ids::lowShelfGain, 3.0f);
        setValue (p, ids::highShelfGain, -2.0f);
        setValue (p, ids::input, 6.0f);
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
        apply (processor, setting);

        // A second of noise, played block by block (the copy costs a fraction of a nanosecond per
        // frame and keeps the timer running).
        const int sourceLength = juce::jmax (blockSize, (int) rate) / blockSize * blockSize;
        juce::AudioBuffer<float> source (2, sourceLength);
        juce::Random random (1);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < sourceLength; ++i)
                source.setSample (c, i, 0.25f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;
        auto refill = [&]
        {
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

        for (auto _ : state)
        {
            refill();
            processor.processBlock (buffer, midi);
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
        }

        const double frames = (double) state.iterations() * blockSize;
        state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["x_realtime"] = benchmark::Counter (frames / rate, benchmark::Counter::kIsRate);
    }
}

// Settings at 48 kHz / 512; block sizes at defaults; sample rates at defaults.
BENCHMARK (FullChain)->ArgNames ({ "setting", "rate", "block" })
    ->Args ({ defaults, 48000, 512 })->Args ({ delayOn, 48000, 512 })->Args ({ everyStageOn, 48000, 512 })
    ->Args ({ defaults, 48000, 64 })->Args ({ defaults, 48000, 4096 })
    ->Args ({ defaults, 44100, 512 })->Args ({ defaults, 96000, 512 })->Args ({ defaults, 192000, 512 })
    ->Unit (benchmark::kMicrosecond)->MinTime (1.0);
