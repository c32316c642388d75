// The level detectors alone, on noise and on a drum-loop shape (decaying bursts over a quiet
// floor), at 48 kHz in stereo blocks of 512: see the per_sample counter (one sample of one
// channel, or of one detector). Noise is the hard case for anything that branches on the level; a
// drum loop is what most tracks look like, so a change must keep both honest.
#include <benchmark/benchmark.h>

#include "BandDetector.h"
#include "DynamicsDetector.h"

#include <array>
#include <cmath>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int channels = 2;
    // Two seconds of programme, played block after block: the detectors see the bursts come and go.
    constexpr int programmeLength = 2 * (int) rate;
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockSize, (juce::uint32) channels };

    enum Signal { noise = 0,
                  drumLoop = 1 };

    /** Noise at -12 dBFS, or at 120 bpm a burst on every eighth note (kick-like on the beats,
        lighter between) decaying with a 40 ms time constant over noise at -60 dBFS. */
    juce::AudioBuffer<double> programme (Signal signal)
    {
        juce::AudioBuffer<double> buffer (channels, programmeLength);
        juce::Random random (7);
        const int eighth = (int) (rate * 0.25);
        for (int i = 0; i < programmeLength; ++i)
        {
            const int sinceHit = i % eighth;
            const double accent = (i / eighth) % 2 == 0 ? 1.0 : 0.4;
            const double level = signal == noise ? 0.25 : 0.001 + accent * std::exp (-sinceHit / (0.040 * rate));
            for (int c = 0; c < channels; ++c)
                buffer.setSample (c, i, level * (2.0 * random.nextDouble() - 1.0));
        }
        return buffer;
    }

    void setCounters (benchmark::State& state, int samplesPerBlock)
    {
        state.SetItemsProcessed (state.iterations() * samplesPerBlock);
        state.counters["per_sample"] = benchmark::Counter (samplesPerBlock, benchmark::Counter::kIsIterationInvariantRate
                                                                                | benchmark::Counter::kInvert);
    }

    /** Runs `process` on each block of the programme in turn (a fresh copy, so the signal never
        changes), after one pass through it. */
    template <typename Process>
    void runProgramme (benchmark::State& state, Process&& process, int samplesPerBlock)
    {
        juce::ScopedNoDenormals noDenormals;
        const auto source = programme ((Signal) state.range (0));
        juce::AudioBuffer<double> work (channels, blockSize);
        int position = 0;
        const auto next = [&] {
            for (int c = 0; c < channels; ++c)
                work.copyFrom (c, 0, source, c, position, blockSize);
            position = (position + blockSize) % (programmeLength - blockSize);
            process (work);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        };
        for (int i = 0; i < programmeLength / blockSize; ++i)
            next();
        for (auto _ : state)
            next();
        setCounters (state, samplesPerBlock);
    }

    /** The five equaliser bands' ten detectors (compressors with a 6 dB knee, a band's two on
        the left and the right channel) summing a block, as the bands run them. */
    void BM_BandDetectors (benchmark::State& state)
    {
        constexpr int bands = 5;
        std::array<BandDetector, 2 * bands> detectors;
        std::array<BandDetector*, 2 * bands> pointers {};
        for (size_t k = 0; k < detectors.size(); ++k)
        {
            auto& d = detectors[k];
            d.follower.prepare (spec);
            d.thresholdDb = -24.0 + 3.0 * (double) (k / 2);
            d.ratio = 3.0;
            d.kneeDb = 6.0;
            d.attackMs = 5.0;
            d.releaseMs = 80.0;
            d.update();
            pointers[k] = &d;
        }
        std::array<double, 2 * bands> sums {};
        runProgramme (
            state,
            [&] (juce::AudioBuffer<double>& b) {
                std::array<const double*, 2 * bands> inputs {};
                for (size_t k = 0; k < inputs.size(); ++k)
                    inputs[k] = b.getReadPointer ((int) (k % 2));
                BandDetector::sumGainDbOfGroup (pointers.data(), inputs.data(), sums.data(), (int) sums.size(), blockSize);
                benchmark::DoNotOptimize (sums.data());
            },
            blockSize * 2 * bands);
    }

    /** The bandwidth limiter's hard-knee compressor over a stereo block. */
    void BM_DetectorCompressor (benchmark::State& state)
    {
        DynamicsDetector d;
        d.prepare (spec);
        d.thresholdDb = -18.0;
        d.ratio = 4.0;
        d.update();
        runProgramme (
            state,
            [&] (juce::AudioBuffer<double>& b) {
                juce::dsp::AudioBlock<double> block (b);
                d.process (juce::dsp::ProcessContextReplacing<double> (block));
            },
            blockSize * channels);
    }

    /** The tape engine's full gain computer, sample by sample on both channels. */
    void BM_DetectorGainComputer (benchmark::State& state)
    {
        DynamicsDetector d;
        d.prepare (spec);
        d.thresholdDb = -18.0;
        d.ratio = 4.11;
        d.kneeDb = 0.04;
        d.rangeDb = 6.0;
        d.randomAttack = true;
        d.update();
        runProgramme (
            state,
            [&] (juce::AudioBuffer<double>& b) {
                for (int c = 0; c < channels; ++c)
                {
                    auto* x = b.getWritePointer (c);
                    for (int i = 0; i < blockSize; ++i)
                    {
                        bool floorHit;
                        x[i] = d.processSample (c, x[i], x[i], floorHit);
                    }
                }
            },
            blockSize * channels);
    }
}

BENCHMARK (BM_BandDetectors)->ArgName ("drumLoop")->Arg (noise)->Arg (drumLoop);
BENCHMARK (BM_DetectorCompressor)->ArgName ("drumLoop")->Arg (noise)->Arg (drumLoop);
BENCHMARK (BM_DetectorGainComputer)->ArgName ("drumLoop")->Arg (noise)->Arg (drumLoop);
