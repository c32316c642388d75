// After preparation the audio thread never allocates, locks or waits: a minute of audio with
// automation of every parameter, while the message thread flips switches and runs the timers.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>

#include "AllocationProbe.h"
#include "AudioThreadPlay.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "TestSignals.h"

TEST (AllocationProbe, SeesAllocationsAndLocksOfItsOwnThreadOnly)
{
    allocprobe::ScopedRegion region;
    auto* p = new int (3);
    delete p;
    void* m = std::malloc (16);
    std::free (m);
    juce::CriticalSection lock;
    {
        const juce::ScopedLock sl (lock);
    }
    std::thread other ([] { auto q = std::make_unique<double[]> (100); });
    other.join();

    const auto counts = region.counts();
    EXPECT_EQ (counts.allocations, 2u);
    EXPECT_GE (counts.locks, 1u);
}

namespace
{
    // A minute through the processor on its own audio thread, every parameter moving over the run
    // (a few each block), while the message thread flips switches and runs the processor's timers.
    template <typename Sample>
    allocprobe::PlayResult playAutomated (PluginProcessor& processor, double rate, int blockSize, double seconds)
    {
        const auto& params = processor.getParameters();
        const auto automate = [&] (juce::Random& random) {
            for (int k = 0; k < 3; ++k)
            {
                auto* param = params[random.nextInt (params.size())];
                if (param == processor.getBypassParameter())
                    continue; // bypass is flipped from the message thread
                param->setValueNotifyingHost (random.nextFloat());
            }
        };

        juce::Random random (7);
        const juce::String switches[] = { ids::bypass, ids::tapeMode, ids::tapeFormula, ids::tapeSpeed,
                                          ids::delaySwitch, ids::modulationSwitch, ids::flange, ids::hissDim };
        const auto flipSwitches = [&] {
            auto* param = processor.getParameterState().getParameter (switches[random.nextInt ((int) std::size (switches))]);
            param->setValueNotifyingHost (param->getValue() > 0.5f ? 0.0f : 1.0f);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        };

        return allocprobe::playOnAudioThread<Sample> (processor, rate, blockSize, seconds, automate, flipSwitches);
    }
}

TEST (AudioThread, AMinuteOfAutomatedAudioNeverAllocatesOrLocks)
{
    struct Case
    {
        double rate;
        int blockSize;
        bool doublePrecision;
    };
    for (const auto& c : { Case { 48000.0, 512, false }, Case { 44100.0, 64, true } })
    {
        auto processor = std::make_unique<PluginProcessor>();
        processor->setPlayConfigDetails (2, 2, c.rate, c.blockSize);
        processor->prepareToPlay (c.rate, c.blockSize);

        const auto result = c.doublePrecision ? playAutomated<double> (*processor, c.rate, c.blockSize, 60.0)
                                              : playAutomated<float> (*processor, c.rate, c.blockSize, 60.0);

        EXPECT_EQ (result.blocks, (int) (60.0 * c.rate / c.blockSize));
        EXPECT_EQ (result.inProcessBlock.allocations, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_EQ (result.inProcessBlock.locks, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_EQ (result.inAutomation.allocations, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_TRUE (result.finite);
    }
}
