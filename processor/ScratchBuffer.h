#pragma once

#include <juce_audio_basics/juce_audio_basics.h>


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

    /** The storage shaped channels x samples, its samples as they were: for a caller that writes
        every sample before it reads one. Never allocates within the prepared size. */
    juce::AudioBuffer<double>& sized (int numChannels, int numSamples);

    /** The storage as it is (shape of the last copy). */
    juce::AudioBuffer<double>& get() noexcept { return storage; }

private:
    juce::AudioBuffer<double> storage;

    JUCE_DECLARE_NON_COPYABLE (ScratchBuffer)
};
