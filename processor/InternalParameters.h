#pragma once

#include <array>
#include <atomic>

#include <juce_core/juce_core.h>

#include "InternalParameterMap.h"

/**
    The processor's 81 internal settings: the stored values of the tape-stage settings and the
    dispatch of every index to the object it drives.

    setInternalParameter() does the work of PluginProcessor::setInternalParameter: it stores a
    tape-stage value (65 to 80) and tells the Stages interface what to change. The processor
    implements Stages with its DSP objects; tests implement it with a recorder.

    Threads: setInternalParameter() runs on the audio thread (the level morph and the chain's own
    limiter override). getValue() may be called from any thread: the values are atomics, and the
    tape-bias update reads 72 and 73 on whichever thread changes a bias control.
*/
class InternalParameters
{
public:
    /** The user controls that shape some of the values, read as they stand when a value arrives. */
    struct Controls
    {
        float stageFocus = 2.0f;        ///< Stage Focus, 0 to 2
        bool centerSwitch = false;      ///< Center SW
        float effectiveWow = 10.0f;     ///< Wow in percent, 0 while disabled
        float effectiveFlutter = 10.0f; ///< Flutter in percent, 0 while disabled
        bool lofiSwitch = false;        ///< Lo-fi SW
        bool highBiasSwitch = false;    ///< Bias HI SW
        float effectiveHighBias = 0.0f; ///< Bias HI Range in dB, 0 while disabled
    };

    /** What the internal settings drive. Every call comes from setInternalParameter(), so on the
        audio thread. */
    class Stages
    {
    public:
        virtual ~Stages() = default;

        /** Re-checks the latency reported to the host (reports only a change). */
        virtual void updateLatency() = 0;
        /** SubProcessor::setParameter (setting, value) of band 0 to 4. */
        virtual void setBandParameter (int band, int setting, float value) = 0;
        /** The slow wow-and-flutter unit's depthPercent, then its update(). */
        virtual void setSlowWowDepth (double percent) = 0;
        /** The slow wow-and-flutter unit's ratePercent, then its update(). */
        virtual void setSlowWowRate (double percent) = 0;
        /** TapeEngine::setParameter (35, value). */
        virtual void setTapeEngineHarmonics (float value) = 0;
        /** The filter stage's saturator drive and the level (dB) at which its signal is added. */
        virtual void setFilterStageShaping (double drive, double levelDb) = 0;
        /** The two filters around the tape-bias equalisers: bypassed when not active. */
        virtual void setBiasFiltersActive (bool active) = 0;
        /** updateTapeBiasEQs (0, -1), which reads values 72 and 73. */
        virtual void updateTapeBiasEQs() = 0;
        /** Bandwidth-limiter threshold (dB), then BWLimiter::update. */
        virtual void setLimiterThreshold (float thresholdDb) = 0;
        /** Bandwidth-limiter release (ms), then BWLimiter::update. */
        virtual void setLimiterRelease (float releaseMs) = 0;
        /** DualDrive::setDrive with the drive as a fraction (percent / 100). */
        virtual void setSaturatorDrive (float drive) = 0;
        /** A uniform draw in [0, 1) for Lo-fi's wow variation; called only while Lo-fi SW is on. */
        virtual double randomFraction() = 0;
    };

    InternalParameters() noexcept;

    /** Stores and applies one internal setting. Index 0 to 80; any other index does nothing.
        Audio thread. */
    void setInternalParameter (int index, float value, const Controls& controls, Stages& stages);

    /** What setInternalParameter does for a band index (0 to 64; others do nothing): band
        settings neither read the controls nor store anything here. Inline, as most of a morph
        pass's sends are band settings. */
    static void setBandParameter (int index, float value, Stages& stages)
    {
        const auto target = InternalParameterMap::bandTargetFor (index);
        if (target.band < 0)
            return;

        if (target.updatesLatency)
            stages.updateLatency();

        stages.setBandParameter (target.band, target.setting, value);
    }

    /** A whole level-morph pass, in order, with the controls as they stand at its start: the same
        as setInternalParameter for each setting, except that the latency check of the band-on
        settings and the tape-bias update each run once, after the last setting, when any setting
        asked for them. Neither reads anything another setting changes (the latency follows the
        modulation controls; the bias update reads the stored 72 and 73 and the bias filters'
        switch), and nothing in a pass reads what they change, so the pass leaves what one call
        after each request would. Inline, so that a final Stages class is called directly.
        Audio thread. */
    template <typename StagesType>
    void setInternalParameters (const InternalParameterMap::Setting* settings, int count, const Controls& controls,
                                StagesType& stages)
    {
        bool latencyCheckDue = false, biasUpdateDue = false;

        for (int k = 0; k < count; ++k)
        {
            const int index = settings[k].index;
            const float value = settings[k].value;

            if (InternalParameterMap::isBandIndex (index))
            {
                const auto target = InternalParameterMap::bandTargetFor (index);
                latencyCheckDue = latencyCheckDue || target.updatesLatency;
                stages.setBandParameter (target.band, target.setting, value);
            }
            else
            {
                biasUpdateDue = applyStageSetting (index, value, controls, stages) || biasUpdateDue;
            }
        }

        if (latencyCheckDue)
            stages.updateLatency();
        if (biasUpdateDue)
            stages.updateTapeBiasEQs();
    }

    /** The last value stored for a tape-stage setting (index 65 to 80; 78 holds the scaled side
        gain); 0 for any other index. Any thread. */
    float getValue (int index) const noexcept;

private:
    std::array<std::atomic<float>, InternalParameterMap::numStageSettings> values;

    void store (int index, float value) noexcept;
    /** Stores and applies a setting other than a band's, all but the tape-bias update.
        @returns true when the setting asks for the tape-bias update */
    bool applyStageSetting (int index, float value, const Controls& controls, Stages& stages);

    JUCE_DECLARE_NON_COPYABLE (InternalParameters)
};
