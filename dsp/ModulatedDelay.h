#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "FractionalDelay.h"

/**
    A stereo modulated delay: one sine LFO swings the delay of two fractional delay lines (left
    and right) around a centre time, a feedback comb can add regeneration, an output gain
    follows, and a dry/wet mixer blends the result with the input.

    With depth d the delay is centre x (1 + d x lfo), so for d <= 1 it moves between 0 and twice
    the centre. The LFO renders a whole maximum-sized block each block, so its phase advances by
    the prepared maximum block size per block whatever the block's length.

    Settings: write the public members, then call update(). Depth, gain, feedback and the LFO rate
    glide there (50, 100, 50 and 50 ms), the mix through the mixer's 50 ms gain glide. Bypassed,
    the unit steers to a neutral state: no modulation, fully dry, gain 1.

    Only the first two channels are processed; further channels are left untouched.

    Threads: the members are atomics and update() only publishes them, so both may be used from
    any thread while the audio thread processes; process() picks the settings up at the start of
    its next block. prepare() and reset() allocate or reset running state: preparation only.
    process() never allocates (longer blocks than prepared run in prepared-size pieces).
*/
class ModulatedDelay
{
public:
    ModulatedDelay();
    virtual ~ModulatedDelay() = default;

    /** Prepares the delay lines (200 ms each), the mixer, the LFO and a 1 s feedback comb,
        applies the settings and resets. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Clears the delay lines, restarts the LFO at phase 0, resets the mixer and lands every
        glide (depth, gain, feedback, LFO rate, delay) on its target. */
    void reset();

    /** Publishes the members to the running parts (from the next block on). Any thread. */
    void update() noexcept;

    /** Processes one block in place. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** LFO rate in Hz. */
    std::atomic<double> rate { 1.0 };
    /** LFO depth: the delay swings by +/- depth x centreDelayMs. */
    std::atomic<double> depth { 0.5 };
    /** Wet proportion, clamped to 0 ... 1 when applied. */
    std::atomic<double> mix { 1.0 };
    /** Centre delay in ms (the delay lines clamp what they cannot hold). */
    std::atomic<double> centreDelayMs { 7.0 };
    /** Output gain, linear. */
    std::atomic<double> gain { 1.0 };
    /** When set, update() steers to no modulation, fully dry and gain 1. */
    std::atomic<bool> bypassed { false };
    /** Feedback gain of the comb. */
    std::atomic<float> feedback { 0.8f };

    /** The comb's current and target length in samples (at least 1, at most its buffer). */
    int getCombLength() const noexcept { return combLength; }
    int getCombTargetLength() const noexcept { return combTargetLength; }
    int getCombBufferLength() const noexcept { return feedbackBuffer.getNumSamples(); }
    /** The delay (samples) read at the last sample of channel 0 or 1. */
    float getCurrentDelaySamples (int channel) const noexcept;
    /** Number of samples each delay line holds. */
    int getDelayCapacity() const noexcept { return delayCapacity; }

    /** Glides that ramp a control change: the depth, feedback and LFO rate over 50 ms, the
        output gain over 100 ms. */
    static constexpr double shortGlideSeconds = 0.05;
    static constexpr double gainGlideSeconds = 0.1;
    /** Capacity of each delay line in seconds. */
    static constexpr double delayCapacitySeconds = 0.2;

protected:
    /** prepare() with the comb's buffer length in samples, at which the comb also starts. */
    void prepareWith (const juce::dsp::ProcessSpec& spec, int combBufferLength);

    /** The length the comb moves toward, 10 samples per block; clamped to 1 ... buffer length.
        Preparation only. */
    void setCombTargetLength (int length) noexcept;

    /** Sets the glide factor of both delay lines (fraction of the remaining distance per
        sample). Preparation only. */
    void setDelayGlideFactor (float factor) noexcept;

    /** Applies the published settings now and then resets, so every glide starts at them.
        Preparation only. */
    void startAtSettings();

private:
    using Glide = juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear>;
    static constexpr int maxChannels = 2;

    void applySettings() noexcept;
    void processPiece (double* const* channels, int numChannels, int numSamples) noexcept;
    void runComb (double* const* channels, int numChannels, int numSamples) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 256, 2 };
    juce::dsp::Oscillator<double> lfo;
    FractionalDelay delayLeft, delayRight;
    Glide depthGlide;
    std::array<Glide, maxChannels> feedbackGlides;
    juce::dsp::DryWetMixer<double> mixer;
    juce::AudioBuffer<double> lfoBuffer;
    Glide gainGlide;
    juce::AudioBuffer<double> feedbackBuffer;
    int combLength = 44100;
    int combTargetLength = 44100;
    int combWritePosition[maxChannels] { 0, 0 };

    // The comb buffer holds only zeros (so a zero feedback leaves the signal unchanged).
    bool combSilent = true;
    int activeChannels = 0;
    int delayCapacity = 0;
    float appliedCentreMs = 7.0f;
    std::atomic<bool> settingsPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModulatedDelay)
};
