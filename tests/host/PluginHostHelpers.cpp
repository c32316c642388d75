/*
 * Finds the built VST3 bundle, loads it through JUCE's VST3 host and plays buffers through the
 * instance block by block. `load` relies on `describe`, `set` on `findParameter`, and
 * `waitForLatency` keeps the message loop running through `settle` between its reads. Failures are
 * recorded without ending the test, so a caller must check for null before using an instance or
 * parameter.
 */
#include "PluginHostHelpers.h"

#include <gtest/gtest.h>

#include "TestSignals.h"

namespace pluginhost
{
    juce::File bundle() { return juce::File (K507_VST3_BUNDLE); }

    juce::PluginDescription describe()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle().getFullPathName());
        if (found.size() != 1)
            ADD_FAILURE() << "expected one plug-in class in " << bundle().getFullPathName() << ", found " << found.size();
        // Returned as a copy, because `found` deletes its descriptions when this function ends.
        return found.isEmpty() ? juce::PluginDescription() : *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> load (double rate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (describe(), rate, blockSize, error);
        if (instance == nullptr)
            ADD_FAILURE() << "could not load the plug-in: " << error;
        return instance;
    }

    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name)
    {
        for (auto* param : p.getParameters())
            if (param->getName (100) == name)
                return param;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    void set (juce::AudioPluginInstance& p, const juce::String& name, float normalised)
    {
        if (auto* param = findParameter (p, name))
            param->setValueNotifyingHost (normalised);
    }

    void settle (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

    int waitForLatency (juce::AudioPluginInstance& p, int expected)
    {
        // Up to 200 waits of 10 ms. It returns at once if the value already matches, and otherwise
        // hands back the last one read, so the caller's check shows it.
        for (int i = 0; i < 200 && p.getLatencySamples() != expected; ++i)
            settle (10);
        return p.getLatencySamples();
    }

    juce::AudioBuffer<float> floatNoise (int channels, int length, juce::int64 seed)
    {
        // `noise` takes the length before the channel count, the reverse of this function.
        const auto d = testsignals::noise (length, channels, 0.5, seed);
        juce::AudioBuffer<float> f (channels, length);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < length; ++i)
                f.setSample (c, i, (float) d.getSample (c, i));
        return f;
    }

    juce::AudioBuffer<float> run (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> out;
        out.makeCopyOf (input);
        juce::MidiBuffer midi;
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, out.getNumSamples() - start);
            // The view refers to `out`'s own samples, so `processBlock` writes the result in
            // place. The last block may be shorter: 480000 samples in blocks of 512 end with one
            // of 256.
            juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), out.getNumChannels(), start, n);
            p.processBlock (view, midi);
        }
        return out;
    }
}
