/*
 * Scales one integer draw from the calling thread's own generator to a fraction.
 */
#include "RandomPercentage.h"

namespace
{
    // Draws are whole steps of a ten-thousandth.
    constexpr int steps = 10000;

    juce::Random makeSeeded() noexcept
    {
        juce::Random r;
        r.setSeedRandomly();
        return r;
    }
}

juce::Random& getThreadRandom() noexcept
{
    thread_local juce::Random random = makeSeeded();
    return random;
}

double randomPercentage (double percent) noexcept
{
    const int n = getThreadRandom().nextInt (steps);
    // Multiplying by percent first keeps the division floating-point: 50 with n = 5000 gives 0.25.
    return percent * n / steps / 100.0;
}
