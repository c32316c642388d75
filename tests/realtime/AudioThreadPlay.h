#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <thread>

#include "AllocationProbe.h"
#include "TestSignals.h"

namespace allocprobe
{
    /** What one play counted on its audio thread. */
    struct PlayResult
    {
        Counts inProcessBlock, inAutomation;
        bool finite = true;
        int blocks = 0;
    };

    /** Plays `seconds` of noise through the processor on a thread of its own, as a host's audio
        thread does: `automate` first, when given (the wrapper sets parameters before each block;
        it draws from the thread's random source), then the block, each counted apart. The calling
        thread meanwhile runs `whilePlaying` over and over, when given, until the audio is done. */
    template <typename Sample>
    PlayResult playOnAudioThread (juce::AudioProcessor& processor, double rate, int blockSize, double seconds,
                                  const std::function<void (juce::Random&)>& automate = {},
                                  const std::function<void()>& whilePlaying = {})
    {
        PlayResult result;
        std::atomic<bool> playing { true };
        std::thread audio ([&] {
            juce::AudioBuffer<Sample> block (2, blockSize);
            juce::MidiBuffer midi;
            juce::Random random (42);
            const int totalBlocks = (int) (seconds * rate / blockSize);
            for (int b = 0; b < totalBlocks; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        block.setSample (c, i, (Sample) (0.3 * (2.0 * random.nextDouble() - 1.0)));
                if (automate)
                {
                    ScopedRegion region;
                    automate (random);
                    const auto c = region.counts();
                    result.inAutomation.allocations += c.allocations;
                    result.inAutomation.locks += c.locks;
                }
                {
                    ScopedRegion region;
                    processor.processBlock (block, midi);
                    const auto c = region.counts();
                    result.inProcessBlock.allocations += c.allocations;
                    result.inProcessBlock.locks += c.locks;
                }
                result.finite = result.finite && testsignals::allFinite (block);
                ++result.blocks;
            }
            playing = false;
        });

        if (whilePlaying)
            while (playing)
                whilePlaying();
        audio.join();
        return result;
    }
}
