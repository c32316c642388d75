// The first blocks after preparation: a signal from sample 0 (a bounce that starts on a downbeat)
// comes out at once, without fading in and without swelling above its steady level while the
// stages settle.
#include <gtest/gtest.h>

#include <iostream>

#include "ChainProbe.h"
#include "TestSignals.h"

TEST (StartUp, ASignalFromSampleZeroNeitherFadesInNorOvershoots)
{
    const double rate = 48000.0;
    struct Setting
    {
        const juce::String* id;
        float value;
    };
    // steady: where the steady level is measured (with the echo on, before its first repeat
    // joins the tone 250 ms in).
    struct Case
    {
        const char* name;
        std::vector<Setting> settings;
        double steady;
    };
    const Case cases[] = {
        { "defaults", {}, 1.0 },
        { "DLY SW on", { { &ids::delaySwitch, 1.0f } }, 0.14 },
        { "Modulation SW off", { { &ids::modulationSwitch, 0.0f } }, 1.0 },
    };
    // The highest the first 10 ms and the peaks before the steady window may lie above the
    // steady level, in dB, at any level and block size.
    const double rise = 1.0;
    for (const auto& c : cases)
        for (double amplitude : { 1.0, 0.25 })
            for (int blockSize : { 64, 512, 4096 })
            {
                auto p = std::make_unique<PluginProcessor>();
                for (const auto& s : c.settings)
                    probe::setParameter (*p, *s.id, s.value);
                p->setPlayConfigDetails (2, 2, rate, blockSize);
                p->prepareToPlay (rate, blockSize);
                p->freezeRandomSources();
                auto out = testsignals::sine (1000.0, rate, (int) (1.2 * rate), 2, amplitude);
                probe::run (*p, out, blockSize);

                const int tenMs = (int) (0.01 * rate);
                const double steadyRms = testsignals::rms (out, 0, (int) (c.steady * rate), tenMs * 10);
                const int latency = p->getLatencySamples();
                const double firstDb = testsignals::toDb (testsignals::rms (out, 0, latency, tenMs) / steadyRms);
                const int steadyStart = (int) (c.steady * rate);
                const double peakDb = testsignals::toDb (testsignals::peak (out, 0, 0, steadyStart)
                                                         / testsignals::peak (out, 0, steadyStart, tenMs * 10));
                std::cout << "  " << c.name << ", " << amplitude << " / " << blockSize << ": first 10 ms " << firstDb
                          << " dB, highest peak before the steady window " << peakDb << " dB re steady\n";
                EXPECT_GE (firstDb, -1.0) << c.name << ", " << amplitude << " / " << blockSize;
                EXPECT_LE (firstDb, rise) << c.name << ", " << amplitude << " / " << blockSize;
                EXPECT_LE (peakDb, rise) << c.name << ", " << amplitude << " / " << blockSize;
            }
}
