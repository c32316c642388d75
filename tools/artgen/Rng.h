#pragma once

#include <cstdint>

/** A small deterministic random source (xorshift32), so every run of the art generator draws the
    same texture on every platform. */
class Rng
{
public:
    explicit Rng (uint32_t seed) : state (seed != 0 ? seed : 0x9e3779b9u) {}

    uint32_t nextInt()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }

    /** Uniform in [0, 1). */
    float next01() { return (float) (nextInt() >> 8) * (1.0f / 16777216.0f); }

    /** Uniform in [-1, 1). */
    float nextSigned() { return next01() * 2.0f - 1.0f; }

private:
    uint32_t state;
};
