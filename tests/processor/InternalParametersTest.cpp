#include <gtest/gtest.h>

#include "InternalParameters.h"
#include "SubProcessor.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
    using namespace InternalParameterMap;

    // One logged request. Fields that a request does not use keep their defaults, so a band of -1
    // means that no band was involved. Floats widen to double without loss, which allows exact
    // comparisons.
    struct Call
    {
        std::string what;
        int band = -1, setting = -1;
        double value = 0.0, second = 0.0;
    };

    // Records what the internal settings ask of the stages, in order.
    struct RecordingStages : InternalParameters::Stages
    {
        std::vector<Call> calls;
        // A fixed answer in place of a random one, so the Lo-fi results can be calculated in
        // advance.
        double nextRandom = 0.5;
        int randomDraws = 0;

        void updateLatency() override { calls.push_back ({ "latency" }); }
        void setBandParameter (int band, int setting, float value) override { calls.push_back ({ "band", band, setting, value }); }
        void setSlowWowDepth (double percent) override { calls.push_back ({ "depth", -1, -1, percent }); }
        void setSlowWowRate (double percent) override { calls.push_back ({ "rate", -1, -1, percent }); }
        void setTapeEngineHarmonics (float value) override { calls.push_back ({ "harmonics", -1, -1, value }); }
        void setFilterStageShaping (double drive, double levelDb) override { calls.push_back ({ "filterStage", -1, -1, drive, levelDb }); }
        void setBiasFiltersActive (bool active) override { calls.push_back ({ "biasFilters", -1, -1, active ? 1.0 : 0.0 }); }
        void updateTapeBiasEQs() override { calls.push_back ({ "biasEQs" }); }
        void setLimiterThreshold (float db) override { calls.push_back ({ "limiterThreshold", -1, -1, db }); }
        void setLimiterRelease (float ms) override { calls.push_back ({ "limiterRelease", -1, -1, ms }); }
        void setSaturatorDrive (float drive) override { calls.push_back ({ "saturator", -1, -1, drive }); }
        double randomFraction() override
        {
            // Draws are counted apart from the calls, which keeps the expected call lists free of
            // them.
            ++randomDraws;
            return nextRandom;
        }

        // Reduces the log to the names in order, for tests where the sequence matters more than
        // the values.
        std::vector<std::string> names() const
        {
            std::vector<std::string> result;
            for (const auto& c : calls)
                result.push_back (c.what);
            return result;
        }
    };

    using Names = std::vector<std::string>;

    // Built anew for each test, so stored values, controls and log start from their defaults;
    // within a test they carry over from one send to the next.
    struct Fixture : ::testing::Test
    {
        InternalParameters parameters;
        InternalParameters::Controls controls;
        RecordingStages stages;

        void send (int index, float value) { parameters.setInternalParameter (index, value, controls, stages); }
    };

    using InternalParametersTest = Fixture;
}

TEST_F (InternalParametersTest, BandIndexesReachTheirBandWithReleaseAttackAndKneeRatioSwapped)
{
    // What each snapshot column of a band holds, in the band's own names.
    using S = SubProcessor;
    // The position in this table is the index modulo 13. Index 32, for example, is 2 * 13 + 6 and
    // so reaches the release of band 2.
    const S::Index bandSetting[13] = { S::bandOn, S::frequency, S::q, S::staticGain, S::direction, S::threshold,
                                       S::release, S::attack, S::knee, S::ratio, S::sideChainLowPassFrequency,
                                       S::sideChainHighPassFrequency, S::solo };

    for (int index = 0; index < 65; ++index)
    {
        stages.calls.clear();
        // Multiples of 0.25 are exact in floating point and differ for each index, so the equality
        // below also shows that no value was mixed up.
        send (index, 0.25f * (float) index);

        const int band = index / 13, j = index % 13;
        const auto target = bandTargetFor (index);
        EXPECT_EQ (target.band, band);
        EXPECT_EQ (target.setting, bandSetting[j]);

        const auto& calls = stages.calls;
        // Only the band's on switch makes two calls, because the latency is updated along with it.
        ASSERT_EQ (calls.size(), j == 0 ? 2u : 1u) << "index " << index;
        if (j == 0)
        {
            EXPECT_EQ (calls.front().what, "latency") << "the band switch checks the latency first";
        }

        EXPECT_EQ (calls.back().what, "band");
        EXPECT_EQ (calls.back().band, band) << "index " << index;
        EXPECT_EQ (calls.back().setting, bandSetting[j]) << "index " << index;
        EXPECT_EQ (calls.back().value, 0.25f * (float) index);
    }
}

TEST_F (InternalParametersTest, IndexesOutsideTheTableAreIgnored)
{
    // 81 is the first index past the end. The negative ones need a check of their own: -65 is a
    // multiple of 13, so a test of the remainder alone would take it for a band switch.
    for (const int index : { -1, 81, 1000, -65 })
    {
        send (index, 42.0f);
        EXPECT_EQ (bandTargetFor (index).band, -1);
        EXPECT_EQ (stageSettingFor (index), StageSetting::none);
    }

    EXPECT_TRUE (stages.calls.empty());
    // Index 70 still has its initial value, so none of the four sends landed in a neighbouring
    // slot. Reading outside the table gives 0.
    EXPECT_EQ (parameters.getValue (70), 0.35f);
    EXPECT_EQ (parameters.getValue (-1), 0.0f);
    EXPECT_EQ (parameters.getValue (81), 0.0f);
}

TEST_F (InternalParametersTest, SwitchesAreOnlyStored)
{
    for (const int index : { 67, 68, 74, 79, 80 })
    {
        send (index, 1.0f);
        EXPECT_EQ (parameters.getValue (index), 1.0f) << "index " << index;
    }

    EXPECT_TRUE (stages.calls.empty());
}

TEST_F (InternalParametersTest, FilterStageModeSetsDriveAndLevelOnlyForModesThreeAndFour)
{
    send (69, 3.0f);
    ASSERT_EQ (stages.names(), Names { "filterStage" });
    // Mode 3 drives the stage with about 0.0247, which is mode 4's 0.04 divided by 1.618.
    EXPECT_DOUBLE_EQ (stages.calls[0].value, 0.04 / 1.618);
    EXPECT_DOUBLE_EQ (stages.calls[0].second, -89.9);

    stages.calls.clear();
    send (69, 4.0f);
    ASSERT_EQ (stages.names(), Names { "filterStage" });
    EXPECT_DOUBLE_EQ (stages.calls[0].value, 0.04);
    EXPECT_DOUBLE_EQ (stages.calls[0].second, -91.9);

    stages.calls.clear();
    // 3.5 lies between the two modes that matter and must match neither: the comparison is exact,
    // without rounding. Each of these modes is still stored.
    for (const float mode : { 0.0f, 2.0f, 3.5f, 5.0f })
    {
        send (69, mode);
        EXPECT_EQ (parameters.getValue (69), mode);
    }
    EXPECT_TRUE (stages.calls.empty());
}

TEST_F (InternalParametersTest, TapeEngineHarmonicsFollowBiasHigh)
{
    struct Case
    {
        float value;
        bool biasOn;
        float biasRange;
        float expected;
    };
    // Row three: 30.45 / 100 = 0.3045, times 10^(6 / 20) = 1.995, gives about 0.608; the sign of
    // the range plays no part. In the last row 200 is raised by 10 dB to about 632 and then held
    // at 100.
    const Case cases[] = {
        { 0.35f, false, 6.0f, 0.0035f },               // switch off: value / 100
        { 0.05f, false, 0.0f, 0.001f },                // never below 0.001
        { 30.45f, true, -6.0f, 0.3045f * 1.9952623f }, // the magnitude of the range, in dB
        { 30.45f, true, 6.0f, 0.3045f * 1.9952623f },
        { 12.94f, true, 0.0f, 0.1294f },
        { 20000.0f, true, 10.0f, 100.0f }, // never above 100
    };

    for (const auto& c : cases)
    {
        controls.highBiasSwitch = c.biasOn;
        controls.effectiveHighBias = c.biasRange;
        stages.calls.clear();
        send (70, c.value);

        ASSERT_EQ (stages.names(), Names { "harmonics" });
        // The tolerance is relative, since the expected values run from 0.001 to 100.
        EXPECT_NEAR (stages.calls[0].value, c.expected, 1e-6 * c.expected) << "value " << c.value;
        // Keeping the unscaled base lets the factor be applied afresh when the switch or range
        // changes, instead of piling up.
        EXPECT_EQ (parameters.getValue (70), c.value) << "the base is stored unscaled";
    }
}

TEST_F (InternalParametersTest, SideGainIsStoredScaledByStageFocusAndCenter)
{
    const double phi = 1.618034f;
    struct Case
    {
        float focus;
        bool center;
        double divisor;
    };
    // Each step of focus below 2 divides by phi once more, and the center switch adds three
    // further divisions. Focus 0 with center on therefore divides by phi^5, about 11.09, and turns
    // 2.74 into about 0.247.
    const Case cases[] = {
        { 2.0f, false, 1.0 },
        { 1.0f, false, phi },
        { 0.0f, false, phi * phi },
        { 2.0f, true, phi * phi * phi },
        { 0.0f, true, std::pow (phi, 5) },
    };

    for (const auto& c : cases)
    {
        controls.stageFocus = c.focus;
        controls.centerSwitch = c.center;
        send (78, 2.74f);
        // Unlike the harmonics, this value is stored already scaled, so a changed control takes
        // effect only when the base is sent again.
        EXPECT_NEAR (parameters.getValue (78), 2.74 / c.divisor, 1e-6) << "focus " << c.focus << ", center " << c.center;
    }

    EXPECT_EQ (parameters.getValue (78), (float) (2.74f / std::pow (phi, 5)));

    // A Stage Focus between or beyond the steps leaves the stored value alone.
    for (const float focus : { 1.5f, 3.0f, -1.0f })
    {
        // Center is still on from the last case. If one of these focus values were taken for a
        // step, the stored number would change, because the base sent is now 1.
        controls.stageFocus = focus;
        send (78, 1.0f);
    }
    EXPECT_EQ (parameters.getValue (78), (float) (2.74f / std::pow (phi, 5)));
    EXPECT_TRUE (stages.calls.empty());
}

TEST_F (InternalParametersTest, WowAndFlutterBasesFollowTheirControls)
{
    struct Case
    {
        float control;
        double depthFactor, rateFactor;
    };
    // Above 10 the factor rises in a straight line to its value at 100. At 55 that is half the
    // way: 1 + 0.5 * 2.8 = 2.4 for the depth and 1 + 0.5 * 3 = 2.5 for the rate. Below 10 it is
    // control / 10.
    const Case cases[] = {
        { 10.0f, 1.0, 1.0 }, // the reference level passes the snapshot value unchanged
        { 100.0f, 3.8, 4.0 },
        { 55.0f, 2.4, 2.5 }, // halfway above the reference
        { 5.0f, 0.5, 0.5 },  // below it the value fades linearly to 0
        { 0.0f, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        controls.effectiveWow = c.control;
        controls.effectiveFlutter = c.control;
        stages.calls.clear();
        send (65, 11.0f);
        send (66, 2.0f);

        ASSERT_EQ (stages.names(), (Names { "depth", "rate" }));
        EXPECT_NEAR (stages.calls[0].value, 11.0 * c.depthFactor, 1e-9) << "control " << c.control;
        EXPECT_NEAR (stages.calls[1].value, 2.0 * c.rateFactor, 1e-9) << "control " << c.control;
        // The snapshot's own value is stored, not the scaled one sent to the stage.
        EXPECT_EQ (parameters.getValue (65), 11.0f);
        EXPECT_EQ (parameters.getValue (66), 2.0f);
    }

    EXPECT_EQ (stages.randomDraws, 0) << "no random draw without Lo-fi";
}

TEST_F (InternalParametersTest, LofiVariesTheWholeDepthButOnlyTheAddedRate)
{
    controls.lofiSwitch = true;
    stages.nextRandom = 0.5;
    // With the fixed draw of 0.5 this is 1.309.
    const double variation = 1.0 + 0.618 * 0.5;

    controls.effectiveWow = controls.effectiveFlutter = 55.0f;
    send (65, 10.0f);
    send (66, 10.0f);
    // The depth is varied as a whole: 10 * 2.4 * 1.309 = 31.4. The rate keeps its base and varies
    // only what the control adds: 10 + 15 * 1.309 = 29.6.
    EXPECT_NEAR (stages.calls[0].value, 10.0 * 2.4 * variation, 1e-9);
    EXPECT_NEAR (stages.calls[1].value, 10.0 + 10.0 * 1.5 * variation, 1e-9);

    // At the reference level only the depth moves.
    stages.calls.clear();
    // At 10 the control adds nothing to the rate, so the variation has nothing to act on there.
    controls.effectiveWow = controls.effectiveFlutter = 10.0f;
    send (65, 10.0f);
    send (66, 10.0f);
    EXPECT_NEAR (stages.calls[0].value, 10.0 * variation, 1e-9);
    EXPECT_NEAR (stages.calls[1].value, 10.0, 1e-9);

    // Below it, the fade applies after the variation.
    stages.calls.clear();
    controls.effectiveWow = 5.0f;
    send (65, 10.0f);
    EXPECT_NEAR (stages.calls[0].value, 10.0 * variation * 0.5, 1e-9);

    // Two sends, two more, then one. The rate at the reference level takes its draw too, although
    // the result does not depend on it.
    EXPECT_EQ (stages.randomDraws, 5) << "one new draw per call";
}

TEST_F (InternalParametersTest, BiasLimiterAndSaturatorSettings)
{
    // Index 71 makes two calls each time, filters and then EQs, while 72 and 73 make one. The
    // limiter threshold therefore sits at position 6 of the log.
    send (71, 0.0f);
    send (71, 1.0f);
    send (72, 21.7f);
    send (73, 39.0f);
    send (75, -4.7f);
    send (76, 3.1f);
    send (77, 7.9f);

    EXPECT_EQ (stages.names(), (Names { "biasFilters", "biasEQs", "biasFilters", "biasEQs", "biasEQs", "biasEQs", "limiterThreshold", "limiterRelease", "saturator" }));
    EXPECT_EQ (stages.calls[0].value, 0.0);
    EXPECT_EQ (stages.calls[2].value, 1.0);
    EXPECT_FLOAT_EQ ((float) stages.calls[6].value, -4.7f);
    EXPECT_FLOAT_EQ ((float) stages.calls[7].value, 3.1f);
    // The saturator takes a hundredth of the setting: 7.9 becomes 0.079.
    EXPECT_FLOAT_EQ ((float) stages.calls[8].value, 0.079f);

    // updateTapeBiasEQs gets no value as an argument, so the new one has to be stored by the time
    // it is called.
    EXPECT_EQ (parameters.getValue (72), 21.7f) << "stored before the bias update reads it";
    EXPECT_EQ (parameters.getValue (73), 39.0f);
    EXPECT_EQ (parameters.getValue (75), -4.7f);
}

TEST_F (InternalParametersTest, APassChecksTheLatencyAndUpdatesTheBiasOnceAfterItsLastSetting)
{
    controls.lofiSwitch = true;
    // Holds two band switches (0 and 13) and three bias settings (71, 72 and 73), so calls made
    // per setting would show up as repeats.
    const Setting pass[] = { { 0, 1.0f }, { 5, 2.0f }, { 13, 1.0f }, { 65, 4.0f }, { 71, 1.0f }, { 72, 21.7f }, { 73, 39.0f }, { 75, -4.7f }, { 79, 1.0f } };
    parameters.setInternalParameters (pass, (int) std::size (pass), controls, stages);

    // Latency and bias EQs come once each, at the end. For a band switch this reverses the order
    // of a single send, which asks for the latency first.
    EXPECT_EQ (stages.names(), (Names { "band", "band", "band", "depth", "biasFilters", "limiterThreshold", "latency", "biasEQs" }));
    EXPECT_EQ (stages.randomDraws, 1) << "Lo-fi's draw is made as a single send makes it";
    // The third call belongs to index 13, the first setting of the second band.
    EXPECT_EQ (stages.calls[2].band, 1);
    EXPECT_EQ (stages.calls[2].setting, 0);
    EXPECT_EQ (parameters.getValue (72), 21.7f);
    EXPECT_EQ (parameters.getValue (73), 39.0f);
    EXPECT_EQ (parameters.getValue (79), 1.0f);

    // The same settings one by one ask for what the pass asks for, only more often.
    InternalParameters single;
    // A fresh object and log, with the same controls and the same fixed draw, so that only the way
    // of sending differs.
    RecordingStages singleStages;
    for (const auto& s : pass)
        single.setInternalParameter (s.index, s.value, controls, singleStages);
    // Compares every stored value from 65 up, including those the pass did not set, which must
    // have kept their defaults in both.
    for (int index = 65; index <= 80; ++index)
        EXPECT_EQ (single.getValue (index), parameters.getValue (index)) << "index " << index;

    // A pass without a band-on or bias setting asks for neither.
    stages.calls.clear();
    // A band setting other than the switch, the harmonics and the saturator: none of them may
    // trigger the closing latency or bias update.
    const Setting quiet[] = { { 1, 3.0f }, { 70, 20.0f }, { 77, 50.0f } };
    parameters.setInternalParameters (quiet, (int) std::size (quiet), controls, stages);
    EXPECT_EQ (stages.names(), (Names { "band", "harmonics", "saturator" }));
}

TEST (InternalParameterMap, ControlsAndTheirIndexes)
{
    using C = MorphControl;
    // Lists the settings to send again when a control moves; -1 marks an unused second slot. Stage
    // focus and center share 78, since both scale the same stored value.
    EXPECT_EQ (indexesFor (C::stageFocus), (std::array<int, 2> { 78, -1 }));
    EXPECT_EQ (indexesFor (C::centerSwitch), (std::array<int, 2> { 78, -1 }));
    EXPECT_EQ (indexesFor (C::wow), (std::array<int, 2> { 65, -1 }));
    EXPECT_EQ (indexesFor (C::flutter), (std::array<int, 2> { 66, -1 }));
    // Lo-fi varies both the depth and the rate, so of the controls checked here it alone fills
    // both slots.
    EXPECT_EQ (indexesFor (C::lofiSwitch), (std::array<int, 2> { 65, 66 }));
    EXPECT_EQ (indexesFor (C::highBiasSwitch), (std::array<int, 2> { 70, -1 }));
    EXPECT_EQ (indexesFor (C::highBiasRange), (std::array<int, 2> { 70, -1 }));
}
