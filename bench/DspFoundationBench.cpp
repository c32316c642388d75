// Cost of each DSP building block at 48 kHz in blocks of 512: see the ns_per_channel_sample counter.
#include <benchmark/benchmark.h>

#include "BWLimiter.h"
#include "BandDetector.h"
#include "CrestFactorAnalyser.h"
#include "DynamicsDetector.h"
#include "EnvelopeFollower.h"
#include "FractionalDelay.h"
#include "DetectorSetup.h"
#include "GainRamp.h"
#include "LatencyBuffer.h"
#include "MSmoother.h"
#include "ModBiquad.h"
#include "OnePoleHP.h"
#include "OnePoleLP.h"
#include "stk/DelayL.h"
#include "stk/Iir.h"
#include "stk/Noise.h"
#include "stk/SineWave.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    // Some mono benchmarks prepare with this two-channel spec too, but feed one channel and count
    // one.
    const juce::dsp::ProcessSpec stereoSpec { rate, (juce::uint32) blockSize, 2 };

    // The fixed seed gives the same samples on every run, so timings compare on equal input. A
    // draw of 0.75 becomes 0.25, and all values lie from -0.5 up to just under 0.5. Channel 0 is
    // filled first, so it is the same in mono and stereo.
    juce::AudioBuffer<double> noiseBlock (int channels)
    {
        juce::AudioBuffer<double> b (channels, blockSize);
        juce::Random random (1);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (c, i, 0.5 * (2.0 * random.nextDouble() - 1.0));
        return b;
    }

    /** Reports the time per processed sample of one channel (shown in seconds with an SI
        prefix, e.g. "4.2ns"). */
    void perChannelSample (benchmark::State& state, int channels)
    {
        // Must follow the timing loop, when the iteration count is final. 1000 stereo iterations
        // make 1000 * 512 * 2 = 1,024,000 items; the rate flag divides them by the time and the
        // invert flag flips that, so 4.096 ms reads as 4 ns.
        const double items = (double) state.iterations() * blockSize * channels;
        state.SetItemsProcessed ((int64_t) items);
        state.counters["per_channel_sample"] = benchmark::Counter (items,
                                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** Runs `body` on a fresh copy of a noise block each iteration. The copy (about 0.1 ns per
        channel-sample) is timed too: pausing the clock would cost more than most blocks. */
    template <typename Body>
    void runBlocks (benchmark::State& state, int channels, Body&& body)
    {
        // Flushes denormals to zero for the whole run; otherwise decaying filter or envelope
        // states could slow the arithmetic and distort the figure.
        juce::ScopedNoDenormals noDenormals;
        const auto source = noiseBlock (channels);
        juce::AudioBuffer<double> work (channels, blockSize);
        for (auto _ : state)
        {
            // Bodies work in place, so without this copy each block would process the previous
            // output. The unit under test is not reset: its state runs on from block to block.
            // Passing true reuses the storage, keeping allocation out of the timing.
            work.makeCopyOf (source, true);
            body (work);
            benchmark::DoNotOptimize (work.getReadPointer (0));
        }
        perChannelSample (state, channels);
    }

    // Wraps a per-sample `body (channel, sample)` for runBlocks and stores what it returns in
    // place. All 512 samples of channel 0 go before channel 1, so a unit holding state per channel
    // needs the index.
    template <typename Body>
    void runSamples (benchmark::State& state, int channels, Body&& body)
    {
        runBlocks (state, channels, [&] (juce::AudioBuffer<double>& b) {
            for (int c = 0; c < channels; ++c)
            {
                auto* d = b.getWritePointer (c);
                for (int i = 0; i < blockSize; ++i)
                    d[i] = body (c, d[i]);
            }
        });
    }

    void BM_MSmoother (benchmark::State& state)
    {
        MSmoother s;
        s.prepare (stereoSpec);
        runSamples (state, 1, [&] (int, double x) { return s.process (x); });
    }

    void BM_GainRamp (benchmark::State& state)
    {
        GainRamp ramp;
        float target = 0.5f;
        // The target alternates 1.0, 0.5, 1.0 and so on, so each block gets a new one and the ramp
        // has a change to work on.
        runBlocks (state, 2, [&] (auto& b) { ramp.setTargetGain (target = 1.5f - target); ramp.process (b); });
    }

    void BM_LatencyBuffer (benchmark::State& state)
    {
        LatencyBuffer delay;
        delay.prepare (stereoSpec);
        // 52.8 samples at 48 kHz, so not a whole number.
        delay.setLatencySeconds (0.0011f);
        runBlocks (state, 2, [&] (auto& b) { delay.process (b); });
    }

    void BM_FractionalDelay (benchmark::State& state)
    {
        FractionalDelay lines[2];
        for (auto& l : lines)
        {
            l.prepare (stereoSpec, 0.2);
            l.setDelayMs (7.3f);
        }
        // Each channel has its own line, so their histories stay apart. The lambda returns x
        // itself, so the block leaves as it came; 7.3 ms is 350.4 samples.
        runSamples (state, 2, [&] (int c, double x) { lines[c].process (x); return x; });
    }

    void BM_OnePoleLP (benchmark::State& state)
    {
        // The rate is set before the filter is built on the context, and the cutoff comes after
        // both. Being declared first, the context is also destroyed last.
        StkContext context;
        context.setSampleRate (rate);
        OnePoleLP lp (context);
        lp.setCutoff (15.0);
        runSamples (state, 1, [&] (int, double x) { return lp.process (x); });
    }

    void BM_OnePoleHP (benchmark::State& state)
    {
        StkContext context;
        context.setSampleRate (rate);
        OnePoleHP hp (context);
        hp.setCutoff (50.0);
        runSamples (state, 1, [&] (int, double x) { return (double) hp.process (x); });
    }

    void BM_DelayL (benchmark::State& state)
    {
        StkContext context;
        context.setSampleRate (rate);
        stk::DelayL delay (context, 0.0, 4095);
        delay.prepare (stereoSpec);
        delay.glide = true;
        // Below the 4095 the line is built with, and half-way between two whole samples.
        delay.setDelayTarget (1234.5);
        runSamples (state, 1, [&] (int, double x) { return delay.tick (x); });
    }

    void BM_Iir7thOrder (benchmark::State& state)
    {
        StkContext context;
        stk::Iir iir (context);
        // Eight coefficients a side make order seven. After the leading 1.0 the second list's
        // magnitudes add up to 0.885; staying below 1 keeps the recursion stable, so the output
        // can't grow from block to block. Keep that sum below 1 when changing them.
        iir.setCoefficients ({ 0.01, 0.02, 0.03, 0.04, 0.03, 0.02, 0.01, 0.005 },
                             { 1.0, -0.5, 0.2, -0.1, 0.05, -0.02, 0.01, -0.005 });
        runSamples (state, 1, [&] (int, double x) { return iir.tick (x); });
    }

    void BM_Noise (benchmark::State& state)
    {
        StkContext context;
        stk::Noise noise (context);
        // The sum makes the stored output depend on the generator; the addition is timed with it.
        runSamples (state, 1, [&] (int, double x) { return x + noise.tick(); });
    }

    void BM_SineWave (benchmark::State& state)
    {
        StkContext context;
        context.setSampleRate (rate);
        stk::SineWave sine (context);
        // 997 shares no factor with 48000, so the phases repeat only after a full second, not
        // every few cycles.
        sine.setFrequency (997.0);
        runSamples (state, 1, [&] (int, double x) { return x * sine.tick(); });
    }

    void BM_ModBiquad (benchmark::State& state)
    {
        ModBiquad filter (ModBiquad::peak);
        filter.setFrequency (1000.0f, 1200.0f);
        filter.setGain (2.0, 0.5);
        filter.prepare (stereoSpec);
        // Moving offsets every block keep the coefficients gliding, the filter's usual state.
        float offset = 0.0f;
        // The offset flips between 0 and 0.01, with the second argument its negative. A constant
        // pair would let the coefficients settle and time an easier case.
        runBlocks (state, 2, [&] (auto& b) { filter.setFrequencyOffsets (offset, -offset); offset = 0.01f - offset; filter.process (b); });
    }

    void BM_EnvelopeFollower (benchmark::State& state)
    {
        EnvelopeFollower f;
        f.prepare (stereoSpec);
        runSamples (state, 1, [&] (int, double x) { return f.processSample (x); });
    }

    void BM_CrestFactorAnalyser (benchmark::State& state)
    {
        CrestFactorAnalyser crest;
        crest.prepare (rate);
        // The analyser gets a read pointer, so the block is left unchanged.
        runBlocks (state, 1, [&] (auto& b) { crest.process (b.getReadPointer (0), blockSize); });
    }

    void BM_DynamicsDetectorProcess (benchmark::State& state)
    {
        DynamicsDetector d;
        // The noise peaks near -6 dBFS, above this threshold, so there is gain reduction to
        // compute. On the static curve, 6 dB over at ratio 4 leaves 1.5 dB over, a 4.5 dB cut.
        benchsetup::prepareCompressor (d, stereoSpec, -12.0, 4.0);
        runBlocks (state, 2, [&] (auto& b) {
            // A view of the buffer, not a copy, so the detector writes straight into it.
            juce::dsp::AudioBlock<double> block (b);
            d.process (juce::dsp::ProcessContextReplacing<double> (block));
        });
    }

    void BM_DynamicsDetectorProcessSample (benchmark::State& state)
    {
        DynamicsDetector d;
        benchsetup::prepareTapeGainComputer (d, stereoSpec, -12.0);
        // One detector serves both channels, told apart by c. The same sample fills both inputs,
        // and the flag is not read here.
        runSamples (state, 2, [&] (int c, double x) { bool hit; return d.processSample (c, x, x, hit); });
    }

    void BM_BWLimiter (benchmark::State& state)
    {
        BWLimiter limiter;
        limiter.thresholdDb = -6.0;
        limiter.releaseMs = 10.0;
        limiter.update();
        limiter.prepare (stereoSpec);
        runBlocks (state, 2, [&] (auto& b) { limiter.process (b); });
    }

    void BM_BandDetector (benchmark::State& state)
    {
        BandDetector detector;
        detector.follower.prepare (stereoSpec);
        detector.thresholdDb = -20.0;
        detector.ratio = 2.0;
        detector.kneeDb = 6.0;
        // Follows the threshold, ratio and knee, which are plain fields set directly.
        detector.update();
        runSamples (state, 1, [&] (int, double x) { return x * detector.getGain (x); });
    }
}

// Only functions registered here run. With no arguments or iteration count given, the library
// repeats each until its timing is steady enough; a filter such as BM_OnePole picks out both
// one-pole filters.
BENCHMARK (BM_MSmoother);
BENCHMARK (BM_GainRamp);
BENCHMARK (BM_LatencyBuffer);
BENCHMARK (BM_FractionalDelay);
BENCHMARK (BM_OnePoleLP);
BENCHMARK (BM_OnePoleHP);
BENCHMARK (BM_DelayL);
BENCHMARK (BM_Iir7thOrder);
BENCHMARK (BM_Noise);
BENCHMARK (BM_SineWave);
BENCHMARK (BM_ModBiquad);
BENCHMARK (BM_EnvelopeFollower);
BENCHMARK (BM_CrestFactorAnalyser);
BENCHMARK (BM_DynamicsDetectorProcess);
BENCHMARK (BM_DynamicsDetectorProcessSample);
BENCHMARK (BM_BWLimiter);
BENCHMARK (BM_BandDetector);
