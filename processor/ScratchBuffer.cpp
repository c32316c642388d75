#include "ScratchBuffer.h"

void ScratchBuffer::prepare (int numChannels, int numSamples)
{
    storage.setSize (juce::jmax (1, numChannels), juce::jmax (1, numSamples), false, true, false);
}

juce::AudioBuffer<double>& ScratchBuffer::copyOf (const juce::AudioBuffer<double>& source)
{
    // makeCopyOf keeps the storage while the block fits and carries the cleared flag over.
    storage.makeCopyOf (source, true);
    return storage;
}

juce::AudioBuffer<double>& ScratchBuffer::sized (int numChannels, int numSamples)
{
    storage.setSize (numChannels, numSamples, false, false, true);
    return storage;
}
