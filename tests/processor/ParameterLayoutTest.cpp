// The 35 host parameters: order, names, ids, kinds, ranges and defaults, as a host enumerates them.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "ParameterIds.h"
#include "TestFolders.h"
#include "ProcessWideFlags.h"

namespace
{
    // A row's place in the table is the host index it is checked at. For a switch only the type
    // and the default are compared, so its start, end, interval and skew have no effect on the
    // test.
    struct Row
    {
        const char* name;
        juce::String id;
        bool isSwitch;
        float start, end, interval, skew, defaultValue;
    };

    // Fills the default column of the Hiss Dim row. It is never compared, because the test takes
    // that one default from hissDimEnabled.
    constexpr float sw = 0.0f;

    // Values are in the parameter's own units, not the 0 to 1 form a host uses. A parameter added
    // or moved in the processor needs its row at the same index here, or each row after it is
    // compared with the wrong parameter.
    const Row table[] = {
        { "InfoDump", ids::infoDump, true, 0, 1, 1, 1, 0 },
        { "Bypass", ids::bypass, true, 0, 1, 1, 1, 0 },
        { "Polarity Flip", ids::polarity, true, 0, 1, 1, 1, 0 },
        { "Stage Focus", ids::stageFocus, false, 0, 2, 1, 1, 2 },
        { "Center SW", ids::centerSwitch, true, 0, 1, 1, 1, 0 },
        { "DLY SW", ids::delaySwitch, true, 0, 1, 1, 1, 0 },
        { "DLY Ips", ids::delaySpeed, false, 0, 2, 1, 1, 0 },
        { "DLY FB", ids::delayFeedback, false, 0, 100, 0.1f, 1, 0 },
        { "DLY Offset", ids::delayOffset, false, 0, 10, 0.01f, 1, 0 },
        { "DLY Blend", ids::delayBlend, false, 0, 100, 0.1f, 1, 50 },
        { "DLY LP", ids::delayLowPass, false, 500, 21000, 0.1f, 1, 21000 },
        { "DLY HP", ids::delayHighPass, false, 1, 2000, 0.1f, 1, 1 },
        { "Input", ids::input, false, -18, 18, 0.01f, 0.8f, 0 },
        { "Output", ids::output, false, -18, 18, 0.01f, 0.8f, 0 },
        { "Hiss", ids::hiss, false, 0, 100, 1, 2, 0 },
        { "Hiss Dim", ids::hissDim, true, 0, 1, 1, 1, sw },
        { "SHLF Pos SW", ids::shelfPosition, true, 0, 1, 1, 1, 0 },
        { "LS SW", ids::lowShelfSwitch, true, 0, 1, 1, 1, 1 },
        { "LS Gain", ids::lowShelfGain, false, -10, 10, 0.01f, 1, 0 },
        { "HS SW", ids::highShelfSwitch, true, 0, 1, 1, 1, 1 },
        { "HS Gain", ids::highShelfGain, false, -10, 10, 0.01f, 1, 0 },
        { "IPS SW", ids::tapeSpeed, true, 0, 1, 1, 1, 0 },
        { "Formula SW", ids::tapeFormula, true, 0, 1, 1, 1, 0 },
        { "Tape SW", ids::tapeMode, true, 0, 1, 1, 1, 0 },
        { "Lo-fi SW", ids::lofiSwitch, true, 0, 1, 1, 1, 0 },
        { "Lo-fi Range", ids::lofiRange, false, -10, 10, 0.1f, 1, 0 },
        { "Bias LO SW", ids::lowBiasSwitch, true, 0, 1, 1, 1, 1 },
        { "Bias LO Range", ids::lowBias, false, -10, 10, 0.1f, 1, 0 },
        { "Bias HI SW", ids::highBiasSwitch, true, 0, 1, 1, 1, 1 },
        { "Bias HI Range", ids::highBias, false, -10, 10, 0.1f, 1, 0 },
        { "Modulation SW", ids::modulationSwitch, true, 0, 1, 1, 1, 1 },
        { "Mod. Mode", ids::modulationMode, true, 0, 1, 1, 1, 1 },
        { "Wow", ids::wow, false, 0, 100, 0.1f, 1, 10 },
        { "Flutter", ids::flutter, false, 0, 100, 0.1f, 1, 10 },
        { "Flange SW", ids::flange, true, 0, 1, 1, 1, 0 },
    };
}

TEST (ParameterLayout, HostSeesTheTableInOrder)
{
    PluginProcessor processor;
    const auto& params = processor.getParameters();
    // Both size checks are ASSERTs so that the loop below never indexes past the end of the
    // parameters, the id list or the table.
    ASSERT_EQ (params.size(), 35);
    ASSERT_EQ (processor.parameterIDs.size(), 35);

    for (int i = 0; i < 35; ++i)
    {
        const auto& row = table[i];
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (ranged, nullptr) << i;

        EXPECT_EQ (ranged->getParameterID(), row.id) << i;
        EXPECT_EQ (processor.parameterIDs[i], row.id) << i;
        // The 100 is the greatest length the caller accepts. It is longer than any name in the
        // table, so the whole name is compared.
        EXPECT_EQ (ranged->getName (100), juce::String (row.name)) << i;
        // The label is empty because units are part of the value text, as in "1.0 kHz" or "7.5
        // Ips".
        EXPECT_EQ (ranged->getLabel(), juce::String()) << i;
        EXPECT_EQ (ranged->getVersionHint(), 1) << i;
        EXPECT_TRUE (ranged->isAutomatable()) << i;
        EXPECT_FALSE (ranged->isMetaParameter()) << i;
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter) << i;

        if (row.isSwitch)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (ranged), nullptr) << row.name;
            EXPECT_TRUE (ranged->isBoolean()) << row.name;
        }
        else
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (ranged);
            ASSERT_NE (f, nullptr) << row.name;
            const auto& range = f->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, row.start) << row.name;
            EXPECT_FLOAT_EQ (range.end, row.end) << row.name;
            EXPECT_FLOAT_EQ (range.interval, row.interval) << row.name;
            EXPECT_FLOAT_EQ (range.skew, row.skew) << row.name;
            // A skew around the centre is expected just where a range is skewed and reaches below
            // zero. Input (-18 to 18, skew 0.8) is symmetric, Hiss (0 to 100, skew 2) is not, and
            // LS Gain (-10 to 10, skew 1) is not.
            EXPECT_EQ (range.symmetricSkew, row.skew != 1.0f && row.start < 0.0f) << row.name;
        }

        // Other tests in this process may have changed the flag, so a fixed expected value for
        // Hiss Dim would depend on the order the tests run in.
        const float expectedDefault = row.id == ids::hissDim ? hissDimEnabled.load() : row.defaultValue;
        // getDefaultValue() is normalised: DLY Blend reports 0.5, which converts back to 50 on its
        // 0 to 100 range.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expectedDefault) << row.name;
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expectedDefault) << row.name;
    }

    // The same object as the "Bypass" row at index 1, not merely a parameter that behaves like it.
    EXPECT_EQ (processor.getBypassParameter(), params[1]);
}

TEST (ParameterLayout, HissDimFollowsTheProcessWideFlag)
{
    // A preset folder of its own: a Default preset left by earlier tests would set Hiss Dim.
    testfolders::ScopedDocumentsFolder documents;
    // The flag outlives this test, so its value is kept here and put back at the end.
    const float saved = hissDimEnabled.load();

    // Set before the processor is built, as a new instance is expected to take its default from
    // the flag.
    hissDimEnabled = 1.0f;
    {
        // The inner block destroys this instance before the flag is restored.
        PluginProcessor later;
        auto* p = later.getParameterState().getParameter (ids::hissDim);
        EXPECT_EQ (p->getDefaultValue(), 1.0f);
        EXPECT_EQ (p->getValue(), 1.0f);

        // Switching it in one instance switches the flag every instance reads.
        p->setValueNotifyingHost (0.0f);
        EXPECT_EQ (hissDimEnabled.load(), 0.0f);
    }

    hissDimEnabled = saved;
}
