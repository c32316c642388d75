#pragma once

#include <cstddef>

/**
    Counts heap allocations and lock or wait calls made by the calling thread while it is inside a
    probed region. The test binary replaces the global allocation functions and the pthread lock and
    wait calls with counting versions, so everything in the process is seen, JUCE included.
*/
namespace allocprobe
{
    struct Counts
    {
        std::size_t allocations = 0; ///< malloc, calloc, realloc, aligned allocations, operator new
        std::size_t locks = 0;       ///< pthread_mutex_lock and condition waits
    };

    /** Counting is on for this thread while one of these lives. */
    class ScopedRegion
    {
    public:
        ScopedRegion() noexcept;
        ~ScopedRegion() noexcept;
        /** What this thread did since the region began. */
        Counts counts() const noexcept;

    private:
        Counts start;
    };

    /** Everything counted on this thread inside regions so far. */
    Counts threadTotals() noexcept;
}
