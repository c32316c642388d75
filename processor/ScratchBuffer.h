#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <memory>

/**
    A block-sized copy that the chain makes on every block, with its storage kept between blocks.

    copyOf() gives exactly what a fresh copy of the source would hold (samples and the cleared
    flag), so the chain computes the same bits whether it copies into kept storage or into a new
    buffer. The storage is sized by prepare(); a block larger than prepared reallocates once, as a
    fallback.

    Threads: prepare() runs in preparation; copyOf() on the audio thread, where it never allocates
    within the prepared size.
*/
class ScratchBuffer
{
public:
    ScratchBuffer() = default;

    /** Sizes the storage for channels x samples and clears it. May allocate. */
    void prepare (int numChannels, int numSamples);

    /** The storage, now an exact copy of the source (shape, samples and cleared flag). */
    juce::AudioBuffer<double>& copyOf (const juce::AudioBuffer<double>& source);

    /** The storage as it is (shape of the last copy). */
    juce::AudioBuffer<double>& get() noexcept { return allocateEveryUse ? *fresh : storage; }

    /**
        Test switch: while set, every copyOf() allocates a new buffer, as a chain without kept
        storage would. The processor's output must not change with it. Process-wide.
    */
    static std::atomic<bool> allocateEveryUse;

private:
    juce::AudioBuffer<double> storage;
    std::unique_ptr<juce::AudioBuffer<double>> fresh;

    JUCE_DECLARE_NON_COPYABLE (ScratchBuffer)
};
