// The level morph and the internal-setting dispatch run on the audio thread: after preparation they
// never allocate, lock or wait, whatever the levels, zones, resets and re-sends.
#include <gtest/gtest.h>

#include <cmath>

#include "AllocationProbe.h"
#include "InternalParameters.h"
#include "LevelMorph.h"

namespace
{
    // Receives what the dispatch sends and only counts it, so it adds no allocation or lock of its
    // own. The fixed random fraction keeps runs repeatable.
    struct CountingStages : InternalParameters::Stages
    {
        int calls = 0;
        void updateLatency() override { ++calls; }
        void setBandParameter (int, int, float) override { ++calls; }
        void setSlowWowDepth (double) override { ++calls; }
        void setSlowWowRate (double) override { ++calls; }
        void setTapeEngineHarmonics (float) override { ++calls; }
        void setFilterStageShaping (double, double) override { ++calls; }
        void setBiasFiltersActive (bool) override { ++calls; }
        void updateTapeBiasEQs() override { ++calls; }
        void setLimiterThreshold (float) override { ++calls; }
        void setLimiterRelease (float) override { ++calls; }
        void setSaturatorDrive (float) override { ++calls; }
        double randomFraction() override { return 0.25; }
    };
}

TEST (LevelMorphRealtime, MorphPassesNeitherAllocateNorLock)
{
    InternalParameters parameters;
    InternalParameters::Controls controls;
    controls.lofiSwitch = true;
    CountingStages stages;
    int sends = 0;

    LevelMorph morph;
    // Joins the two units under test: each value the morph sends goes through the dispatch and on
    // to the counting stages. It is set before the region starts, so storing the callback is not
    // counted.
    morph.setSink ([&] (int index, float value) {
        ++sends;
        parameters.setInternalParameter (index, value, controls, stages);
    });
    morph.prepare (64);

    juce::AudioBuffer<double> block (2, 64);

    allocprobe::ScopedRegion region;
    for (int n = 0; n < 4000; ++n)
    {
        // A level that sweeps every zone of every group, up and down.
        const double gain = std::pow (10.0, (-60.0 + 55.0 * std::abs (std::sin (n * 0.01))) / 20.0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                block.setSample (c, i, gain * (i % 2 == 0 ? 1.0 : -1.0));

        if (n % 500 == 0)
            morph.requestHistoryReset();
        if (n % 7 == 0)
            morph.resendIndexesFor (InternalParameterMap::MorphControl::lofiSwitch);

        // The two flags change every 1000 and 2000 blocks, so each of their four combinations gets
        // 1000 blocks.
        morph.applyLevelMorph (block, (n / 1000) % 2, (n / 2000) % 2);
    }

    const auto counts = region.counts();
    EXPECT_EQ (counts.allocations, 0u);
    EXPECT_EQ (counts.locks, 0u);
    // More sends than blocks, and at least one stage call, show that the zero counts come from
    // working code and not from an idle morph.
    EXPECT_GT (sends, 4000);
    EXPECT_GT (stages.calls, 0);
}
