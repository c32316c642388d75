// The tape-colour equaliser, the dynamic band, the saturators, the hiss and the tape-bias equaliser,
// each on its own: 48 kHz, stereo blocks of 512. The per_sample counter is the time one sample of
// one channel takes (a fresh copy of the input is made every block; it costs well under 0.1 ns).
#include <benchmark/benchmark.h>

#include "StageBench.h"

#include "API5500.h"
#include "DualDrive.h"
#include "HissGenerator.h"
#include "K_652.h"
#include "PeakHolder.h"
#include "SubProcessor.h"
#include "TapeBiasEQ.h"

namespace
{
    using namespace stagebench;

    // Mode 5 takes the bell branch, where a positive gain of 0.63 at the band's Q of 0.5 adds 0.63
    // / 0.5 = 1.26 times the band-pass signal. The 30 untimed blocks are 15360 frames, for the
    // gain glide to run out before timing starts.
    void api5500Bell (benchmark::State& state)
    {
        API5500<double> band ("peak");
        band.setMode (5);
        band.prepare (spec);
        band.setCutoff (800.0);
        band.setGain (0.63);
        runBlocks (
            state, [&] (auto& b) { band.process (b); }, 30); // settled gain: the steady path
    }

    // Same band, but each block flips the gain's sign before processing, so a new glide starts
    // every time and the per-frame gain path is timed. No warm-up is asked for, since there is no
    // steady state to reach.
    void api5500Gliding (benchmark::State& state)
    {
        API5500<double> band ("peak");
        band.setMode (5);
        band.prepare (spec);
        band.setCutoff (800.0);
        double gain = 0.63;
        runBlocks (
            state, [&] (auto& b) { band.setGain (gain = -gain); band.process (b); }, 0);
    }

    // The key is copied from the block before the band changes it, so both inputs carry the same
    // signal. That second copy falls inside the timed part; the key's allocation does not.
    void subProcessor (benchmark::State& state)
    {
        SubProcessor band;
        band.prepare (spec);
        // Position is the parameter index: values[i] goes to setParameter (i, ...), so reordering
        // the parameters means reordering this list.
        const float values[SubProcessor::numParameters] = { 1, 1000, 1, 3, 1, -20, 5, 80, 3, 6, 8000, 100, 0 };
        for (int i = 0; i < SubProcessor::numParameters; ++i)
            band.setParameter (i, values[i]);
        juce::AudioBuffer<double> key (channels, blockSize);
        runBlocks (state, [&] (auto& b) { key.makeCopyOf (b, true); band.process (b, key); });
    }

    void peakHolder (benchmark::State& state)
    {
        PeakHolder holder;
        holder.setReleaseTime (600.0f);
        holder.setHoldTime (10.0f);
        holder.prepare (spec);
        double x = -6.0;
        for (auto _ : state)
        {
            holder.update (x, blockSize);
            // A ramp of 0.01 per update takes about 500 updates from -6 to -1, then drops back, so
            // the holder meets both rising input and a sudden fall.
            x = x < -1.0 ? x + 0.01 : -6.0;
            benchmark::DoNotOptimize (holder.getValue());
        }
        // One update covers a whole stereo block.
        setCounters (state);
    }

    // No setMode() call here: this times the mode a new saturator starts in. The context is
    // declared first so that it is destroyed after the saturator built on it.
    void k652Cubic (benchmark::State& state)
    {
        StkContext context;
        K_652 saturator (context);
        saturator.prepare (spec);
        saturator.setDrive (0.5f);
        runBlocks (state, [&] (auto& b) { saturator.process (b); });
    }

    void k652Fold (benchmark::State& state)
    {
        StkContext context;
        K_652 saturator (context);
        saturator.setMode (1);
        saturator.prepare (spec);
        saturator.setDrive (0.5f);
        runBlocks (state, [&] (auto& b) { saturator.process (b); });
    }

    // Same settings as k652Cubic, but one call per sample, channels alternating within each frame.
    // The difference between the two results is the price of tick() over process(), including the
    // pointer lookup per sample.
    void k652CubicTick (benchmark::State& state)
    {
        StkContext context;
        K_652 saturator (context);
        saturator.prepare (spec);
        saturator.setDrive (0.5f);
        runBlocks (state, [&] (auto& b) {
            for (int i = 0; i < blockSize; ++i)
                for (int c = 0; c < channels; ++c)
                    saturator.tick (b.getWritePointer (c) + i, c);
        });
    }

    void dualDrive (benchmark::State& state)
    {
        StkContext context;
        DualDrive drive (context);
        drive.prepare (spec);
        drive.setDrive (1.4f);
        runBlocks (state, [&] (auto& b) { drive.process (b); });
    }

    void hissGenerator (benchmark::State& state)
    {
        StkContext context;
        HissGenerator hiss (context);
        hiss.prepare (spec);
        hiss.setMode (0);
        hiss.setLevel (50.0);
        hiss.setFormulaGain (1.0);
        hiss.setExtraHighShelf (true);
        runBlocks (state, [&] (auto& b) { hiss.process (b); });
    }

    void tapeBiasEQ (benchmark::State& state)
    {
        TapeBiasEQ eq;
        eq.prepare (spec);
        runBlocks (state, [&] (auto& b) { eq.process (b); });
    }
}

BENCHMARK (api5500Bell);
BENCHMARK (api5500Gliding);
BENCHMARK (subProcessor);
BENCHMARK (peakHolder);
BENCHMARK (k652Cubic);
BENCHMARK (k652Fold);
BENCHMARK (k652CubicTick);
BENCHMARK (dualDrive);
BENCHMARK (hissGenerator);
BENCHMARK (tapeBiasEQ);
