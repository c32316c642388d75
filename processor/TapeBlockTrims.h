#pragma once

#include <cmath>

/**
    The trims around the tape block: a pad on the way in and the matching make-up on the way out,
    unity together, so they change only the level the tape block works at (and with it how hard
    the tape engine is driven), not the level the block hands on.

    At 30 ips (IPS SW on) the pad is 9 dB, at 15 ips 4.5 dB: 10^-0.45 and 10^-0.225, the exponents
    being dB / 20. The gains are powers computed in single precision, as every gain of the chain.

    Beside them, by formula and speed (F: Formula SW, 0 "456", 1 "900"; I: IPS SW, 0 "15", 1
    "30"), the level trims that even out the tape block's loudness across the four settings, and
    the hiss generator's level by the same switches. Any other switch value leaves a trim at 1 and
    the hiss level as it is.
*/
namespace tapeblocktrims
{
    /** dB / 20 of the pad at 30 ips (9 dB) and at 15 ips (4.5 dB). */
    constexpr float fastExponent = 0.45f;
    constexpr float slowExponent = 0.225f;

    inline float padGain (bool fast) noexcept { return std::pow (10.0f, -(fast ? fastExponent : slowExponent)); }
    inline float makeUpGain (bool fast) noexcept { return std::pow (10.0f, fast ? fastExponent : slowExponent); }

    /** dB / 20 of the level trims: in, -0.3 dB for 900 at 15 ips and -0.9 dB at 30 ips; out,
        +0.45 dB for 456 at 30 ips and -0.3 dB for the other three. */
    constexpr float slow900InputExponent = -0.015f;
    constexpr float fastInputExponent = -0.045f;
    constexpr float fast456OutputExponent = 0.0225f;
    constexpr float otherOutputExponent = -0.015f;

    inline float inputTrimGain (int formula, int speed) noexcept
    {
        if (formula == 1 && speed == 0)
            return std::pow (10.0f, slow900InputExponent);
        if (speed == 1 && (formula == 0 || formula == 1))
            return std::pow (10.0f, fastInputExponent);
        return 1.0f;
    }

    inline float outputTrimGain (int formula, int speed) noexcept
    {
        if (formula == 0 && speed == 1)
            return std::pow (10.0f, fast456OutputExponent);
        if ((formula == 1 && (speed == 0 || speed == 1)) || (formula == 0 && speed == 0))
            return std::pow (10.0f, otherOutputExponent);
        return 1.0f;
    }

    /** dB / 20 of the hiss level: 456 at 15 ips as set, at 30 ips 10 dB quieter; 900 2 dB louder
        at 15 ips and 2 dB quieter at 30 ips. */
    constexpr float slow456HissExponent = 0.0f;
    constexpr float fast456HissExponent = -0.5f;
    constexpr float slow900HissExponent = 0.1f;
    constexpr float fast900HissExponent = -0.1f;

    /** The hiss exponent of the switch values, or false (exponent untouched) for any value other
        than 0 and 1. */
    inline bool hissExponent (float formula, float speed, float& exponent) noexcept
    {
        const bool known = (formula == 0.0f || formula == 1.0f) && (speed == 0.0f || speed == 1.0f);
        if (known)
            exponent = formula == 0.0f ? (speed == 0.0f ? slow456HissExponent : fast456HissExponent)
                                       : (speed == 0.0f ? slow900HissExponent : fast900HissExponent);
        return known;
    }
}
