#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "Lanes.h"

/**
    A single-channel, single-precision delay line whose fractional read position glides toward
    the delay asked for: each sample the delay in use covers glideFactor of the remaining distance
    (not scaled by the sample rate) and lands on the target within 1e-5 samples.

    Reads interpolate band-limited: a 16-point Kaiser-windowed sinc (beta 4) whose response is flat
    within 0.1 dB up to 0.41 x rate at every fraction, so a delay that sweeps (wow and flutter)
    does not modulate the level of the highs as linear interpolation did (8 dB at 18 kHz, 48 kHz).
    Whole delays read the stored sample exactly (a delay of 0 returns the input itself); the
    kernel is centred on the read point, so it adds no delay of its own. Within 7 samples of the
    write (and of the ring's far end) the taps that would fall outside the stored samples read the
    nearest stored one.

    Thread rules: prepare() allocates (preparation only); setDelayMs() may be called from any
    thread (the target is a relaxed atomic, picked up at the next sample); process() runs on the
    audio thread. Before preparation, process() passes samples unchanged.
*/
class FractionalDelay
{
public:
    FractionalDelay() = default;

    /** Sizes the ring for maxSeconds at the ProcessSpec's rate (int (rate x maxSeconds) + 1
        values) and clears it. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec, double maxSeconds);

    /** Zeroes the ring and both positions; the glide state stays. */
    void clear() noexcept;

    /** The delay in ms, clamped to 0 ... (size - 1) / rate seconds (non-finite counts as 0). */
    void setDelayMs (float ms) noexcept
    {
        // Inline: the modulated delays call it for every sample.
        const float clamped = std::isfinite (ms) ? juce::jlimit (0.0f, maxDelayMs, ms) : 0.0f;
        delayMs.store (clamped, std::memory_order_relaxed);
        targetDelay.store ((float) (clamped * sampleRate / 1000.0), std::memory_order_relaxed);
    }
    float getDelayMs() const noexcept { return delayMs.load (std::memory_order_relaxed); }

    /** The glided delay currently read, in samples. */
    float getCurrentDelaySamples() const noexcept { return currentDelay; }

    /** Ends the glide: the next sample reads at the delay last asked for. Owners call it where
        a glide would start from a stale or placeholder delay (after preparation). */
    void jumpToTarget() noexcept { currentDelay = targetDelay.load (std::memory_order_relaxed); }

    /** Writes the sample and replaces it by the delayed output. */
    void process (double& sample) noexcept
    {
        if (ringSize == 0)
            return;

        writeAndGlide (sample);
        const int whole = (int) currentDelay;
        sample = (double) read (whole, currentDelay - (float) whole);
        advanceRead();
    }

    /** left.process (l) and right.process (r) in one step, for stereo owners: the results are
        the same to the bit. While both reads lie clear of the ring's ends, the two channels' taps
        are summed as the two lanes of one SSE register, each lane in read()'s order. */
    static void processPair (FractionalDelay& left, double& l, FractionalDelay& right, double& r) noexcept;

    /** Fraction of the remaining distance covered per sample; owners set it directly (the
        wow and flutter unit uses 0.0008317). */
    float glideFactor = 0.001f;

    /** Points of the read kernel; it reaches kernelTaps / 2 - 1 samples toward the write and
        kernelTaps / 2 away from it. */
    static constexpr int kernelTaps = 16;
    /** Fractions tabulated between two samples; the kernel is interpolated between them. */
    static constexpr int kernelPhases = 256;

private:
    static constexpr int half = kernelTaps / 2;

    void writeAndGlide (double sample) noexcept
    {
        const int size = ringSize;
        const auto input = (float) sample;
        buffer[(size_t) writePosition] = input;
        if (writePosition < kernelTaps)
            buffer[(size_t) (writePosition + size)] = input; // the mirror the kernel reads across the wrap
        if (++writePosition >= size)
            writePosition = 0;

        const float target = targetDelay.load (std::memory_order_relaxed);
        currentDelay = currentDelay + (target - currentDelay) * glideFactor;
        if (std::abs (target - currentDelay) < snapDistance)
            currentDelay = target;
    }

    void advanceRead() noexcept
    {
        if (++readPosition >= ringSize)
            readPosition = 0;
    }

    /** True when every tap of a read `whole` samples behind lies in the stored samples. */
    bool readsWithinRing (int whole) const noexcept { return whole >= half - 1 && whole + half < ringSize; }

    /** The kernel row below `fraction` and the position between it and the next row. */
    static const float* kernelRow (float fraction, float& t) noexcept
    {
        const float position = fraction * (float) kernelPhases;
        const int phase = juce::jlimit (0, kernelPhases - 1, (int) position);
        t = position - (float) phase;
        return kernel + phase * kernelTaps;
    }

    /** The oldest of the taps of a read within the ring: the rest follow it contiguously in the
        mirrored ring. */
    const float* oldestTap (int whole) const noexcept
    {
        int oldest = readPosition - whole - half;
        if (oldest < 0)
            oldest += ringSize;
        return buffer.data() + oldest;
    }

    /** The two reads of processPair() within the ring: rows, positions between rows and oldest
        taps of the left and the right line. */
    template <bool sharedWeights>
    static void sumTapPairs (const float* kL, float tL, const float* xL, const float* kR, float tR, const float* xR,
                             double& l, double& r) noexcept;

    /** The sample `whole` + `fraction` samples behind the latest write. */
    float read (int whole, float fraction) const noexcept
    {
        float t;
        const float* k0 = kernelRow (fraction, t);
        const float* k1 = k0 + kernelTaps;

        float sum = 0.0f;
        if (readsWithinRing (whole))
        {
            // Tap m reads the sample whole + half - m behind the write: oldest first.
            const float* x = oldestTap (whole);
            for (int m = 0; m < kernelTaps; ++m)
                sum += x[m] * (k0[m] + (k1[m] - k0[m]) * t);
        }
        else
        {
            for (int m = 0; m < kernelTaps; ++m)
            {
                const int behind = juce::jlimit (0, ringSize - 1, whole + half - m);
                int i = readPosition - behind;
                if (i < 0)
                    i += ringSize;
                sum += buffer[(size_t) i] * (k0[m] + (k1[m] - k0[m]) * t);
            }
        }
        return sum;
    }

    /** (kernelPhases + 1) rows of kernelTaps weights, oldest tap first; row p is the fraction
        p / kernelPhases. Filled once at start-up. */
    static const float* const kernel;

    /** The glide lands on its target within this many samples. */
    static constexpr float snapDistance = 1.0e-5f;

    std::vector<float> buffer; // ringSize samples and a mirror of the first kernelTaps
    int ringSize = 0;
    int writePosition = 0;
    int readPosition = 0;
    double sampleRate = 44100.0;
    // The longest delay the ring holds, (size - 1) / rate, in ms (0 before preparation).
    float maxDelayMs = 0.0f;
    std::atomic<float> delayMs { 0.0f };
    std::atomic<float> targetDelay { 0.0f };
    float currentDelay = 0.0f;
    juce::dsp::ProcessSpec spec { 0.0, 0, 0 };

    JUCE_LEAK_DETECTOR (FractionalDelay)
};

// Inline: the modulated delays run a pair for every stereo sample.
template <bool sharedWeights>
inline void FractionalDelay::sumTapPairs (const float* kL, float tL, const float* xL, const float* kR, float tR, const float* xR,
                                          double& l, double& r) noexcept
{
    const __m128 fractionL = _mm_set1_ps (tL), fractionR = _mm_set1_ps (tR);

    // Lanes 0 and 1 add the left and the right products tap by tap, oldest first, as read()
    // does; lanes 2 and 3 are not used.
    __m128 sum = _mm_setzero_ps();
    for (int m = 0; m < kernelTaps; m += 4)
    {
        const __m128 k0L = _mm_loadu_ps (kL + m), k1L = _mm_loadu_ps (kL + kernelTaps + m);
        const __m128 weightsL = _mm_add_ps (k0L, _mm_mul_ps (_mm_sub_ps (k1L, k0L), fractionL));
        __m128 weightsR = weightsL;
        if constexpr (! sharedWeights)
        {
            const __m128 k0R = _mm_loadu_ps (kR + m), k1R = _mm_loadu_ps (kR + kernelTaps + m);
            weightsR = _mm_add_ps (k0R, _mm_mul_ps (_mm_sub_ps (k1R, k0R), fractionR));
        }
        const __m128 productsL = _mm_mul_ps (_mm_loadu_ps (xL + m), weightsL);
        const __m128 productsR = _mm_mul_ps (_mm_loadu_ps (xR + m), weightsR);
        const __m128 first = _mm_unpacklo_ps (productsL, productsR);  // L0 R0 L1 R1
        const __m128 second = _mm_unpackhi_ps (productsL, productsR); // L2 R2 L3 R3
        sum = _mm_add_ps (sum, first);
        sum = _mm_add_ps (sum, _mm_movehl_ps (first, first));
        sum = _mm_add_ps (sum, second);
        sum = _mm_add_ps (sum, _mm_movehl_ps (second, second));
    }

    l = (double) _mm_cvtss_f32 (sum);
    r = (double) _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline void FractionalDelay::processPair (FractionalDelay& left, double& l, FractionalDelay& right, double& r) noexcept
{
    if (left.ringSize == 0 || right.ringSize == 0)
    {
        left.process (l);
        right.process (r);
        return;
    }

    left.writeAndGlide (l);
    right.writeAndGlide (r);
    const int wholeL = (int) left.currentDelay, wholeR = (int) right.currentDelay;

    if (! left.readsWithinRing (wholeL) || ! right.readsWithinRing (wholeR))
    {
        l = (double) left.read (wholeL, left.currentDelay - (float) wholeL);
        r = (double) right.read (wholeR, right.currentDelay - (float) wholeR);
    }
    else
    {
        float tL, tR;
        const float* kL = kernelRow (left.currentDelay - (float) wholeL, tL);
        const float* xL = left.oldestTap (wholeL);
        const float* xR = right.oldestTap (wholeR);
        // Lines that read at the same delay (a stereo pair swung by one LFO) share their weights.
        if (left.currentDelay == right.currentDelay)
        {
            sumTapPairs<true> (kL, tL, xL, kL, tL, xR, l, r);
        }
        else
        {
            const float* kR = kernelRow (right.currentDelay - (float) wholeR, tR);
            sumTapPairs<false> (kL, tL, xL, kR, tR, xR, l, r);
        }
    }

    left.advanceRead();
    right.advanceRead();
}
