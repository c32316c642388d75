#pragma once

#include <array>
#include <cstddef>

/**
    What each of the 81 internal indexes drives, and the value rules of the tape-stage settings.

    Indexes 0 to 64 address the five dynamic-equaliser bands, 13 settings each; 65 to 80 are the
    tape-stage settings. Everything here is a pure function of its arguments, so the processor's
    dispatch and the tests use the same mapping without any DSP object. Any thread may call it.
*/
namespace InternalParameterMap
{
    constexpr int numIndexes = 81;
    constexpr int numBands = 5;
    constexpr int settingsPerBand = 13;
    constexpr int firstStageIndex = numBands * settingsPerBand;    // 65
    constexpr int numStageSettings = numIndexes - firstStageIndex; // 16

    constexpr bool isValidIndex (int index) noexcept { return index >= 0 && index < numIndexes; }
    constexpr bool isBandIndex (int index) noexcept { return index >= 0 && index < firstStageIndex; }
    constexpr bool isStageIndex (int index) noexcept { return index >= firstStageIndex && index < numIndexes; }

    /** One internal setting as the level morph sends it: index 0 to 80 and its value. */
    struct Setting
    {
        int index;
        float value;
    };

    //==============================================================================
    /** The band setting that an index 0 to 64 drives. */
    struct BandTarget
    {
        int band = -1;               ///< 0 to 4, or -1 when the index is not a band index
        int setting = -1;            ///< the SubProcessor::setParameter index
        bool updatesLatency = false; ///< the band-on setting re-checks the reported latency first
    };

    /** The band index j = index mod 13 maps to the band's own setting index in order, except that
        the snapshots keep release before attack and knee before ratio: j 6 and 7 drive the band's
        settings 7 (release) and 6 (attack), j 8 and 9 its settings 9 (knee) and 8 (ratio). */
    constexpr std::array<int, settingsPerBand> bandSettingOrder { 0, 1, 2, 3, 4, 5, 7, 6, 9, 8, 10, 11, 12 };

    /** The targets of indexes 0 to 64, worked out once: a morph pass looks up each send's
        target instead of dividing by 13. */
    constexpr std::array<BandTarget, firstStageIndex> bandTargets = [] {
        std::array<BandTarget, firstStageIndex> targets {};
        for (int index = 0; index < firstStageIndex; ++index)
        {
            const int j = index % settingsPerBand;
            targets[(std::size_t) index] = { index / settingsPerBand, bandSettingOrder[(std::size_t) j], j == 0 };
        }
        return targets;
    }();

    constexpr BandTarget bandTargetFor (int index) noexcept
    {
        return isBandIndex (index) ? bandTargets[(std::size_t) index] : BandTarget {};
    }

    static_assert (bandTargetFor (20).band == 1 && bandTargetFor (20).setting == 6 && ! bandTargetFor (20).updatesLatency);
    static_assert (bandTargetFor (52).band == 4 && bandTargetFor (52).updatesLatency);

    //==============================================================================
    /** The tape-stage setting of an index 65 to 80. */
    enum class StageSetting {
        none,                     ///< not a stage index
        slowWowDepth,             ///< 65: depth base of the slow wow-and-flutter unit, percent
        slowWowRate,              ///< 66: rate base of the same unit, percent
        tapeEngineSwitch,         ///< 67: stored; the tape engine runs when not 0
        midSideSwitch,            ///< 68: stored; the mid/side stage runs when not 0
        filterStageMode,          ///< 69: 3 or 4 set the filter stage's drive and level
        tapeEngineHarmonics,      ///< 70: base of the tape engine's setting 35
        biasFilterSwitch,         ///< 71: the bias stage's two filters active when not 0
        biasFrequency,            ///< 72: bias stage base frequency, Hz
        biasAmount,               ///< 73: bias stage amount (0 also skips its second equaliser)
        limiterSwitch,            ///< 74: stored; the bandwidth limiter runs when not 0
        limiterThreshold,         ///< 75: bandwidth-limiter threshold, dB
        limiterRelease,           ///< 76: bandwidth-limiter release, ms
        saturatorDrive,           ///< 77: drive of the two cascaded saturators, percent
        sideGain,                 ///< 78: width-stage side gain, dB, stored scaled
        widthStagePosition,       ///< 79: stored; where the width stage sits in the chain
        widthFollowsGainReduction ///< 80: stored; width gain follows the limiter's reduction
    };

    constexpr StageSetting stageSettingFor (int index) noexcept
    {
        return isStageIndex (index) ? static_cast<StageSetting> (index - firstStageIndex + 1)
                                    : StageSetting::none;
    }

    /** The internal index of a stage setting (-1 for none). */
    constexpr int indexOf (StageSetting setting) noexcept
    {
        return setting == StageSetting::none ? -1 : firstStageIndex + static_cast<int> (setting) - 1;
    }

    static_assert (indexOf (StageSetting::tapeEngineSwitch) == 67 && indexOf (StageSetting::widthFollowsGainReduction) == 80);
    static_assert (stageSettingFor (indexOf (StageSetting::limiterThreshold)) == StageSetting::limiterThreshold);

    /** The value each stage setting holds before the first send (indexes 65 to 80, in order). */
    constexpr std::array<float, numStageSettings> stageConstructionValues {
        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.35f, 0.0f, 10.0f, 0.0f, 0.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 0.0f
    };

    //==============================================================================
    /** The Wow and Flutter controls leave the snapshot value unchanged at this setting (percent). */
    constexpr float wowReferenceLevel = 10.0f;

    /** Depth percentage of the slow wow-and-flutter unit from snapshot value 65.
        @param effectiveWow  the Wow control in percent, 0 while it is disabled
        @param lofiOn        Lo-fi SW; when on, the whole result varies by up to +61.8 %
        @param random        a uniform draw in [0, 1), used only when lofiOn */
    double slowWowDepthPercent (float value, float effectiveWow, bool lofiOn, double random) noexcept;

    /** Rate percentage of the slow wow-and-flutter unit from snapshot value 66. Like the depth, but
        Lo-fi varies only the part the Flutter control adds. */
    double slowWowRatePercent (float value, float effectiveFlutter, bool lofiOn, double random) noexcept;

    /** The tape engine's setting 35 from snapshot value 70: value / 100, raised by the Bias HI
        Range in dB (its magnitude) while Bias HI SW is on, limited to 0.001 to 100. */
    float tapeEngineHarmonicsSetting (float value, bool highBiasOn, float effectiveHighBias) noexcept;

    /** Drive and level of the filter stage's signal for a mode (index 69). */
    struct FilterStageShaping
    {
        bool applies = false; ///< false: a mode other than 3 or 4 changes nothing
        double drive = 0.0;   ///< saturator drive
        double levelDb = 0.0; ///< level at which the stage's signal is added
    };

    /** The filter stage's saturator drive before any mode scales it. */
    constexpr double filterStageBaseDrive = 0.04;

    FilterStageShaping filterStageShapingFor (float mode) noexcept;

    /** Modes up to this one leave the filter stage out of the chain; the shaping modes 3 and 4
        (and any above) run it. */
    constexpr float highestIdleFilterStageMode = 2.0f;

    constexpr bool filterStageRuns (float mode) noexcept { return mode > highestIdleFilterStageMode; }

    /** The stored side gain (index 78): value / 1.618034^n with n = 2 - stageFocus, plus 3 while
        Center SW is on.
        @returns false (and leaves `stored` alone) for a Stage Focus other than 0, 1 or 2 */
    bool storedSideGain (float value, float stageFocus, bool centerOn, float& stored) noexcept;

    //==============================================================================
    /** User controls that reach the sound only through an internal index. When one changes, its
        indexes are sent again, so it works inside a zone whose two tables agree on them. */
    enum class MorphControl {
        stageFocus,     ///< 78
        centerSwitch,   ///< 78
        wow,            ///< 65
        flutter,        ///< 66
        lofiSwitch,     ///< 65 and 66 (the slow unit's random variation)
        highBiasSwitch, ///< 70
        highBiasRange   ///< 70
    };

    /** The indexes of a control: up to two, unused entries -1. */
    constexpr std::array<int, 2> indexesFor (MorphControl control) noexcept
    {
        constexpr int sideGainIndex = indexOf (StageSetting::sideGain);
        constexpr int depthIndex = indexOf (StageSetting::slowWowDepth);
        constexpr int rateIndex = indexOf (StageSetting::slowWowRate);
        constexpr int harmonicsIndex = indexOf (StageSetting::tapeEngineHarmonics);
        switch (control)
        {
            case MorphControl::stageFocus:
            case MorphControl::centerSwitch: return { sideGainIndex, -1 };
            case MorphControl::wow: return { depthIndex, -1 };
            case MorphControl::flutter: return { rateIndex, -1 };
            case MorphControl::lofiSwitch: return { depthIndex, rateIndex };
            case MorphControl::highBiasSwitch:
            case MorphControl::highBiasRange: return { harmonicsIndex, -1 };
        }
        return { -1, -1 };
    }
}
