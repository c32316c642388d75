/*
 * Describes as data what a change of each control sets off, so that the listener needs no branch
 * per id. An id goes in through find() or findSwitchable(), and a pointer to its row comes back;
 * the caller then reads the columns and does the work, since nothing here touches a parameter
 * value. Both searches walk the one table that rows() holds, in order, and stop at the first
 * match. The pointers stay valid while the program runs, and the caller must not delete them.
 */
#include "ParameterTable.h"

#include "ParameterIds.h"

// The table is built on the first call, which C++ guards against threads arriving together, and is
// constant afterwards. Columns are filled by position: a row may stop early and leave the rest at
// the defaults in Row, but a later column needs fillers before it. Low Bias, for example, stores
// its value and its effective value and raises bits 11 and 12 together, 2048 + 4096 = 6144. A new
// row needs numRows raised too; as id is a reference, an entry left without one does not compile.
const std::array<ParameterTable::Row, ParameterTable::numRows>& ParameterTable::rows()
{
    using V = ParameterValues;
    using C = MorphControl;
    using H = Handling;
    // Marks a control that no switch turns off, and findSwitchable() skips such rows. A slot does
    // not imply an effective value: the echo, shelf and Lo-fi Range rows have a slot but a null
    // effective member, so test the two columns separately.
    constexpr auto none = ParameterValues::noSlot;

    // clang-format off
    // id                    value member          enable slot         effective value        ramp        settings at the next block                   morph control         latency handling
    static const std::array<Row, numRows> table { {
        { ids::infoDump,         &V::infoDump },
        { ids::bypass,           &V::bypass },
        { ids::polarity,         &V::polarity },
        { ids::stageFocus,       &V::stageFocus,       none,               nullptr,               noRamp,     0,                                           C::stageFocus },
        { ids::centerSwitch,     &V::centerSwitch,     none,               nullptr,               noRamp,     0,                                           C::centerSwitch },
        { ids::delaySwitch,      &V::delaySwitch,      none,               nullptr,               noRamp,     0,                                           std::nullopt,         true },
        { ids::delaySpeed,       &V::delaySpeed,       none,               nullptr,               noRamp,     pendingEchoSpeed },
        { ids::delayFeedback,    &V::delayFeedback,    V::delayFeedbackSlot, nullptr,             noRamp,     pendingEchoFeedback },
        { ids::delayOffset,      &V::delayOffset,      V::delayOffsetSlot, nullptr,               noRamp,     pendingEchoOffset },
        { ids::delayBlend,       &V::delayBlend,       V::delayBlendSlot,  nullptr,               noRamp,     pendingEchoBlend },
        { ids::delayLowPass,     &V::delayLowPass,     V::delayLowPassSlot, nullptr,              noRamp,     pendingEchoLowPass },
        { ids::delayHighPass,    &V::delayHighPass,    V::delayHighPassSlot, nullptr,             noRamp,     pendingEchoHighPass },
        { ids::input,            &V::input,            none,               nullptr,               inputRamp },
        { ids::output,           &V::output,           none,               nullptr,               outputRamp },
        { ids::hiss,             &V::hiss,             V::hissSlot,        &V::effectiveHiss },
        { ids::hissDim,          nullptr,              none,               nullptr,               noRamp,     0,                                           std::nullopt,         false,  H::hissDim },
        { ids::shelfPosition,    &V::shelfPosition },
        { ids::lowShelfSwitch,   &V::lowShelfSwitch },
        { ids::lowShelfGain,     &V::lowShelfGain,     V::lowShelfGainSlot, nullptr,              noRamp,     pendingLowShelf },
        { ids::highShelfSwitch,  &V::highShelfSwitch },
        { ids::highShelfGain,    &V::highShelfGain,    V::highShelfGainSlot, nullptr,             noRamp,     pendingHighShelf },
        { ids::tapeSpeed,        &V::tapeSpeed,        none,               nullptr,               noRamp,     0,                                           std::nullopt,         false,  H::tapeSwitch },
        { ids::tapeFormula,      &V::tapeFormula,      none,               nullptr,               noRamp,     0,                                           std::nullopt,         false,  H::tapeSwitch },
        { ids::tapeMode,         &V::tapeMode,         none,               nullptr,               noRamp,     0,                                           std::nullopt,         false,  H::tapeSwitch },
        { ids::lofiSwitch,       &V::lofiSwitch,       none,               nullptr,               noRamp,     0,                                           C::lofiSwitch },
        { ids::lofiRange,        &V::lofiRange,        V::lofiRangeSlot,   nullptr,               noRamp,     pendingLofi },
        { ids::lowBiasSwitch,    &V::lowBiasSwitch,    none,               nullptr,               noRamp,     pendingTapeBias },
        { ids::lowBias,          &V::lowBias,          V::lowBiasSlot,     &V::effectiveLowBias,  noRamp,     pendingTapeBias | pendingBiasLowShelves },
        { ids::highBiasSwitch,   &V::highBiasSwitch,   none,               nullptr,               noRamp,     0,                                           C::highBiasSwitch },
        { ids::highBias,         &V::highBias,         V::highBiasSlot,    &V::effectiveHighBias, noRamp,     pendingBiasHighShelves,                      C::highBiasRange },
        { ids::modulationSwitch, &V::modulationSwitch, none,               nullptr,               noRamp,     pendingModulation,                           std::nullopt,         true },
        { ids::modulationMode,   &V::modulationMode },
        { ids::wow,              &V::wow,              V::wowSlot,         &V::effectiveWow,      noRamp,     pendingWideWow,                              C::wow },
        { ids::flutter,          &V::flutter,          V::flutterSlot,     &V::effectiveFlutter,  noRamp,     pendingWideWow,                              C::flutter },
        { ids::flange,           &V::flange,           none,               nullptr,               noRamp,     pendingModulation,                           std::nullopt,         true },
        { ids::fxDim,            &V::fxDim },
    } };
    // clang-format on
    return table;
}

// Case matters here. A row that is found may still have a null value member, as Hiss Dim has, so
// test that before storing through it.
const ParameterTable::Row* ParameterTable::find (const juce::String& id) noexcept
{
    for (const auto& row : rows())
        if (row.id == id)
            return &row;
    // Reached for ids that have no row, such as the window width or the preset name.
    return nullptr;
}

// Finds a row only when the control has an enable slot, so null does not mean that the id is
// unknown: Delay Speed has a row but no slot and gives null, while Delay Feedback is found.
const ParameterTable::Row* ParameterTable::findSwitchable (const juce::String& id) noexcept
{
    // The slot is tested first, which spares the slower comparison without case for rows that
    // could not be returned anyway.
    for (const auto& row : rows())
        if (row.enableSlot != ParameterValues::noSlot && row.id.equalsIgnoreCase (id))
            return &row;
    return nullptr;
}
