// The tape echo, its dry/wet stage and the wow and flutter units run on the audio thread: after
// preparation neither processing nor their setters allocate, lock or wait.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationProbe.h"
#include "DryWetStage.h"
#include "K_614.h"
#include "WowFlutterUnit.h"

TEST (EchoWowRealtime, ProcessingAndSettersNeitherAllocateNorLock)
{
    constexpr int blockSize = 256;
    const juce::dsp::ProcessSpec spec { 48000.0, (juce::uint32) blockSize, 2 };

    StkContext context;
    context.setSampleRate (spec.sampleRate);
    K_614 echo (context);
    echo.prepare (spec);
    echo.useSin3dBMixing();
    WowFlutterUnit wow;
    wow.prepare (spec);
    DryWetStage output;
    output.prepare (spec);

    juce::AudioBuffer<double> block (2, blockSize);
    juce::Random random (3);

    // Starts after the units are prepared and the block is allocated, so none of that set-up is
    // counted.
    allocprobe::ScopedRegion region;
    for (int n = 0; n < 2000; ++n)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (c, i, 0.5 * std::sin (0.01 * (n * blockSize + i)) + 0.01 * random.nextDouble());

        // Every 50 blocks the settings move while audio runs. n % 400 gives 0, 50 ... 350, so x
        // climbs from 0 to 0.875 in steps of 0.125 and then jumps back to 0.
        if (n % 50 == 0)
        {
            const float x = (float) (n % 400) / 400.0f;
            echo.setBlend (x);
            echo.setDelayTimes (x, 1.0f - x);
            echo.setEchoDelayTimes (0.0625f + 0.2f * x, 0.125f);
            echo.setFeedback (0.7f * x);
            echo.setLowPassCutoff (500.0f + 20000.0f * x);
            echo.setHighPassCutoff (1.0f + 200.0f * x);
            echo.setInputGain (1.0f + x);
            echo.setSaturatorDrive (x);
            echo.setModulationRate (3.0f * x);
            echo.setModulationDepth (x);
            wow.ratePercent = 100.0f * x;
            wow.depthPercent = 100.0f * (1.0f - x);
            wow.mix = (n / 50) % 2 == 0 ? 1.0 : 0.5;
            // True for n = 200 and 250, then 500 and 550, so the unit goes in and out of bypass
            // during the run.
            wow.bypassed = (n / 100) % 3 == 2;
            wow.update();
        }

        // Shorter blocks now and then, as hosts send them.
        const int length = n % 7 == 0 ? blockSize / 3 : blockSize;
        // Refers to the block's own samples, so making it for two channels takes no heap memory.
        // The short length is 256 / 3 = 85 samples.
        juce::AudioBuffer<double> view (block.getArrayOfWritePointers(), 2, 0, length);
        echo.advanceBlend (length);
        echo.process (view);
        wow.process (view);
        // The true asks the buffer to keep its memory when the size changes; without it, the
        // switch between 85 and 256 samples could reallocate inside the region.
        output.wetBuffer.makeCopyOf (view, true);
        output.process (view);
    }

    // Taken before the checks, so nothing the test framework does while checking is included.
    const auto counts = region.counts();
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
}
