#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "ModBiquad.h"

/**
    The low-frequency response of the tape bias: three peaking filters.

    peaks[0], the main peak at `frequency`, takes its gain and Q from a curve of the bias amount
    (0 ... -12: 0 dB down to -8.96 dB, its Q moving from a row's start to its end value, slowly at
    first); peaks[1], a companion at the same frequency with twice the Q, lifts by up to 1.2 as the
    cut deepens and runs only while the amount is below 0; peaks[2] is a fixed small lift at 11.2 Hz.

    Usage: set the members with the setters, then call update(). Threads: the setters and update()
    may be called from any thread while the audio thread processes (ModBiquad hands the new
    coefficients to the audio thread at its next block, and they glide in); prepare() runs while
    nothing is processed.
*/
class TapeBiasEQ
{
public:
    TapeBiasEQ();
    ~TapeBiasEQ();

    /** Prepares the three peaks (states zeroed) and applies update (0, -1). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Recomputes the three peaks from the settings. The right channel runs at (1 + offsetRight)
        times the left values; an offset of -1 (what every caller passes) makes it follow the left. */
    void update (float offsetLeft, float offsetRight) noexcept;

    /** peaks[2], then peaks[0], then peaks[1] while the amount is below 0. Audio thread. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Base frequency of the main and companion peaks, Hz (<= 0: 5 Hz). */
    void setFrequency (float hz) noexcept { frequency.store (hz, std::memory_order_relaxed); }
    /** Bias amount, -12 ... 0 (values outside are held at the ends). */
    void setAmount (float newAmount) noexcept { amount.store (newAmount, std::memory_order_relaxed); }
    /** Q row of the curve: 0, 1 or 2 (values outside are held at the ends). */
    void setQRow (float row) noexcept { qRow.store (row, std::memory_order_relaxed); }
    /** Added to the curve's Q. */
    void setQOffset (float offset) noexcept { qOffset.store (offset, std::memory_order_relaxed); }
    /** Added to the curve's gain, dB. */
    void setGainOffsetDb (float db) noexcept { gainOffsetDb.store (db, std::memory_order_relaxed); }

    float getFrequency() const noexcept { return frequency.load (std::memory_order_relaxed); }
    float getAmount() const noexcept { return amount.load (std::memory_order_relaxed); }
    float getQRow() const noexcept { return qRow.load (std::memory_order_relaxed); }
    float getQOffset() const noexcept { return qOffset.load (std::memory_order_relaxed); }
    float getGainOffsetDb() const noexcept { return gainOffsetDb.load (std::memory_order_relaxed); }

    /** One of the three peaks ([0] main, [1] companion, [2] 11.2 Hz), for inspection. */
    const ModBiquad& getPeak (int index) const noexcept { return *peaks[(size_t) juce::jlimit (0, 2, index)]; }

    /** The main peak's gain in dB by the amount's magnitude (entry k for amount -k). */
    static constexpr float cutGainDb[13] = { 0.0f, -0.205666f, -0.422244f, -0.650445f, -0.903576f, -1.1837f,
                                             -1.47984f, -2.16925f, -2.98953f, -3.97536f, -5.19986f, -6.78459f,
                                             -8.95881f };
    /** Three rows of (start Q, end Q) of the main peak. */
    static constexpr float cutQ[6] = { 0.84945f, 2.002f, 1.3745f, 3.239f, 2.224f, 5.241f };

private:
    std::array<std::unique_ptr<ModBiquad>, 3> peaks;
    std::atomic<float> frequency { 10.0f };
    std::atomic<float> amount { -2.0f };
    std::atomic<float> qRow { 1.0f };
    std::atomic<float> qOffset { 0.17f };
    std::atomic<float> gainOffsetDb { 0.0f };

    /** Everything update() computes the peaks from. */
    struct UpdateInputs
    {
        float frequency, amount, qRow, qOffset, gainOffsetDb, offsetLeft, offsetRight;
    };

    // What the peaks were last set from (none before the first update): an update with the same
    // inputs would store the same settings again. Written only by update()'s caller.
    UpdateInputs lastInputs {};
    bool peaksSet = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeBiasEQ)
};
