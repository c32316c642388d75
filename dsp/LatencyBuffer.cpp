/*
 * Delays audio by writing each block into a ring and reading it back from a fixed distance behind
 * the write position. Blocks are cut into sections no longer than the prepared maximum; each is
 * stored and then read back over the input, or only stored when nothing needs the output. Both
 * paths advance the same write position, so calls to them can be mixed and the delay stays
 * continuous.
 */
#include "LatencyBuffer.h"

#include "SampleRate.h"

#include <cmath>

void LatencyBuffer::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    latency = (int) (latencySeconds * samplerate::usable (spec.sampleRate));
    // The extra block lets a whole section be stored before reading without overwriting the
    // delayed samples that the read still needs.
    ringLength = latency + (int) spec.maximumBlockSize;
    ring.setSize ((int) spec.numChannels, juce::jmax (0, ringLength), false, true, false);
    // The zeros make the first `latency` output samples silent.
    ring.clear();
    writePosition = 0;
}

void LatencyBuffer::setLatencySeconds (float seconds)
{
    if (! std::isfinite (seconds))
        seconds = 0.0f;

    latencySeconds = juce::jlimit (0.0f, maxLatencySeconds, seconds);
    bypassed = ! (seconds > 0.0f);
    prepare (spec);
}

int LatencyBuffer::delayedChannels (const juce::AudioBuffer<double>& buffer) const noexcept
{
    // Before the first preparation the ring has no room: pass audio unchanged rather than read
    // outside it.
    if (bypassed || ringLength <= 0 || (int) spec.maximumBlockSize <= 0 || buffer.getNumSamples() <= 0)
        return -1;
    return juce::jmin (buffer.getNumChannels(), ring.getNumChannels());
}

void LatencyBuffer::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int channels = delayedChannels (buffer);
    if (channels < 0)
        return;

    const int n = buffer.getNumSamples();
    const int maxBlock = (int) spec.maximumBlockSize;
    // A block of 150 with a maximum of 64 runs as 64, 64 and 22.
    for (int start = 0; start < n; start += maxBlock)
        processSection (buffer, start, juce::jmin (maxBlock, n - start), channels);
}

void LatencyBuffer::push (const juce::AudioBuffer<double>& buffer) noexcept
{
    const int channels = delayedChannels (buffer);
    if (channels < 0)
        return;

    const int n = buffer.getNumSamples();
    const int maxBlock = (int) spec.maximumBlockSize;
    for (int start = 0; start < n; start += maxBlock)
    {
        const int length = juce::jmin (maxBlock, n - start);
        storeSection (buffer, start, length, channels);
        writePosition = (writePosition + length) % ringLength;
    }
}

void LatencyBuffer::storeSection (const juce::AudioBuffer<double>& buffer, int start, int n, int channels) noexcept
{
    const int w = ((writePosition % ringLength) + ringLength) % ringLength;
    for (int c = 0; c < channels; ++c)
    {
        const auto* data = buffer.getReadPointer (c) + start;
        auto* store = ring.getWritePointer (c);

        // One wrap is enough, as n never exceeds ringLength; when the section fits before the end,
        // the second copy is empty.
        const int firstWrite = juce::jmin (n, ringLength - w);
        std::copy (data, data + firstWrite, store + w);
        std::copy (data + firstWrite, data + n, store);
    }
}

void LatencyBuffer::processSection (juce::AudioBuffer<double>& buffer, int start, int n, int channels) noexcept
{
    // The whole section goes in before any of it is read, so a latency shorter than the section
    // reads samples of this very section.
    storeSection (buffer, start, n, channels);

    // With latency 100 and blocks of 64 the ring holds 164. In the second block writePosition is
    // 64, so r is -36, then 128: 36 zeros come out before the first input sample, which lands at
    // output 100.
    int r = writePosition - latency;
    if (r < 0)
        r += ringLength;
    r %= ringLength;

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c) + start;
        const auto* store = ring.getReadPointer (c);

        const int firstRead = juce::jmin (n, ringLength - r);
        std::copy (store + r, store + r + firstRead, data);
        std::copy (store, store + (n - firstRead), data + firstRead);
    }

    writePosition = (writePosition + n) % ringLength;
}
