#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <optional>

#include "InternalParameterMap.h"
#include "ParameterValues.h"

/**
    What a change of each parameter id does, one row per id: the 35 host parameters in host order,
    then the audio dimming setting the options menu passes in. The processor's listener looks the
    id up and carries the row out, in the row's column order: store the value member, the effective
    value (the value, or 0 while the control is switched off), the gain ramp's target, the settings
    the audio thread applies at its next block, the morph control whose internal indexes are sent
    again, the latency check, and the row's own handling (tape switches, Hiss Dim).
*/
class ParameterTable
{
public:
    /** Settings made of several values, or of objects the audio thread runs, reach the DSP objects
        through the audio thread: the listener raises a bit, the block start applies it. */
    enum PendingSetting : std::uint32_t {
        pendingEchoSpeed = 1u << 0,
        pendingEchoFeedback = 1u << 1,
        pendingEchoOffset = 1u << 2,
        pendingEchoBlend = 1u << 3,
        pendingEchoLowPass = 1u << 4,
        pendingEchoHighPass = 1u << 5,
        pendingModulation = 1u << 6,
        pendingWideWow = 1u << 7,
        pendingLowShelf = 1u << 8,
        pendingHighShelf = 1u << 9,
        pendingLofi = 1u << 10,
        pendingTapeBias = 1u << 11,
        pendingBiasLowShelves = 1u << 12,
        pendingBiasHighShelves = 1u << 13,
        pendingTapeSwitches = 1u << 14,
        pendingDimTransition = 1u << 15
    };

    /** The gain ramps a dB parameter sets the target of (the third ramp, the side gain, follows
        the level morph). */
    enum Ramp {
        noRamp = -1,
        inputRamp = 0,
        outputRamp = 1
    };

    /** A row's own handling, after the common columns. */
    enum class Handling {
        none,
        tapeSwitch, ///< Tape SW, Formula SW, IPS SW: switched at once or under the dimming transition
        hissDim     ///< the process-wide flag, written into every preset as a global option
    };

    using Member = std::atomic<float> ParameterValues::*;
    using MorphControl = InternalParameterMap::MorphControl;

    struct Row
    {
        const juce::String& id;
        Member value = nullptr; ///< the value member (none for Hiss Dim)
        int enableSlot = ParameterValues::noSlot;
        Member effective = nullptr; ///< the effective value, for the slots that keep one
        Ramp ramp = noRamp;
        std::uint32_t pending = 0;
        std::optional<MorphControl> morph {};
        bool updatesLatency = false;
        Handling handling = Handling::none;
    };

    static constexpr int numHostParameters = 35;
    static constexpr int numRows = numHostParameters + 1;

    /** Every row: the host parameters in host order, then the audio dimming setting. */
    static const std::array<Row, numRows>& rows();

    /** The row of an id compared exactly, or null. */
    static const Row* find (const juce::String& id) noexcept;

    /** The row of a switchable control, its id compared ignoring case (the audition), or null. */
    static const Row* findSwitchable (const juce::String& id) noexcept;
};
