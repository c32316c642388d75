#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What the host tests share: loading the built bundle through JUCE's VST3 host and playing
    blocks through it as a DAW does. Message thread only. */
namespace pluginhost
{
    /** The bundle the build made. */
    juce::File bundle();

    /** The one plug-in class the bundle holds (a test failure when there is not exactly one). */
    juce::PluginDescription describe();

    /** A new instance, or null (a test failure) when it cannot be loaded. */
    std::unique_ptr<juce::AudioPluginInstance> load (double rate = 48000.0, int blockSize = 512);

    /** The parameter with this display name, or null (a test failure). */
    juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& p, const juce::String& name);

    /** Sets a parameter by display name to a normalised value, as a host does. */
    void set (juce::AudioPluginInstance& p, const juce::String& name, float normalised);

    /** Runs the message loop for a while, so the plug-in's notices reach the host. */
    void settle (int milliseconds = 30);

    /** The plug-in learns its rate on activation, after the host read the latency once; the new
        latency then arrives as a change notice, as in a DAW. Waits up to 2 s for `expected`. */
    int waitForLatency (juce::AudioPluginInstance& p, int expected);

    /** Fixed-seed white noise of amplitude 0.5. */
    juce::AudioBuffer<float> floatNoise (int channels, int length, juce::int64 seed);

    /** Plays `input` through the instance in blocks; parameter changes reach the plug-in with the
        first block. */
    juce::AudioBuffer<float> run (juce::AudioPluginInstance& p, const juce::AudioBuffer<float>& input, int blockSize);
}
