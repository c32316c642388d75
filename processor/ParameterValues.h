#pragma once

#include <array>
#include <atomic>

/**
    What the parameter listener keeps for the chain: the value member of every host parameter but
    Hiss Dim (whose value lives in the process-wide hissDimEnabled), the audio dimming setting, the
    effective values of the switchable controls and their enable flags.

    Every field is a single atomic word: the listener writes them on whatever thread a parameter
    changes on, the chain reads them on the audio thread, and neither waits for the other.
*/
struct ParameterValues
{
    /** The switchable controls of the audition, in flag order. */
    enum EnableSlot {
        wowSlot,
        flutterSlot,
        lofiRangeSlot,
        delayHighPassSlot,
        delayLowPassSlot,
        delayFeedbackSlot,
        delayOffsetSlot,
        delayBlendSlot,
        lowShelfGainSlot,
        highShelfGainSlot,
        lowBiasSlot,
        highBiasSlot,
        hissSlot,
        numEnableSlots,
        noSlot = -1
    };

    ParameterValues() noexcept
    {
        for (auto& flag : enabled)
            flag.store (1);
    }

    /** False only while the control of the slot is switched off. */
    bool isEnabled (int slot) const noexcept { return enabled[(size_t) slot].load() != 0; }

    // The echo's defaults, which it also falls back to while the control is switched off.
    static constexpr float defaultDelayBlend = 50.0f; // percent
    static constexpr float defaultDelayLowPass = 21000.0f;
    static constexpr float defaultDelayHighPass = 1.0f;

    // Value members, in host order, at their defaults.
    std::atomic<float> infoDump { 0.0f }, bypass { 0.0f }, polarity { 0.0f }, stageFocus { 2.0f },
        centerSwitch { 0.0f }, delaySwitch { 0.0f }, delaySpeed { 0.0f }, delayFeedback { 0.0f },
        delayOffset { 0.0f }, delayBlend { defaultDelayBlend }, delayLowPass { defaultDelayLowPass }, delayHighPass { defaultDelayHighPass },
        input { 0.0f }, output { 0.0f }, hiss { 0.0f }, shelfPosition { 0.0f }, lowShelfSwitch { 1.0f },
        lowShelfGain { 0.0f }, highShelfSwitch { 1.0f }, highShelfGain { 0.0f }, tapeSpeed { 0.0f },
        tapeFormula { 0.0f }, tapeMode { 0.0f }, lofiSwitch { 0.0f }, lofiRange { 0.0f },
        lowBiasSwitch { 1.0f }, lowBias { 0.0f }, highBiasSwitch { 1.0f }, highBias { 0.0f },
        modulationSwitch { 1.0f }, modulationMode { 1.0f }, wow { 10.0f }, flutter { 10.0f }, flange { 0.0f };

    /** The audio dimming transition around a tape switch (not a host parameter). */
    std::atomic<float> fxDim { 1.0f };

    // The control's value, or 0 while the control is disabled.
    std::atomic<float> effectiveHiss { 0.0f }, effectiveLowBias { 0.0f }, effectiveHighBias { 0.0f },
        effectiveWow { 10.0f }, effectiveFlutter { 10.0f };

    // Enable flags of the switchable controls, 1 at construction (not stored with the state).
    std::array<std::atomic<int>, numEnableSlots> enabled;
};
