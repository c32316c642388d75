#pragma once

#include <cmath>

/**
    The trims around the tape block: a pad on the way in and the matching make-up on the way out,
    unity together, so they change only the level the tape block works at (and with it how hard
    the tape engine is driven), not the level the block hands on.

    At 30 ips (IPS SW on) the pad is 9 dB, at 15 ips 4.5 dB: 10^-0.45 and 10^-0.225, the exponents
    being dB / 20. The gains are powers computed in single precision, as every gain of the chain.
*/
namespace tapeblocktrims
{
    /** dB / 20 of the pad at 30 ips (9 dB) and at 15 ips (4.5 dB). */
    constexpr float fastExponent = 0.45f;
    constexpr float slowExponent = 0.225f;

    inline float padGain (bool fast) noexcept { return std::pow (10.0f, -(fast ? fastExponent : slowExponent)); }
    inline float makeUpGain (bool fast) noexcept { return std::pow (10.0f, fast ? fastExponent : slowExponent); }
}
