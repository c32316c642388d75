#pragma once

#include <cmath>

/**
    Derives attack and release times from a signal's crest factor (peak power over mean-square
    power, both followed with a 200 ms averaging time): attack = 2 x maxAttack / crest^2 and
    release = 2 x maxRelease / crest^2 - attack, averaged over each block. A steady signal
    (crest^2 = 1) gives 2 ms and 1.998 s; a sine (crest^2 = 2) about half of each.

    Thread rules: one thread (the audio thread) after prepare().
*/
class CrestFactorAnalyser
{
public:
    CrestFactorAnalyser() = default;

    /** Takes the sample rate and sets the averaging coefficients. */
    void prepare (double newSampleRate) noexcept;

    /** Analyses one block and leaves the block's averages; an empty block keeps the previous
        averages. */
    void process (const double* samples, int n) noexcept;

    /** Average attack and release of the last block, in seconds. */
    double getAverageAttack() const noexcept { return averageAttack; }
    double getAverageRelease() const noexcept { return averageRelease; }
    /** Values of the last sample, in seconds. */
    double getAttackOut() const noexcept { return attackOut; }
    double getReleaseOut() const noexcept { return releaseOut; }
    double getCrestSquared() const noexcept { return crestSquared; }
    double getPeakState() const noexcept { return peakState; }
    double getRmsState() const noexcept { return rmsState; }

    /** Clears both followers and the averages. */
    void reset() noexcept;

    /** Longest attack and release, in seconds, reached at crest^2 = 2. */
    static constexpr double maxAttack = 0.001;
    static constexpr double maxRelease = 1.0;

private:
    /** Averaging time of the power followers, in seconds. */
    static constexpr double averagingTime = 0.2;
    static constexpr double initialRelease = 0.14;

    double attackOut = 0.0, releaseOut = initialRelease;
    double averageAttack = 0.0, averageRelease = initialRelease;
    double peakState = 0.0, rmsState = 0.0;
    double a = 0.0, b = 0.0;
    double sampleRate = 0.0;
    double crestSquared = 0.0;
};
