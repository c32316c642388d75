#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

/**
    A single-channel, single-precision delay line whose fractional read position glides toward
    the delay asked for: each sample the delay in use covers glideFactor of the remaining distance
    (not scaled by the sample rate) and lands on the target within 1e-5 samples.

    Reads interpolate linearly: a delay of 0 returns the input itself, 2.5 the average of the
    samples 2 and 3 behind it.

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
        const int size = (int) buffer.size();
        if (size == 0)
            return;

        buffer[(size_t) writePosition] = (float) sample;
        if (++writePosition >= size)
            writePosition = 0;

        const float target = targetDelay.load (std::memory_order_relaxed);
        currentDelay = currentDelay + (target - currentDelay) * glideFactor;
        if (std::abs (target - currentDelay) < snapDistance)
            currentDelay = target;

        const int whole = (int) currentDelay;
        const float fraction = currentDelay - (float) whole;

        int i = readPosition - whole;
        if (i < 0)
            i += size;
        int j = i - 1;
        if (j < 0)
            j += size;

        const float a = buffer[(size_t) i], b = buffer[(size_t) j];
        sample = (double) (a + (b - a) * fraction);

        if (++readPosition >= size)
            readPosition = 0;
    }

    /** Fraction of the remaining distance covered per sample; owners set it directly (the
        wow and flutter unit uses 0.0008317). */
    float glideFactor = 0.001f;

private:
    /** The glide lands on its target within this many samples. */
    static constexpr float snapDistance = 1.0e-5f;

    std::vector<float> buffer;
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
