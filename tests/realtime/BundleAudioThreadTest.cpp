// The audio thread as a host drives it: the built VST3 bundle loaded through JUCE's VST3 host, so
// the plug-in wrapper and the host's side of the VST3 interface are counted too.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <thread>

#include "AllocationProbe.h"
#include "AudioThreadPlay.h"

namespace
{
    std::unique_ptr<juce::AudioPluginInstance> loadBundle (double rate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, K507_VST3_BUNDLE);
        if (found.size() != 1)
        {
            ADD_FAILURE() << "expected one plug-in class in " << K507_VST3_BUNDLE << ", found " << found.size();
            return nullptr;
        }
        juce::String error;
        auto instance = format.createInstanceFromDescription (*found[0], rate, blockSize, error);
        if (instance == nullptr)
            ADD_FAILURE() << "could not load the plug-in: " << error;
        return instance;
    }

    /** Plays noise through the instance on an audio thread of its own; with automation, a few
        parameters move before every block as a host's automation does. */
    allocprobe::PlayResult play (juce::AudioPluginInstance& p, double rate, int blockSize, double seconds, bool automate)
    {
        const auto& params = p.getParameters();
        const auto moveParameters = [&] (juce::Random& random) {
            for (int k = 0; k < 3; ++k)
            {
                auto* param = params[random.nextInt (params.size())];
                if (param != p.getBypassParameter() && ! param->isBoolean())
                    param->setValueNotifyingHost (random.nextFloat());
            }
        };
        return allocprobe::playOnAudioThread<float> (p, rate, blockSize, seconds,
                                                     automate ? std::function<void (juce::Random&)> (moveParameters) : nullptr);
    }
}

TEST (BundleAudioThread, AddsOnlyWhatJuceWrapperAndHostTake)
{
    // Through the bundle, each block costs what JUCE 7.0.5 itself takes and nothing of ours (the
    // processor alone takes nothing, AudioThreadTest): on the plug-in side one allocation (the
    // wrapper copies its bus mapping, juce_VST3Common.h) and the callback lock
    // (juce_VST3_Wrapper.cpp); on the host side, JUCE's VST3 host takes three locks
    // (VST3PluginInstance::processAudio, MidiEventList::toMidiBuffer), a DAW its own. Every run
    // starts a new audio thread, as a host may: one after the first must not add even a first-block
    // allocation (a module's dynamic thread-local storage would be one).
    const double rate = 48000.0;
    const int blockSize = 512;
    auto p = loadBundle (rate, blockSize);
    ASSERT_NE (p, nullptr);
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);

    play (*p, rate, blockSize, 0.1, false); // the test host's own first-use allocations

    constexpr std::size_t allocationsPerBlock = 1, locksPerBlock = 4;
    for (bool automate : { false, true, false })
    {
        SCOPED_TRACE (automate ? "with automation" : "without automation");
        const auto r = play (*p, rate, blockSize, 5.0, automate);
        const auto blocks = (std::size_t) r.blocks;
        EXPECT_LE (r.inProcessBlock.allocations, allocationsPerBlock * blocks);
        EXPECT_EQ (r.inAutomation.allocations, 0u);
        if (! automate)
        {
            EXPECT_LE (r.inProcessBlock.locks, locksPerBlock * blocks);
        }
        // Automation adds the parameter listeners' locks (JUCE's AudioProcessorParameter and
        // AudioProcessorValueTreeState listener lists, on both sides); recorded, not bounded.
        testing::Test::RecordProperty (automate ? "locksPerBlockAutomated" : "locksPerBlock",
                                       juce::String ((double) (r.inProcessBlock.locks + r.inAutomation.locks) / (double) blocks, 2).toStdString());
    }
    p->releaseResources();
}
