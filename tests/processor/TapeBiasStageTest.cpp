// The tape-bias stage through its own interface: where its filters sit for a base frequency, how
// Bias LO Range moves the lower equaliser, what bypassing the peak changes, and that each input
// of the update moves the filters.
#include <gtest/gtest.h>

#include "TapeBiasStage.h"

#include <functional>
#include <vector>

namespace
{
    TapeBiasStage::Inputs inputsAt (float base, float amount, float lowBias = 0.0f, float lowBiasSwitch = 1.0f)
    {
        return { base, amount, lowBias, lowBiasSwitch, 0.0f, -1.0f };
    }

    struct Fixture : ::testing::Test
    {
        TapeBiasStage stage;
        void SetUp() override { stage.prepare ({ 48000.0, 512, 2 }); }
    };

    using TapeBiasStageTest = Fixture;
}

TEST_F (TapeBiasStageTest, TheFiltersSitAroundTheBaseFrequency)
{
    struct Case
    {
        float base, peakGain;
    };
    for (const auto& c : { Case { 10.0f, 1.7f }, Case { 45.0f, 1.214f }, Case { 80.0f, 0.728f } })
    {
        stage.update (inputsAt (c.base, 2.0f));
        EXPECT_EQ (stage.getPeak().getFrequency (0), c.base);
        EXPECT_EQ (stage.getPeak().getFrequency (1), c.base) << "the right channel follows the left";
        EXPECT_NEAR (stage.getPeak().getGain (0), c.peakGain, 1.0e-5) << c.base;
        EXPECT_FLOAT_EQ (stage.getHighPass().getFrequency (0), 0.2f * c.base);
        EXPECT_FLOAT_EQ (stage.getEQ (0).getFrequency(), c.base * 1.618f);
        EXPECT_FLOAT_EQ (stage.getEQ (1).getFrequency(), c.base / 1.618f);
        EXPECT_FLOAT_EQ (stage.getEQ (1).getGainOffsetDb(), -2.0f / 20.0f) << "without Bias LO, q is the amount";
    }
}

TEST_F (TapeBiasStageTest, BiasLowRangeMovesTheLowerEqualiserOnlyWhileItsSwitchIsOn)
{
    stage.update (inputsAt (10.0f, 2.0f, -10.0f));
    const float raised = stage.getEQ (1).getGainOffsetDb();
    stage.update (inputsAt (10.0f, 2.0f, 5.0f));
    const float lowered = stage.getEQ (1).getGainOffsetDb();
    stage.update (inputsAt (10.0f, 2.0f, -10.0f, 0.0f));
    const float off = stage.getEQ (1).getGainOffsetDb();

    EXPECT_FLOAT_EQ (raised, -(2.0f + 2.0f * 3.135f) / 20.0f);
    EXPECT_GT (lowered, -2.0f / 20.0f);
    EXPECT_FLOAT_EQ (off, -2.0f / 20.0f);
}

TEST_F (TapeBiasStageTest, WithThePeakBypassedTheUpperEqualiserRests)
{
    stage.setFiltersActive (false);
    EXPECT_TRUE (stage.isPeakBypassed());
    stage.update (inputsAt (40.0f, 1.0f));
    EXPECT_EQ (stage.getEQ (0).getFrequency(), 16.18f);

    // The same inputs with the peak active again move it back.
    stage.setFiltersActive (true);
    stage.update (inputsAt (40.0f, 1.0f));
    EXPECT_FLOAT_EQ (stage.getEQ (0).getFrequency(), 40.0f * 1.618f);
}

TEST_F (TapeBiasStageTest, TheFiltersFollowEachInputOfTheirUpdate)
{
    // Each step changes one input; the filters must move with it, also when the same update has
    // just run from the inputs before (what the level morph asks for in every block of a zone).
    auto settings = [&] {
        std::vector<float> s { stage.getEQ (0).getFrequency(), stage.getEQ (1).getFrequency(), stage.getEQ (1).getGainOffsetDb() };
        for (int c : { 0, 1 })
            s.insert (s.end(), { stage.getPeak().getFrequency (c), stage.getPeak().getGain (c), stage.getHighPass().getFrequency (c) });
        return s;
    };
    auto inputs = inputsAt (10.0f, 3.0f);
    stage.update (inputs);

    const std::pair<const char*, std::function<void()>> steps[] = {
        { "Bias LO", [&] { inputs.lowBias = 6.0f; } },
        { "Bias LO SW", [&] { inputs.lowBiasSwitch = 0.0f; } },
        { "bias frequency", [&] { inputs.base = 20.0f; } },
        { "bias amount", [&] { inputs.amount = 5.0f; } },
        { "bias filters off", [&] { stage.setFiltersActive (false); } },
        { "bias filters on", [&] { stage.setFiltersActive (true); } },
    };
    for (const auto& [name, apply] : steps)
    {
        const auto before = settings();
        apply();
        stage.update (inputs);
        stage.update (inputs); // the update again, unchanged
        EXPECT_NE (settings(), before) << name;
    }
}
