// What the host shows for each parameter value, and what a typed text sets.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "ParameterIds.h"

namespace
{
    // Serves both directions: the text shown for a value, and the value expected from a typed
    // text. The value is in the parameter's own units.
    struct TextCase
    {
        juce::String id;
        float value;
        juce::String text;
    };

    // Finds a parameter through the processor's state. The reference is good only while that
    // processor lives, since the processor owns its parameters.
    juce::RangedAudioParameter& parameter (PluginProcessor& p, const juce::String& id)
    {
        auto* param = p.getParameterState().getParameter (id);
        EXPECT_NE (param, nullptr) << id;
        return *param;
    }
}

TEST (ParameterText, ValuesShowTheirTexts)
{
    // Asking for a text does not change a parameter, so one processor serves all rows and their
    // order does not matter.
    PluginProcessor processor;

    // Rows sit on both sides of each change of format: 999.9 still shows in Hz while 1000 becomes
    // "1.0 kHz", and Hiss shows "OFF" at 0 but "1%" at 1. InfoDump shows an empty text in both
    // positions.
    const TextCase cases[] = {
        { ids::infoDump, 0.0f, "" },
        { ids::infoDump, 1.0f, "" },
        { ids::bypass, 1.0f, "ON" },
        { ids::bypass, 0.0f, "OFF" },
        { ids::tapeSpeed, 1.0f, "30" },
        { ids::tapeSpeed, 0.0f, "15" },
        { ids::tapeFormula, 1.0f, "900" },
        { ids::tapeFormula, 0.0f, "456" },
        { ids::tapeMode, 1.0f, "ON" },
        { ids::tapeMode, 0.0f, "THRU" },
        { ids::modulationMode, 1.0f, "Slow" },
        { ids::modulationMode, 0.0f, "Fast" },
        { ids::stageFocus, 0.0f, "0" },
        { ids::stageFocus, 1.0f, "1" },
        { ids::stageFocus, 2.0f, "2" },
        { ids::delaySpeed, 0.0f, "7.5 Ips" },
        { ids::delaySpeed, 1.0f, "15 Ips" },
        { ids::delaySpeed, 2.0f, "30 Ips" },
        { ids::delayFeedback, 42.5f, "42.5" },
        { ids::delayOffset, 3.25f, "3.25" },
        { ids::delayLowPass, 999.9f, "999.9 Hz" },
        { ids::delayLowPass, 1000.0f, "1.0 kHz" },
        { ids::delayLowPass, 21000.0f, "21.0 kHz" },
        { ids::delayHighPass, 1.0f, "1.0 Hz" },
        { ids::input, -18.0f, "-18.00" },
        { ids::input, 0.0f, "0.00" },
        { ids::output, 18.0f, "18.00" },
        { ids::lowShelfGain, -2.5f, "-2.50" },
        { ids::hiss, 0.0f, "OFF" },
        { ids::hiss, 1.0f, "1%" },
        { ids::hiss, 100.0f, "100%" },
        { ids::wow, 10.0f, "10.0" },
        { ids::highBias, -3.5f, "-3.5" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // getText() takes a normalised value, so each value makes the trip through 0 to 1 first.
        // Stage Focus 1 on its 0 to 2 range goes in as 0.5 and must still show "1".
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 1024), c.text) << c.id << " at " << c.value;
        // The length argument never shortens a text.
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.value), 2), c.text) << c.id;
    }
}

TEST (ParameterText, TypedTextsSetValues)
{
    PluginProcessor processor;

    // The value column holds the result after clamping and snapping, not the number typed. "40" on
    // Input ends at 18, and "12.34" on DLY FB ends at 12.3 because its interval is 0.1. A switch
    // does not round at one half: "0.3" turns Bypass on. Text without a number gives Wow 0, not
    // its default of 10.
    const TextCase cases[] = {
        // The texts a parameter shows read back as that value.
        { ids::bypass, 1.0f, "ON" },
        { ids::bypass, 0.0f, "OFF" },
        { ids::bypass, 1.0f, "on" },
        { ids::tapeSpeed, 0.0f, "15" },
        { ids::tapeSpeed, 1.0f, "30" },
        { ids::tapeFormula, 1.0f, "900" },
        { ids::tapeFormula, 0.0f, "456" },
        { ids::tapeMode, 0.0f, "THRU" },
        { ids::modulationMode, 0.0f, "Fast" },
        { ids::modulationMode, 1.0f, "Slow" },
        { ids::delaySpeed, 0.0f, "7.5 Ips" },
        { ids::delaySpeed, 1.0f, "15 Ips" },
        { ids::delaySpeed, 2.0f, "30 Ips" },
        { ids::delayLowPass, 2500.0f, "2.5 kHz" },
        { ids::delayLowPass, 999.9f, "999.9 Hz" },
        { ids::delayHighPass, 1.0f, "1.0 Hz" },
        { ids::hiss, 0.0f, "OFF" },
        { ids::hiss, 50.0f, "50%" },
        // Otherwise the number rules.
        { ids::bypass, 1.0f, "1" },
        { ids::bypass, 1.0f, "0.3" },
        { ids::bypass, 0.0f, "0" },
        { ids::infoDump, 1.0f, "1" },
        { ids::delayLowPass, 2500.0f, "2.5k" },
        { ids::delayLowPass, 2500.0f, "2.5K" },
        { ids::delayLowPass, 500.0f, "12" },   // clamps to the range start
        { ids::delayHighPass, 2000.0f, "9k" }, // clamps to the range end
        { ids::input, -6.5f, "-6.5" },
        { ids::input, 18.0f, "40" },
        { ids::stageFocus, 1.0f, "1.2" }, // snaps to the interval
        { ids::delayFeedback, 12.3f, "12.34" },
        { ids::wow, 0.0f, "abc" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // getValueForText() only returns a normalised value and sets nothing. The tolerance allows
        // for float rounding on the way back, yet is smaller than 0.01, the finest interval among
        // these parameters, so a missed snap still fails.
        EXPECT_NEAR (p.convertFrom0to1 (p.getValueForText (c.text)), c.value, 1e-3f) << c.id << " from \"" << c.text << "\"";
    }
}
