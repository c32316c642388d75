#pragma once

#include <cmath>

/**
    Levels and gains: a level at or below floorDb is silence (gain 0); above it the gain is
    10^(dB / 20), in single precision where the chain computes its gains, in double where a stage
    works in double.

    Two single-precision forms exist because 0.05 x dB and dB / 20 can differ in the last bit: the
    processor's gains use the first, the tape engine and the side gain the second, and each keeps
    its own so the sound stays bit for bit what it was.
*/
namespace decibels
{
    constexpr float floorDb = -100.0f;

    /** The rule both forms share. */
    template <typename Level, typename Gain>
    Level gainAboveFloor (Level db, Gain gainOf) noexcept
    {
        return db <= (Level) floorDb ? Level (0) : gainOf (db);
    }

    /** 10^(0.05 x dB), single precision. */
    inline float gainOfDb (float db) noexcept
    {
        return gainAboveFloor (db, [] (float d) { return std::pow (10.0f, 0.05f * d); });
    }

    /** 10^(dB / 20), single precision. */
    inline float gainOfDbDivided (float db) noexcept
    {
        return gainAboveFloor (db, [] (float d) { return std::pow (10.0f, d / 20.0f); });
    }

    /** 10^(dB / 20), double precision. */
    inline double gainOfDb (double db) noexcept
    {
        return gainAboveFloor (db, [] (double d) { return std::pow (10.0, d / 20.0); });
    }
}
