#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

#include "PluginProcessor.h"

/** Driving a PluginProcessor from a test as a host would, through its public interface. */
namespace processortest
{
/** Sets a host parameter by its plain value (host-style, notifying). */
void setParameter (PluginProcessor& p, const juce::String& id, float value);

/** The plain value a host parameter holds. */
float valueOf (PluginProcessor& p, const juce::String& id);

/** A processor with a mono or stereo layout, prepared at the rate and block size. */
std::unique_ptr<PluginProcessor> prepared (double rate, int blockSize, int channels = 2);

/** Runs `buffer` through processBlock (or processBlockBypassed) in place, in blocks. */
template <typename Sample>
void run (PluginProcessor& p, juce::AudioBuffer<Sample>& buffer, int blockSize, bool bypassedCall = false)
{
    juce::MidiBuffer midi;
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        juce::AudioBuffer<Sample> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        if (bypassedCall)
            p.processBlockBypassed (view, midi);
        else
            p.processBlock (view, midi);
    }
}

/** Brings the parameter changes made since the last block in, as the next block does: one
    silent sample through processBlock. */
void applyChanges (PluginProcessor& p);

/** What comes out for `input`, fed in blocks. */
template <typename Sample>
juce::AudioBuffer<Sample> processed (PluginProcessor& p, const juce::AudioBuffer<Sample>& input, int blockSize,
                                     bool bypassedCall = false)
{
    juce::AudioBuffer<Sample> out;
    out.makeCopyOf (input);
    run (p, out, blockSize, bypassedCall);
    return out;
}

/** The processor's state block, and restoring one. */
juce::MemoryBlock stateOf (PluginProcessor& p);
void restore (PluginProcessor& p, const juce::MemoryBlock& block);

/** Waits until the processor's pool has no jobs (at most a minute, far beyond any slowdown of
        a busy machine); false if jobs are still queued. */
bool waitForPool (PluginProcessor& p);

/** State and preset text pieces: a PARAM and an EXTRA entry. */
juce::String param (const juce::String& id, const juce::String& value);
juce::String extra (const juce::String& id, const juce::String& value);
}
