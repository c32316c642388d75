/*
 * Routes a setting by its index: band indexes go straight to the Stages interface, while
 * tape-stage values are kept in atomics and then applied. applyStageSetting() returns whether the
 * tape-bias equalisers need recomputing and leaves that call to its caller. setInternalParameter()
 * makes it at once; the header's whole-pass template gathers the answers and makes it once at the
 * end.
 */
#include "InternalParameters.h"

using namespace InternalParameterMap;

namespace
{
    // The slow wow-and-flutter unit's depth or rate from its base; Lo-fi SW draws its variation.
    void applySlowWowSetting (StageSetting setting, float value, const InternalParameters::Controls& controls,
                              InternalParameters::Stages& stages)
    {
        // With Lo-fi off no number is drawn, so the random source does not advance.
        const double random = controls.lofiSwitch ? stages.randomFraction() : 0.0;
        if (setting == StageSetting::slowWowDepth)
            stages.setSlowWowDepth (slowWowDepthPercent (value, controls.effectiveWow, controls.lofiSwitch, random));
        else
            stages.setSlowWowRate (slowWowRatePercent (value, controls.effectiveFlutter, controls.lofiSwitch, random));
    }
}

InternalParameters::InternalParameters() noexcept
{
    for (size_t i = 0; i < values.size(); ++i)
        values[i].store (stageConstructionValues[i]);
}

float InternalParameters::getValue (int index) const noexcept
{
    // Index 65 reads slot 0 and index 80 slot 15; the range check must come first, as a lower
    // index would wrap to a huge size_t.
    return isStageIndex (index) ? values[(size_t) (index - firstStageIndex)].load() : 0.0f;
}

void InternalParameters::store (int index, float value) noexcept
{
    // Each value stands alone (no reader needs one ordered after another): a plain store, no
    // locked exchange per send.
    values[(size_t) (index - firstStageIndex)].store (value, std::memory_order_relaxed);
}

void InternalParameters::setInternalParameter (int index, float value, const Controls& controls, Stages& stages)
{
    if (isBandIndex (index))
    {
        setBandParameter (index, value, stages);
        return;
    }

    if (applyStageSetting (index, value, controls, stages))
        stages.updateTapeBiasEQs();
}

bool InternalParameters::applyStageSetting (int index, float value, const Controls& controls, Stages& stages)
{
    const auto setting = stageSettingFor (index);

    if (setting == StageSetting::none)
        return false;

    if (setting == StageSetting::sideGain)
    {
        float stored = 0.0f;
        // When storedSideGain() returns false the earlier side gain stays, and the 0 in stored is
        // never written.
        if (storedSideGain (value, controls.stageFocus, controls.centerSwitch, stored))
            store (index, stored);
        return false;
    }

    // Stored before the dispatch because the bias update that a true result leads to reads 72 and
    // 73 back from here.
    store (index, value);

    switch (setting)
    {
        case StageSetting::slowWowDepth:
        case StageSetting::slowWowRate: applySlowWowSetting (setting, value, controls, stages); break;

        case StageSetting::filterStageMode:
            // If the shaping does not apply, the filter stage keeps its last drive and level,
            // although the new value is already stored.
            if (const auto shaping = filterStageShapingFor (value); shaping.applies)
                stages.setFilterStageShaping (shaping.drive, shaping.levelDb);
            break;

        case StageSetting::tapeEngineHarmonics:
            stages.setTapeEngineHarmonics (tapeEngineHarmonicsSetting (value, controls.highBiasSwitch,
                                                                       controls.effectiveHighBias));
            break;

        case StageSetting::biasFilterSwitch:
            // Any value other than 0 switches the filters on, negative ones included.
            stages.setBiasFiltersActive (value != 0.0f);
            return true;

        case StageSetting::biasFrequency:
        case StageSetting::biasAmount:
            return true;

        case StageSetting::limiterThreshold: stages.setLimiterThreshold (value); break;
        case StageSetting::limiterRelease: stages.setLimiterRelease (value); break;
        // The setting is in percent: 50 reaches the saturator as 0.5.
        case StageSetting::saturatorDrive: stages.setSaturatorDrive (value / 100.0f); break;

        // Read by the chain where it decides what runs; storing them is all there is to do.
        case StageSetting::tapeEngineSwitch:
        case StageSetting::midSideSwitch:
        case StageSetting::limiterSwitch:
        case StageSetting::widthStagePosition:
        case StageSetting::widthFollowsGainReduction:
        case StageSetting::sideGain:
        case StageSetting::none:
            break;
    }

    return false;
}
