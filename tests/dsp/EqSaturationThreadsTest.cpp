// Settings written from another thread while the audio thread processes (run under the thread
// sanitizer build to check the hand-over; any build checks that the audio stays finite).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "API5500.h"
#include "DualDrive.h"
#include "HissGenerator.h"
#include "SubProcessor.h"
#include "TapeBiasEQ.h"
#include "TestSignals.h"

TEST (EqSaturationThreads, SettingsFromAnotherThreadWhileProcessing)
{
    const juce::dsp::ProcessSpec spec { 48000.0, 256, 2 };
    StkContext context;
    API5500<double> colour ("peak");
    SubProcessor band;
    DualDrive drive (context);
    HissGenerator hiss (context);
    TapeBiasEQ bias;

    colour.prepare (spec);
    band.prepare (spec);
    drive.prepare (spec);
    hiss.prepare (spec);
    hiss.setMode (0);
    hiss.setFormulaGain (1.0);
    bias.prepare (spec);

    std::atomic<bool> running { true };
    std::thread writer ([&] {
        juce::Random random (3);
        while (running.load())
        {
            const float r = random.nextFloat();
            colour.setCutoff (100.0 + 5000.0 * r);
            colour.setGain (r - 0.5);
            band.setParameter (random.nextInt (SubProcessor::numParameters), 100.0f * r - 20.0f);
            band.resetLevel();
            juce::ignoreUnused (band.getLevelValue());
            drive.setDrive (2.0f * r);
            drive.getStage1().setDCBlockFrequency (3.0f + r);
            hiss.setLevel (100.0 * r);
            hiss.setExtraHighShelf (r > 0.5f);
            bias.setAmount (-12.0f * r);
            bias.update (0.0f, -1.0f);
        }
    });

    auto buffer = testsignals::noise (256, 2, 0.5);
    bool finite = true;
    for (int block = 0; block < 2000; ++block)
    {
        const auto key = buffer;
        colour.process (buffer);
        band.process (buffer, key);
        drive.process (buffer);
        bias.process (buffer);
        hiss.process (buffer);
        finite = finite && testsignals::allFinite (buffer);
        // Random settings may boost a lot: start every block from fresh noise.
        buffer.makeCopyOf (testsignals::noise (256, 2, 0.5, block));
    }
    running.store (false);
    writer.join();
    EXPECT_TRUE (finite);
}
