#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

    /**
        20 log10 (x) for a positive, finite, normal x, without the library's logarithm: within
        estimateMargin() of what 20.0 * std::log10 (x) gives (about a hundred times the error of
        both together), NaN for any other x. For a caller that needs the logarithm only to decide
        something (a rounding, a comparison) and takes the library's value only where the
        estimate lies too close to call.
    */
    inline double estimateDb (double x) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &x, sizeof (bits));
        // The biased exponent with the sign bit: zero, subnormals, negatives, infinities and NaN
        // fall outside 1 ... 0x7fe.
        const auto biased = (int) (bits >> 52);
        if (biased < 1 || biased > 0x7fe)
            return std::numeric_limits<double>::quiet_NaN();

        // x = m 2^e with m in [sqrt (1/2), sqrt (2)], so that s below stays within +-0.1716.
        int e = biased - 1023;
        bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
        double m;
        std::memcpy (&m, &bits, sizeof (m));
        if (m > 1.4142135623730951)
        {
            m *= 0.5;
            ++e;
        }

        // ln m = 2 atanh (s) = 2 s (1 + s^2 / 3 + s^4 / 5 + ...); the terms left out beyond
        // s^16 / 17 add up to less than 1e-15 of the sum.
        const double s = (m - 1.0) / (m + 1.0);
        const double z = s * s;
        double p = 1.0 / 17.0;
        p = p * z + 1.0 / 15.0;
        p = p * z + 1.0 / 13.0;
        p = p * z + 1.0 / 11.0;
        p = p * z + 1.0 / 9.0;
        p = p * z + 1.0 / 7.0;
        p = p * z + 1.0 / 5.0;
        p = p * z + 1.0 / 3.0;
        p = p * z + 1.0;

        constexpr double dbPerOctave = 6.020599913279624;    // 20 log10 (2)
        constexpr double dbPerHalfNeper = 17.37177927613007; // 40 / ln (10)
        return (double) e * dbPerOctave + dbPerHalfNeper * s * p;
    }

    /** How far estimateDb() may lie from the library's 20 log10 at a level of about db, with a
        wide margin: the estimate is good to about 3e-15 dB plus 3e-16 of the level, the library
        to a few units in the last place. */
    inline double estimateMargin (double db) noexcept
    {
        return 1.0e-11 + 1.0e-13 * std::abs (db);
    }
}
