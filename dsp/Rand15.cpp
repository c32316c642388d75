/*
 * Draws from one shared state by claiming steps atomically: a caller moves the state past its
 * values, then computes them locally from the state before.
 */
#include "Rand15.h"

#include <ctime>

// The C runtime's generator starts from 1 until it is seeded.
std::atomic<std::uint32_t> Rand15::sharedState { 1u };

void Rand15::seed (std::uint32_t newSeed) noexcept
{
    sharedState.store (newSeed, std::memory_order_relaxed);
}

void Rand15::seedFromClock() noexcept
{
    seed ((std::uint32_t) std::time (nullptr));
}

int Rand15::next() noexcept
{
    return valueOf (step (claim (1)));
}

std::uint32_t Rand15::advance (std::uint32_t state, std::uint32_t count) noexcept
{
    // Jump-ahead of an affine map x -> m x + c by repeated squaring, all modulo 2^32.
    std::uint32_t m = multiplier, c = increment;
    std::uint32_t totalM = 1u, totalC = 0u;

    while (count > 0)
    {
        if ((count & 1u) != 0)
        {
            // A count of 5, binary 101, combines the maps for 1 and 4 steps.
            totalM *= m;
            totalC = totalC * m + c;
        }

        // Applying the map twice adds m * c + c, so c must change while m is still the old factor.
        c = c * (m + 1u);
        m *= m;
        count >>= 1;
    }

    return state * totalM + totalC;
}

std::uint32_t Rand15::claim (std::uint32_t count) noexcept
{
    auto expected = sharedState.load (std::memory_order_relaxed);

    // A failed exchange reloads expected, so the jump is recomputed from the newer state.
    while (! sharedState.compare_exchange_weak (expected, advance (expected, count),
                                                std::memory_order_relaxed, std::memory_order_relaxed))
    {
    }

    return expected;
}

Rand15::Run::Run (int count) noexcept
    : state (claim (count > 0 ? (std::uint32_t) count : 0u))
{
}
