// After preparation the audio thread never allocates, locks or waits: a minute of audio with
// automation of every parameter, while the message thread flips switches and runs the timers.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>

#include "AllocationProbe.h"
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
    struct AudioRunResult
    {
        allocprobe::Counts inProcessBlock, inAutomation;
        bool finite = true;
        int blocks = 0;
    };

    // Plays `seconds` of noise through the processor on its own thread, as a host's audio thread
    // does: automation first (the wrapper sets parameters before each block), then the block.
    template <typename Sample>
    AudioRunResult runAudioThread (PluginProcessor& processor, double rate, int blockSize, double seconds,
                                   std::atomic<bool>& running)
    {
        AudioRunResult result;
        std::thread audio ([&] {
            juce::AudioBuffer<Sample> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (42);
            const auto& params = processor.getParameters();
            const int totalBlocks = (int) (seconds * rate / blockSize);

            for (int b = 0; b < totalBlocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, (Sample) (0.3 * (2.0 * random.nextDouble() - 1.0)));

                {
                    allocprobe::ScopedRegion region;
                    // Every parameter moves over the run; a few each block.
                    for (int k = 0; k < 3; ++k)
                    {
                        auto* param = params[random.nextInt (params.size())];
                        if (param == processor.getBypassParameter())
                            continue; // bypass is flipped from the message thread
                        param->setValueNotifyingHost (random.nextFloat());
                    }
                    const auto c = region.counts();
                    result.inAutomation.allocations += c.allocations;
                }
                {
                    allocprobe::ScopedRegion region;
                    processor.processBlock (block, midi);
                    const auto c = region.counts();
                    result.inProcessBlock.allocations += c.allocations;
                    result.inProcessBlock.locks += c.locks;
                }
                result.finite = result.finite && testsignals::allFinite (block);
                ++result.blocks;
            }
            running = false;
        });

        // Meanwhile the message thread flips switches and runs the processor's timers.
        juce::Random random (7);
        const juce::String switches[] = { ids::bypass, ids::tapeMode, ids::tapeFormula, ids::tapeSpeed,
                                          ids::delaySwitch, ids::modulationSwitch, ids::flange, ids::hissDim };
        while (running)
        {
            auto* param = processor.getParameterState().getParameter (switches[random.nextInt ((int) std::size (switches))]);
            param->setValueNotifyingHost (param->getValue() > 0.5f ? 0.0f : 1.0f);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
        audio.join();
        return result;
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

        std::atomic<bool> running { true };
        const auto result = c.doublePrecision ? runAudioThread<double> (*processor, c.rate, c.blockSize, 60.0, running)
                                              : runAudioThread<float> (*processor, c.rate, c.blockSize, 60.0, running);

        EXPECT_EQ (result.blocks, (int) (60.0 * c.rate / c.blockSize));
        EXPECT_EQ (result.inProcessBlock.allocations, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_EQ (result.inProcessBlock.locks, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_EQ (result.inAutomation.allocations, 0u) << c.rate << " / " << c.blockSize;
        EXPECT_TRUE (result.finite);
    }
}
