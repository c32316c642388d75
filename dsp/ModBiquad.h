#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <limits>

#include "SmoothedBiquad.h"

/**
    The stereo second-order filter of the chain (shelves, peaks, band-, low- and high-passes).

    Each channel has its own base frequency, Q and gain and its own relative modulation offsets,
    applied as base x (1 + offset), so a modulator can move the filter around its setting without
    touching the setting. The coefficients in use glide toward new targets sample by sample
    (SmoothedBiquad), so settings may change every block without clicks. The first block after
    prepare() starts on the response of the settings it is given, with no glide.

    Frequencies at or above 0.476 x the sample rate are computed there; peaks and shelves are
    computed at 2 Hz or above.

    Thread rules: every setter may be called from any thread, also while a block is processed.
    Settings are relaxed atomics; updateCoefficients() marks them changed and the audio thread
    computes the new coefficient targets from them at the start of its next process(), so it never
    sees a partly written set. A setter given the values already held marks nothing. prepare()
    belongs in preparation; process() runs on the audio thread and never allocates.
*/
class ModBiquad
{
public:
    /** Filter type codes. Other codes compute nothing: the filter stays a pass-through. */
    enum Type {
        lowPass = 1,
        highPass = 3,
        peak = 4,
        bandPass = 5,
        lowShelf = 7,
        highShelf = 8
    };

    /** Raw coefficients b0, b1, b2, a0, a1, a2. */
    using Coefficients = std::array<double, 6>;

    /** A filter of a fixed type code (see Type). */
    explicit ModBiquad (int type);

    /** Stores the ProcessSpec (only its sample rate is used), prepares both channels, computes
        the targets and zeroes the state. The next process() starts on the targets it computes. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    /** Filters channel 0 with the left and channel 1 with the right filter, in place; further
        channels are left as they are. Does nothing while bypassed. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Filters two channels from input into output through first, then second, in one pass: the
        samples of copying input to output and calling first.process(), then second.process(). Taken
        only while neither is bypassed, both rest on their targets (see SmoothedBiquad) and numSamples > 0;
        otherwise returns false, having only done what those process() calls would do first (take
        changed settings, land on the first targets after preparation), and the caller runs them. */
    static bool processSeries (ModBiquad& first, ModBiquad& second, const double* const input[2], double* const output[2],
                               int numSamples) noexcept;

    /** Base frequencies in Hz. left <= 0 becomes 5 Hz; right <= 0 takes the left value. */
    void setFrequency (float left, float right) noexcept;
    /** Base Q values; right <= 0 takes the left value. */
    void setQ (double left, double right) noexcept;
    /** Base gains as linear factors (peaks and shelves); right <= 0 takes the left value. */
    void setGain (double left, double right) noexcept;

    /** Relative offsets: the filter runs at base x (1 + offset). Stored as given. */
    void setFrequencyOffsets (float left, float right) noexcept;
    void setQOffsets (float left, float right) noexcept;
    void setGainOffsets (float left, float right) noexcept;

    /** Base values of channel 1 (right) for 1, of channel 0 (left) for any other number. */
    float getFrequency (int channel) const noexcept { return frequency[side (channel)].load (std::memory_order_relaxed); }
    float getQ (int channel) const noexcept { return q[side (channel)].load (std::memory_order_relaxed); }
    float getGain (int channel) const noexcept { return gain[side (channel)].load (std::memory_order_relaxed); }

    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed.store (shouldBeBypassed, std::memory_order_relaxed); }

    int getType() const noexcept { return type; }

    /** Marks the settings changed: the next process() computes both channels' targets. Callers
        that write several settings through the members' setters need not call it again. */
    void updateCoefficients() noexcept;

    /** One channel (0 left, 1 right), for inspection. */
    const SmoothedBiquad& getFilter (int channel) const noexcept { return filters[side (channel)]; }

    /** The frequency, Q and gain a channel computes its coefficients with (after offsets, cap
        and floors). */
    struct Design
    {
        double frequency, q, gain;
    };
    Design getDesign (int channel) const noexcept;

    /** Coefficient makers (raw, not normalised). Frequencies in Hz, gains as linear factors. */
    static Coefficients makeLowPass (double sampleRate, double frequency, double q) noexcept;
    static Coefficients makeHighPass (double sampleRate, double frequency, double q) noexcept;
    static Coefficients makeBandPass (double sampleRate, double frequency, double q) noexcept;
    static Coefficients makePeakFilter (double sampleRate, double frequency, double q, double gain) noexcept;
    static Coefficients makeLowShelf (double sampleRate, double frequency, double q, double gain) noexcept;
    static Coefficients makeHighShelf (double sampleRate, double frequency, double q, double gain) noexcept;

    /** Frequencies at or above this fraction of the sample rate are computed there. */
    static constexpr double maxFrequencyRatio = 0.476;
    /** Peaks and shelves are computed at this frequency or above, in Hz. */
    static constexpr double minShapedFrequency = 2.0;
    /** A base frequency at or below 0 becomes this, in Hz. */
    static constexpr float defaultLowFrequency = 5.0f;
    /** Floors that keep the maths finite when offsets reach -1 or below: frequency in Hz, Q, and
        the gain of peaks and shelves (-200 dB). */
    static constexpr double minFrequency = 0.01;
    static constexpr double minQ = 0.01;
    static constexpr double minGain = 1.0e-10;

private:
    static int side (int channel) noexcept { return channel == 1 ? 1 : 0; }
    void computeTargets() noexcept;
    /** What every block does before filtering: false while bypassed, else takes changed settings
        and, after preparation, lands on the targets. */
    bool beginBlock() noexcept;
    /** makePeakFilter from the sine and cosine of its angle 2 pi f / sampleRate. */
    static Coefficients makePeakFromAngle (double q, double gain, double sinW, double cosW) noexcept;

    std::atomic<bool> bypassed { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    std::atomic<float> frequency[2] { { 100.0f }, { 100.0f } };
    std::atomic<float> q[2] { { 0.707f }, { 0.707f } };
    std::atomic<float> gain[2] { { 1.0f }, { 1.0f } };
    std::atomic<float> frequencyOffset[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> qOffset[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> gainOffset[2] { { 0.0f }, { 0.0f } };
    const int type;
    SmoothedBiquad filters[2];
    /** Set by prepare(): the first process() puts the coefficients on their targets at once. */
    bool startPending = false;
    std::atomic<bool> settingsChanged { false };
    // The design each channel's targets were last computed from (no reuse after preparation):
    // an unchanged design gives the same targets, so the level morph's repeated settings cost
    // no coefficient maths.
    Design computedDesign[2] {};
    bool designComputed[2] { false, false };
    // Each channel's last peak angle and its sine and cosine (a pure function of the angle).
    struct Angle
    {
        double omega = std::numeric_limits<double>::quiet_NaN(), sine = 0.0, cosine = 0.0;
    };
    Angle peakAngles[2];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModBiquad)
};
