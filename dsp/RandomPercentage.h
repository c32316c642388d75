#pragma once

#include <juce_core/juce_core.h>

/**
    The generator of the calling thread: created on the thread's first call and seeded randomly,
    so threads never share state. The tape engine's drift draws from it too.
*/
juce::Random& getThreadRandom() noexcept;

/**
    A uniform random fraction of a percentage: percent x n / 10000 / 100 with n the next integer
    in [0, 10000) of the calling thread's generator. The result lies in [0, percent / 100) in
    steps of percent / 1 000 000; randomPercentage (0) is 0. Safe on any thread.
*/
double randomPercentage (double percent) noexcept;
