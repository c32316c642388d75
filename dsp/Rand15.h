#pragma once

#include <atomic>
#include <cstdint>

/**
    The process-wide 15-bit pseudo-random generator behind every noise source of the plug-in.

    It runs the linear congruential recurrence of the classic Windows C runtime
    (state = state * 214013 + 2531011, value = (state >> 16) & 0x7FFF), so the noise has the same
    range, [0, 32767], and the same sequence on every platform, unlike the C library's rand(),
    whose range and locking differ between platforms.

    Thread rules: the state is one lock-free atomic shared by the whole process. Every function is
    safe to call from any thread, including the audio thread; concurrent callers each get distinct
    draws of the one sequence, interleaved in the order they reach the state.
*/
class Rand15
{
public:
    /** The largest value next() returns. */
    static constexpr int maxValue = 0x7FFF;

    /** Restarts the sequence from the given seed (the seed is the raw state). */
    static void seed (std::uint32_t newSeed) noexcept;

    /** Reseeds from the current calendar time in whole seconds, as the noise sources do when
        they are built. */
    static void seedFromClock() noexcept;

    /** The next value of the shared sequence, in [0, maxValue]. */
    static int next() noexcept;

    /** One step of the recurrence (exposed for tests and for Run). */
    static constexpr std::uint32_t step (std::uint32_t state) noexcept
    {
        return state * multiplier + increment;
    }

    /** The value a state gives. */
    static constexpr int valueOf (std::uint32_t state) noexcept
    {
        return (int) ((state >> 16) & (std::uint32_t) maxValue);
    }

    /**
        A run of consecutive values claimed from the shared sequence in a single atomic step, for
        loops that draw many values per block: the values are exactly those `count` calls of
        next() would have returned had no other thread drawn in between.

        Drawing more than `count` values from a run continues the sequence locally; those extra
        values are not claimed and may repeat draws of other callers.
    */
    class Run
    {
    public:
        explicit Run (int count) noexcept;

        /** The next value of the claimed run, in [0, maxValue]. */
        int next() noexcept
        {
            state = step (state);
            return valueOf (state);
        }

    private:
        std::uint32_t state;
    };

private:
    static constexpr std::uint32_t multiplier = 214013u;
    static constexpr std::uint32_t increment = 2531011u;

    /** The state after `count` steps from `state`, in O(log count). */
    static std::uint32_t advance (std::uint32_t state, std::uint32_t count) noexcept;
    /** Claims `count` steps of the shared state and returns the state before them. */
    static std::uint32_t claim (std::uint32_t count) noexcept;

    static std::atomic<std::uint32_t> sharedState;
};
