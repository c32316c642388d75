#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>

/**
    A display value with peak hold and linear release. A value further from zero than the one shown
    is taken at once and held for the hold time; after that the value glides linearly back to its
    rest value (0) over the release time, until a new extreme arrives.

    The hold time is counted in processed samples (one update() per block), so the audio thread
    never needs a timer. timerCallback (0) ends a running hold at once, as a timer would.

    Threads: prepare() and the time setters run while nothing is processed; update() runs on the
    audio thread. getValue() and reset() may be called from any thread (the editor's meter): the
    value is published through an atomic, and a reset is applied by the audio thread at its next
    update().
*/
class PeakHolder
{
public:
    PeakHolder();

    /** Takes the sample rate and the block size; sets the glide length from the release time and
        ends any glide in progress at its target. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Release (glide) time in ms; the value jumps to its rest value. */
    void setReleaseTime (float ms);
    /** Hold time in ms, whole milliseconds (at least 1); takes effect when the next hold starts. */
    void setHoldTime (float ms);

    /** One update per processed block of numSamples samples: takes x when it is further from zero
        than the value (and starts the hold), otherwise lets an expired hold glide to rest. */
    void update (double x, int numSamples) noexcept;
    /** The same for a block of the prepared maximum size. */
    void update (double x) noexcept { update (x, (int) spec.maximumBlockSize); }

    /** Jumps to the rest value with no glide pending (applied to the state at the next update()). */
    void reset() noexcept;

    /** The value currently shown. */
    double getValue() const noexcept { return shownValue.load (std::memory_order_relaxed); }

    /** Timer 0 ends the hold; other ids do nothing. */
    void timerCallback (int timerID) noexcept;

    bool isHoldExpired() const noexcept { return holdExpired.load (std::memory_order_relaxed); }

private:
    void restartHold() noexcept;
    void applyReset() noexcept;
    int glideLength() const noexcept;
    void publish() noexcept { shownValue.store (value.getCurrentValue(), std::memory_order_relaxed); }

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> value;
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    std::atomic<bool> holdExpired { false };
    float restValue = 0.0f;
    float releaseTime = 1000.0f; // ms
    float holdTime = 1000.0f;    // ms

    // The hold, counted in samples since the last new extreme; -1 while no hold runs.
    juce::int64 holdElapsed = -1;
    juce::int64 holdSamples = 44100;

    std::atomic<double> shownValue { 0.0 };
    std::atomic<bool> resetPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PeakHolder)
};
