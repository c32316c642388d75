#pragma once

// The full-chain settings the benchmarks and the null-render tool share: the chain at its
// defaults, with DLY SW on, and with every stage that can be switched in working on the signal.
#include "ParameterIds.h"
#include "PluginProcessor.h"

namespace chainsettings
{
enum Setting { defaults = 0,
               delayOn = 1,
               everyStageOn = 2 };

inline const char* nameOf (Setting setting) noexcept
{
    return setting == defaults ? "defaults" : (setting == delayOn ? "DLY SW on" : "every stage on");
}

inline void setValue (PluginProcessor& p, const juce::String& id, float value)
{
    auto* param = p.getParameterState().getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

/** Sets the parameters of a setting on a prepared processor (defaults changes nothing). */
inline void apply (PluginProcessor& p, Setting setting)
{
    if (setting == defaults)
        return;
    setValue (p, ids::delaySwitch, 1.0f);
    setValue (p, ids::delayFeedback, 40.0f);
    if (setting == delayOn)
        return;
    // Tape SW stays off: that is the state in which the tape block runs.
    for (const auto* id : { &ids::lofiSwitch, &ids::centerSwitch, &ids::shelfPosition, &ids::lowShelfSwitch,
                            &ids::highShelfSwitch, &ids::lowBiasSwitch, &ids::highBiasSwitch,
                            &ids::modulationSwitch })
        setValue (p, *id, 1.0f);
    setValue (p, ids::tapeFormula, 1.0f);
    setValue (p, ids::tapeSpeed, 1.0f);
    setValue (p, ids::hiss, 30.0f);
    setValue (p, ids::delayOffset, 3.0f);
    setValue (p, ids::lowShelfGain, 3.0f);
    setValue (p, ids::highShelfGain, -2.0f);
    setValue (p, ids::input, 6.0f);
}
}
