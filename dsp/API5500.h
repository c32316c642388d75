#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

#include "Lanes.h"

/**
    One band of the fixed tape-colour equaliser: a trapezoidal (topology-preserving) state-variable
    filter whose low-pass, band-pass or high-pass output is scaled by a band gain and, in the shelf
    and bell modes, added to the input.

    Output modes, with m the glided band gain:
        0  m * lp                       3  x + m * hp / Q   (high shelf / low-pass "highShelf")
        1  m * hp                       4  m * bp
        2  x + m * lp / Q  ("lowShelf") 5+ x + m * bp / Q for m >= 0, x + m * bp / (3 Q) for m < 0 (bell, "peak")

    The band gain reaches its set value through a linear glide of 11025 sample frames (0.25 s at
    44.1 kHz; the count does not follow the sample rate), so a new gain never clicks and a freshly
    prepared band fades in from silence. The glide advances once per sample frame and every channel of
    a frame sees the same gain, so left and right never differ.

    Threads: prepare() runs while no block is processed. The setters may be called from any thread
    while the audio thread processes: they store relaxed atomics that process() picks up at the start
    of its next block (one coherent set of coefficients per block).
*/
template <typename SampleType>
class API5500
{
public:
    /** The band's name ("lowShelf", "highShelf", "peak"); processing does not use it. */
    explicit API5500 (const juce::String& bandName);

    /** Takes the sample rate, sizes and clears the per-channel states and computes the
        coefficients. Leaves the gain glide where it stands. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Cut-off (or centre) frequency in Hz; kept within 0 ... 0.476 x sample rate when the
        coefficients are computed. Values that are not finite are ignored. */
    void setCutoff (double hz) noexcept;
    /** Q of the filter, also the divisor of the shelf and bell outputs. Values that are not
        positive and finite are ignored. */
    void setQ (double newQ) noexcept;
    /** Output mode (see the class comment). */
    void setMode (int newMode) noexcept;
    /** Linear band gain (may be negative). A new value starts a glide of 11025 frames from the
        current gain; the same value again leaves a running glide alone. */
    void setGain (double newGain) noexcept;

    double getCutoff() const noexcept { return cutoff.load (std::memory_order_relaxed); }
    double getQ() const noexcept { return Q.load (std::memory_order_relaxed); }
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }
    double getGain() const noexcept { return gain.load (std::memory_order_relaxed); }
    /** The band gain applied to the last frame. */
    double getCurrentGain() const noexcept { return gainGlide.getCurrentValue(); }
    const juce::String& getName() const noexcept { return name; }

    /** Filters every channel of the buffer in place (at most the prepared channel count), then
        flushes state values within 1e-8 of zero. Audio thread. */
    void process (juce::AudioBuffer<SampleType>& buffer) noexcept;

    /** One sample of one channel with the coefficients and gain in use. For callers that run
        their own loop: call advanceGain() once per frame first. */
    SampleType processSample (int channel, SampleType x) noexcept;
    /** Advances the gain glide by one frame. */
    void advanceGain() noexcept { gainGlide.skip (glideStepsPerFrame); }

    /** Frames over which a new gain glides in. */
    static constexpr int glideSteps = 11025;

private:
    void applyPendingSettings() noexcept;
    void computeCoefficients() noexcept;

    template <int Mode>
    void processRange (SampleType* const* data, int numChannels, int start, int numSamples) noexcept;
    template <int Mode, bool Gliding>
    void processChannel (SampleType* data, int numSamples, double& z1, double& z2, double m) noexcept;
    /** The band's output from its input and the filter's three outputs, for one channel (double)
        or two (DoubleLanes). */
    template <int Mode, typename Value>
    static Value output (Value x, Value lp, Value bp, Value hp, double m, double q) noexcept;
    template <int Mode, bool Gliding>
    void processChannels (SampleType* const* data, int numChannels, int start, int numSamples, double m) noexcept;
    template <int Mode, bool Gliding>
    void processChannelPair (SampleType* first, SampleType* second, int numSamples, size_t channel, double m) noexcept;

    // Coefficients in use by the audio thread.
    double g = 0.0;      // tan (pi * cutoff / sampleRate)
    double h = 1.0;      // 1 / (1 + R2 g + g^2)
    double R2 = 2.0;     // 1 / Q
    double qInUse = 0.5; // the Q the coefficients were made with, also the output divisor
    std::vector<double> s1, s2;
    double sampleRate = 44100.0;

    // Settings, written from any thread.
    std::atomic<int> mode { 5 };
    std::atomic<double> cutoff { 1000.0 };
    std::atomic<double> Q { 0.5 };
    std::atomic<double> gain { 1.0 };

    // Raised by the setters, taken by the audio thread at the start of a block.
    std::atomic<bool> coefficientsPending { false };
    std::atomic<bool> gainPending { false };

    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> gainGlide;
    int glideStepsPerFrame = 1;
    // The glided gain of each frame of the current stretch of a block, shared by all channels.
    std::vector<double> frameGains;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (API5500)
};
