#pragma once

#include <cmath>

/**
    The one rule for the sample rate a stage is prepared with: a rate that is not a positive,
    finite number (an unprepared or malformed spec) is taken as 44.1 kHz, so every time constant,
    coefficient and length a stage derives from it stays finite and in range.
*/
namespace samplerate
{
    constexpr double fallback = 44100.0;

    inline double usable (double rate) noexcept { return rate > 0.0 && std::isfinite (rate) ? rate : fallback; }
}
