#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/**
    A multichannel ring that delays every channel of a block by a fixed number of samples.

    The processor uses it for the dry path of bypass, so that the bypassed signal lines up with the
    latency reported to the host. Preparation sizes the ring (message thread); process() never
    allocates.
*/
class LatencyBuffer
{
public:
    LatencyBuffer() = default;

    /** Stores the spec and sizes the ring for the current latency; clears the ring. May allocate. */
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    /** Sets the delay in seconds (negative counts as 0). A delay of 0 bypasses the buffer.
        Re-prepares with the stored spec, so this may allocate: never call it on the audio thread. */
    void setLatencySeconds (float seconds);

    /** Delays every channel of the buffer in place by the latency. A bypassed or unprepared buffer
        leaves the block untouched; blocks or channel counts beyond the prepared spec are not
        touched either. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    int getLatencySamples() const noexcept { return latency; }
    bool isBypassed() const noexcept { return bypassed; }

private:
    juce::dsp::ProcessSpec spec { -1.0, 0, 0 };
    juce::AudioBuffer<double> ring;
    int ringLength = 0;
    int latency = 0;
    float latencySeconds = 0.0f;
    int writePosition = 0;
    bool bypassed = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyBuffer)
};
