#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    A multichannel ring that delays every channel of a block by a fixed number of samples:
    out[k] = in[k - latency].

    The processor uses it for the dry path of bypass, so that the bypassed signal lines up with the
    latency reported to the host.

    Thread rules: prepare() and setLatencySeconds() size the ring and may allocate (preparation
    only); process() runs on the audio thread and never allocates.
*/
class LatencyBuffer
{
public:
    LatencyBuffer() = default;

    /** Stores the ProcessSpec and sizes the ring for the current latency
        (latency + maximum block size samples per channel); clears the ring. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Sets the delay in seconds (negative or non-finite counts as 0; at most maxLatencySeconds).
        A delay of 0 bypasses the buffer. Re-prepares with the stored ProcessSpec, so this may
        allocate: never call it on the audio thread. */
    void setLatencySeconds (float seconds);

    /** Delays every channel of the buffer in place by the latency. A bypassed or unprepared buffer
        leaves the block untouched, as it does channels beyond the prepared count. Blocks longer
        than the prepared maximum are delayed in pieces of at most that size. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Takes the buffer into the ring as process() does, without reading anything back: for a
        delay that must hear every block while nothing listens to its output. */
    void push (const juce::AudioBuffer<double>& buffer) noexcept;

    int getLatencySamples() const noexcept { return latency; }
    bool isBypassed() const noexcept { return bypassed; }

    /** The longest delay accepted, in seconds. */
    static constexpr float maxLatencySeconds = 10.0f;

private:
    /** The channels process() and push() delay, or -1 when they leave the block alone (bypassed,
        unprepared or empty). */
    int delayedChannels (const juce::AudioBuffer<double>& buffer) const noexcept;
    /** Delays samples [start, start + n) of every delayed channel; n <= maximum block size. */
    void processSection (juce::AudioBuffer<double>& buffer, int start, int n, int channels) noexcept;
    /** Writes samples [start, start + n) of every delayed channel at the write position. */
    void storeSection (const juce::AudioBuffer<double>& buffer, int start, int n, int channels) noexcept;

    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    juce::AudioBuffer<double> ring;
    int ringLength = 0;
    int latency = 0;
    float latencySeconds = 0.0f;
    int writePosition = 0;
    bool bypassed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyBuffer)
};
