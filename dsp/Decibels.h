#pragma once

#include <algorithm>
#include <array>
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

    /** 20 log10 (gain) floored at floorDb, single precision; floorDb for a gain of 0 or less
        (or NaN). */
    inline float dbOfGain (float gain) noexcept
    {
        return gain > 0.0f ? std::max (20.0f * std::log10 (gain), floorDb) : floorDb;
    }

    /** 20 log10 (gain) floored at floorDb, double precision; floorDb for a gain of 0 or less
        (or NaN). A caller that wants a float rounds this double. */
    inline double dbOfGain (double gain) noexcept
    {
        constexpr auto floor = (double) floorDb;
        return gain > 0.0 ? std::max (20.0 * std::log10 (gain), floor) : floor;
    }

    namespace detail
    {
        // The mantissa's top bits pick an entry: the inverse of its interval's centre c and
        // 20 log10 of c as that inverse gives it, so that m = c (1 + r) with |r| below 1/256.
        constexpr int estimateTableBits = 7;
        struct EstimateEntry
        {
            double inverse, db;
        };
        inline const auto estimateTable = [] {
            std::array<EstimateEntry, 1 << estimateTableBits> entries {};
            for (int i = 0; i < (1 << estimateTableBits); ++i)
            {
                auto& e = entries[(size_t) i];
                e.inverse = 1.0 / (1.0 + (i + 0.5) / (1 << estimateTableBits));
                e.db = -20.0 * std::log10 (e.inverse);
            }
            return entries;
        }();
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

        constexpr int tableBits = detail::estimateTableBits;
        const auto& entry = detail::estimateTable[(size_t) ((bits >> (52 - tableBits)) & ((1u << tableBits) - 1))];

        // x = m 2^e with m in [1, 2), and ln (m / c) = ln (1 + r) = r - r^2 / 2 + ... + r^5 / 5,
        // the terms left out below 1e-15 of it.
        bits = (bits & 0x000fffffffffffffull) | 0x3ff0000000000000ull;
        double m;
        std::memcpy (&m, &bits, sizeof (m));
        const double r = m * entry.inverse - 1.0;
        double p = 1.0 / 5.0;
        p = p * r - 1.0 / 4.0;
        p = p * r + 1.0 / 3.0;
        p = p * r - 1.0 / 2.0;
        p = p * r + 1.0;

        constexpr double dbPerOctave = 6.020599913279624; // 20 log10 (2)
        constexpr double dbPerNeper = 8.685889638065035;  // 20 / ln (10)
        return (double) (biased - 1023) * dbPerOctave + entry.db + dbPerNeper * (r * p);
    }

    /** How far estimateDb() may lie from the library's 20 log10 at a level of about db, with a
        wide margin: the estimate is good to about 1e-14 dB plus 3e-16 of the level, the library
        to a few units in the last place. */
    inline double estimateMargin (double db) noexcept
    {
        return 1.0e-11 + 1.0e-13 * std::abs (db);
    }

    /**
        The level of x in dB floored at floorDb, in single precision: (float) max (20 log10 (x),
        floorDb) as the library's logarithm gives it, floorDb for x <= 0 or NaN. The logarithm is
        taken only where the estimate and its margin do not round to one float.
    */
    inline float levelDbAsFloat (double x) noexcept
    {
        constexpr auto floor = (double) floorDb;
        if (! (x > 0.0))
            return floorDb;

        const double estimate = estimateDb (x);
        const double margin = estimateMargin (estimate);
        if (estimate - margin > floor)
        {
            const auto low = (float) (estimate - margin);
            if (low == (float) (estimate + margin))
                return low;
        }
        else if (estimate + margin < floor)
        {
            return floorDb;
        }

        const double db = 20.0 * std::log10 (x);
        return (float) (db < floor ? floor : db);
    }
}
