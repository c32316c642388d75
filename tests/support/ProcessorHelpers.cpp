/*
 * Drives a processor through its host-facing calls: build and prepare it, set parameters by id,
 * let a one-sample block take the changes in, then save, restore or wait for background jobs.
 */
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

namespace processortest
{
void setParameter (PluginProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    // setValueNotifyingHost takes a 0..1 value, so the plain one is first mapped through the
    // parameter's own range; id must name an existing parameter.
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

float valueOf (PluginProcessor& p, const juce::String& id)
{
    return p.getParameterState().getRawParameterValue (id)->load();
}

std::unique_ptr<PluginProcessor> prepared (double rate, int blockSize, int channels)
{
    auto p = std::make_unique<PluginProcessor>();
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    // Set before prepareToPlay, so that preparation sees the final channel count; a refused layout
    // fails the test but preparation still goes ahead.
    EXPECT_TRUE (p->setBusesLayout (layout));
    p->prepareToPlay (rate, blockSize);
    return p;
}

void applyChanges (PluginProcessor& p)
{
    juce::AudioBuffer<double> silence (p.getTotalNumOutputChannels(), 1);
    silence.clear();
    run (p, silence, 1);
}

juce::MemoryBlock stateOf (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (PluginProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}

bool waitForPool (PluginProcessor& p)
{
    // 12000 sleeps of 5 ms make up the one-minute limit; an empty pool returns without sleeping.
    for (int i = 0; i < 12000 && p.getThreadPool().getNumJobs() > 0; ++i)
        juce::Thread::sleep (5);
    return p.getThreadPool().getNumJobs() == 0;
}

juce::String param (const juce::String& id, const juce::String& value)
{
    return "<PARAM id=\"" + id + "\" value=\"" + value + "\"/>";
}

juce::String extra (const juce::String& id, const juce::String& value)
{
    return "<EXTRA id=\"" + id + "\" value=\"" + value + "\"/>";
}
}
