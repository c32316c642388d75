#include "InternalParameterMap.h"

#include "Decibels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>

namespace InternalParameterMap
{
    namespace
    {
        // How much of the Wow or Flutter control lies above the reference level, as a percentage of the
        // rest of its range (0 below the reference).
        double controlGainPercent (float control) noexcept
        {
            const double w = control;
            const double f = wowReferenceLevel;
            return w >= f ? (w - f) * 100.0 / (100.0 - f) : 0.0;
        }

        // Below the reference level the result fades linearly to 0 with the control.
        double fadeBelowReference (double x, float control) noexcept
        {
            return wowReferenceLevel > control ? x * (double) control / (double) wowReferenceLevel : x;
        }

        // Lo-fi's random variation: up to the golden ratio's fractional part on top.
        constexpr double lofiVariation = 0.618;

        // At full Wow the depth grows to 3.8 times the snapshot value, at full Flutter the rate to 4.
        constexpr double depthGrowth = 2.8;
        constexpr double rateGrowth = 3.0;

        // The side gain steps by the golden ratio per Stage Focus step; Center SW adds three steps.
        constexpr float sideGainStep = 1.618034f;
        constexpr int centerSteps = 3;
        constexpr int maxSideGainSteps = 2 + centerSteps;

        // sideGainStep to the power 0 to maxSideGainSteps, made once by the same std::pow a
        // send made every block.
        const std::array<double, maxSideGainSteps + 1> sideGainDivisors = [] {
            std::array<double, maxSideGainSteps + 1> divisors {};
            for (int n = 0; n <= maxSideGainSteps; ++n)
                divisors[(size_t) n] = std::pow ((double) sideGainStep, n);
            return divisors;
        }();

        constexpr float harmonicsMinimum = 0.001f;
        constexpr float harmonicsMaximum = 100.0f;

        // Mode 3 softens the filter stage's drive by the golden ratio and adds it 2 dB louder.
        constexpr double softDriveDivisor = 1.618;
        constexpr double softLevelDb = -89.9;
        constexpr double hardLevelDb = -91.9;
    }

    double slowWowDepthPercent (float value, float effectiveWow, bool lofiOn, double random) noexcept
    {
        const double v = value;
        double x = v * depthGrowth * controlGainPercent (effectiveWow) / 100.0 + v;

        if (lofiOn)
            x *= 1.0 + lofiVariation * random;

        return fadeBelowReference (x, effectiveWow);
    }

    double slowWowRatePercent (float value, float effectiveFlutter, bool lofiOn, double random) noexcept
    {
        const double v = value;
        const double added = rateGrowth * controlGainPercent (effectiveFlutter) / 100.0;
        const double x = lofiOn ? v + v * added * (1.0 + lofiVariation * random)
                                : v * added + v;

        return fadeBelowReference (x, effectiveFlutter);
    }

    float tapeEngineHarmonicsSetting (float value, bool highBiasOn, float effectiveHighBias) noexcept
    {
        const float g = highBiasOn ? decibels::gainOfDb (std::abs (effectiveHighBias)) : 1.0f;
        return juce::jlimit (harmonicsMinimum, harmonicsMaximum, g * value / 100.0f);
    }

    FilterStageShaping filterStageShapingFor (float mode) noexcept
    {
        if (mode == 3.0f)
            return { true, filterStageBaseDrive / softDriveDivisor, softLevelDb };

        if (mode == 4.0f)
            return { true, filterStageBaseDrive, hardLevelDb };

        return {};
    }

    bool storedSideGain (float value, float stageFocus, bool centerOn, float& stored) noexcept
    {
        if (stageFocus != 0.0f && stageFocus != 1.0f && stageFocus != 2.0f)
            return false;

        const int n = 2 - (int) stageFocus + (centerOn ? centerSteps : 0);

        if (n == 0)
            stored = value;
        else if (n == 1)
            stored = value / sideGainStep;
        else
            stored = (float) ((double) value / sideGainDivisors[(size_t) n]);

        return true;
    }
}
