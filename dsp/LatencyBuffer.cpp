#include "LatencyBuffer.h"

void LatencyBuffer::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    latency = spec.sampleRate > 0.0 ? (int) (latencySeconds * spec.sampleRate) : 0;
    ringLength = latency + (int) spec.maximumBlockSize;
    ring.setSize ((int) spec.numChannels, juce::jmax (0, ringLength), false, true, false);
    ring.clear();
    writePosition = 0;
}

void LatencyBuffer::setLatencySeconds (float seconds)
{
    latencySeconds = juce::jmax (seconds, 0.0f);
    bypassed = ! (seconds > 0.0f);
    prepare (spec);
}

void LatencyBuffer::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = buffer.getNumChannels();

    // Before the first preparation the ring has no room: pass audio unchanged rather than read
    // outside it. The same holds for a block larger than the ring was sized for.
    if (bypassed || ringLength <= 0 || n <= 0 || n > (int) spec.maximumBlockSize
        || channels > ring.getNumChannels())
        return;

    const int w = ((writePosition % ringLength) + ringLength) % ringLength;
    int r = writePosition - latency;
    if (r < 0)
        r += ringLength;
    r %= ringLength;

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        auto* store = ring.getWritePointer (c);

        const int firstWrite = juce::jmin (n, ringLength - w);
        std::copy (data, data + firstWrite, store + w);
        std::copy (data + firstWrite, data + n, store);

        const int firstRead = juce::jmin (n, ringLength - r);
        std::copy (store + r, store + r + firstRead, data);
        std::copy (store, store + (n - firstRead), data + firstRead);
    }

    writePosition = (writePosition + n) % ringLength;
}
