/*
 * Feeds arbitrary bytes to a long-lived processor and aborts the process when its stored state
 * breaks a rule. The first call for an instance leads through makeInstance and initialiseOnce to
 * scratchFolder, so the setup runs lazily and in that order. Both instances are function statics,
 * so state left by one input is the starting point for the next.
 */
#include "FuzzSupport.h"

#include <juce_events/juce_events.h>

#include <cstdlib>

#include "PluginProcessor.h"
#include "SharedDocumentsFolder.h"
#include "StateBlock.h"

namespace fuzzsupport
{
juce::File scratchFolder()
{
    static const juce::File folder = [] {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("k507-fuzz-" + juce::String (juce::Time::currentTimeMillis()));
        f.createDirectory();
        return f;
    }();
    return folder;
}

void initialiseOnce()
{
    static juce::ScopedJuceInitialiser_GUI* juce = [] {
        // Set before JUCE starts and before makeInstance constructs a processor, so no constructor
        // here runs without the override.
        setSharedDocumentsFolderOverride (scratchFolder());
        // Held by a raw pointer that is never deleted, so static destruction at exit doesn't shut
        // JUCE down.
        return new juce::ScopedJuceInitialiser_GUI();
    }();
    juce::ignoreUnused (juce);
}

namespace
{
    PluginProcessor* makeInstance()
    {
        initialiseOnce();
        auto* p = new PluginProcessor();
        p->prepareToPlay (48000.0, 256);
        return p;
    }

    juce::MemoryBlock stateOf (PluginProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }
}

PluginProcessor& firstInstance()
{
    static PluginProcessor* p = makeInstance();
    return *p;
}

PluginProcessor& secondInstance()
{
    static PluginProcessor* p = makeInstance();
    return *p;
}

void checkStateRoundTrip (const void* data, size_t size)
{
    auto& first = firstInstance();
    auto& second = secondInstance();

    const auto before = stateOf (first);
    const bool accepted = first.restoreState (data, (int) size);
    const auto stored = stateOf (first);

    if (! accepted)
    {
        if (stored != before)
            std::abort();
    }
    else
    {
        // Whatever was accepted is stored within the limit, and reads back as the same bytes,
        // in another instance and in this one.
        if (stored.getSize() > StateBlock::maxBytes)
            std::abort();
        // The second instance goes first because it may hold other values: a setting the bytes
        // fail to carry would show up as a difference.
        if (! second.restoreState (stored.getData(), (int) stored.getSize()) || stateOf (second) != stored)
            std::abort();
        if (! first.restoreState (stored.getData(), (int) stored.getSize()) || stateOf (first) != stored)
            std::abort();
    }

    // And the processor still runs.
    juce::AudioBuffer<float> block (2, 64);
    block.clear();
    juce::MidiBuffer midi;
    first.processBlock (block, midi);
}
}
