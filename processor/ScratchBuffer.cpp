#include "ScratchBuffer.h"

std::atomic<bool> ScratchBuffer::allocateEveryUse { false };

void ScratchBuffer::prepare (int numChannels, int numSamples)
{
    storage.setSize (juce::jmax (1, numChannels), juce::jmax (1, numSamples), false, true, false);
}

juce::AudioBuffer<double>& ScratchBuffer::copyOf (const juce::AudioBuffer<double>& source)
{
    if (allocateEveryUse.load (std::memory_order_relaxed))
    {
        // A buffer of its own (the copy constructor would share a view's external data).
        fresh = std::make_unique<juce::AudioBuffer<double>>();
        fresh->makeCopyOf (source);
        return *fresh;
    }

    // makeCopyOf keeps the storage while the block fits and carries the cleared flag over.
    storage.makeCopyOf (source, true);
    return storage;
}
