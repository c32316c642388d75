// Threads as a host runs them: preparation on the host's thread while the message thread runs the
// processor's timers, then audio, automation and timers at once. Built with ThreadSanitizer this
// is the race check of the processor; in any build it checks that the output stays finite.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ChainProbe.h"
#include "TestSignals.h"

namespace
{
    // Drives both timer callbacks once, then reads the meter and gain getters. The values are
    // thrown away, since here the reads themselves matter: they touch the data the audio thread
    // writes.
    void runTimersOnce (PluginProcessor& p)
    {
        for (int id : { (int) PluginProcessor::requestTimer, (int) PluginProcessor::vuTimer })
            p.timerCallback (id);
        for (int side : { 0, 1 })
            for (int channel : { 0, 1 })
            {
                (void) p.getVuLevel (side, channel);
                (void) p.getPeakLevel (side, channel);
            }
        (void) p.getBWLimiterGainReduction();
        (void) p.getDimGain();
    }
}

TEST (Concurrency, AudioAutomationAndTimersRunTogether)
{
    PluginProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 256);

    // Preparation on the host's thread, timers on this (the message) thread.
    {
        // Atomic, so the polling loop below is no data race of its own and any report comes from
        // the processor.
        std::atomic<bool> prepared { false };
        std::thread host ([&] {
            // The middle round changes the rate to 44100 and the last returns to 48000, so
            // preparation runs with a changed rate twice and ends at the rate set above.
            for (int round = 0; round < 3; ++round)
                p.prepareToPlay (round == 1 ? 44100.0 : 48000.0, 256);
            prepared = true;
        });
        while (! prepared)
            runTimersOnce (p);
        // Joined before the audio thread starts, so prepareToPlay never overlaps processBlock. A
        // std::thread destroyed while still joinable would also end the program.
        host.join();
    }

    // Stops both other loops. Only the audio thread sets it, after its last block, so automation
    // and timers run for as long as audio does.
    std::atomic<bool> audioDone { false };
    // A plain bool is enough: the audio thread alone writes it, and it is read again only after
    // that thread is joined.
    bool finite = true;

    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);
        for (int n = 0; n < 600; ++n)
        {
            // The block is refilled each time because processBlock writes its output into it. The
            // samples lie between -0.5 and 0.5; 600 blocks of 256 make 153600 samples, or 3.2 s at
            // 48 kHz.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));
            p.processBlock (block, midi);
            // Stays false once a block has failed, so a later finite block cannot hide it.
            finite = finite && testsignals::allFinite (block);
        }
        audioDone = true;
    });

    std::thread automation ([&] {
        const juce::String* automated[] = {
            &ids::tapeMode, &ids::tapeFormula, &ids::tapeSpeed, &ids::delaySwitch, &ids::delayFeedback,
            &ids::delayBlend, &ids::delaySpeed, &ids::lowShelfGain, &ids::highShelfGain, &ids::lofiSwitch,
            &ids::lofiRange, &ids::lowBias, &ids::highBias, &ids::highBiasSwitch, &ids::wow, &ids::flutter,
            &ids::modulationSwitch, &ids::modulationMode, &ids::flange, &ids::hiss, &ids::input, &ids::output,
            &ids::stageFocus, &ids::centerSwitch, &ids::polarity, &ids::shelfPosition
        };
        juce::Random random (4);
        while (! audioDone)
        {
            const auto& id = *automated[random.nextInt ((int) std::size (automated))];
            // An id without a parameter is skipped without a failure. The random value fits as it
            // is, because setValueNotifyingHost takes the normalised range 0 to 1.
            if (auto* parameter = p.getParameterState().getParameter (id))
                parameter->setValueNotifyingHost (random.nextFloat());
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // Each thread has its own generator, as juce::Random is not made for shared use. The fixed
    // seeds repeat the values, though not the interleaving of the threads.
    juce::Random random (5);
    while (! audioDone)
    {
        runTimersOnce (p);
        p.setParameterEnabled (ids::hiss, random.nextBool() ? 1 : 0);
        p.parameterChanged (ids::fxDim, random.nextBool() ? 1.0f : 0.0f);
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }

    // Both joins come before the check, which makes the read of finite well ordered.
    audio.join();
    automation.join();
    EXPECT_TRUE (finite);
}
