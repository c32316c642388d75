#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

#include "MSmoother.h"

/**
    One channel of a ModBiquad: a recursive filter in transposed direct form II whose coefficients
    each glide toward their targets through an MSmoother (speed 0.001, about 23 ms) on every sample,
    so that settings may change every block without clicks.

    Targets are stored already divided by a0: three values (b0, b1, a1) for the first-order
    pass-through it starts as, five (b0, b1, b2, a1, a2) after the first coefficient update. The
    state holds order = (targets - 1) / 2 values. Storage is fixed, so nothing ever allocates.

    Thread rules: one thread at a time (ModBiquad hands coefficient changes to the audio thread).
*/
class SmoothedBiquad
{
public:
    /** Most coefficient targets held (a third-order set). */
    static constexpr int maxTargets = 7;

    /** Coefficient roles; each role has its own smoother. */
    enum Role { b0Role,
                b1Role,
                b2Role,
                b3Role,
                a1Role,
                a2Role,
                a3Role,
                numRoles };

    SmoothedBiquad();

    /** Prepares the smoothers, sets the coefficients in use to a straight wire (b0 = 1, others 0)
        and zeroes the state. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    /** Takes the order the targets call for and zeroes the state. */
    void reset() noexcept;

    /** New targets from six raw coefficients, each divided by a0 (all 0 when a0 is exactly 0).
        A set that would hold a non-finite value is refused: the previous targets stay. Returns
        whether the set was taken. */
    bool setCoefficients (double b0, double b1, double b2, double a0, double a1, double a2) noexcept;

    /** Takes the targets of another filter, as the coefficients that gave them would. */
    void setTargetsFrom (const SmoothedBiquad& other) noexcept;

    /** Puts every coefficient in use on its target at once, with no glide (the state stays). */
    void landOnTargets() noexcept;

    /** Filters numSamples samples (input and output may be the same array), gliding the
        coefficients toward `targets`, which must hold getNumTargets() values in the layout of
        getTargets() (ModBiquad passes the filter's own targets). */
    void process (const double* input, double* output, int numSamples, const double* targets) noexcept;

    /** Filters in place toward the filter's own targets. */
    void process (double* samples, int numSamples) noexcept { process (samples, samples, numSamples, targets.data()); }

    /** Filters two channels in place, each toward its own targets: the samples process() gives
        each of them. Two second-order filters run as the two lanes of one vector, each lane doing
        the scalar operations in the same order; anything else runs one channel after the other. */
    static void processPair (SmoothedBiquad& left, double* leftSamples, SmoothedBiquad& right, double* rightSamples,
                             int numSamples) noexcept
    {
        // Filters resting since their last block (most of them, most of the time) need no checks.
        if (left.resting && right.resting && numSamples > 0)
            processSettledPair (left, leftSamples, right, rightSamples, numSamples);
        else
            processPairWithChecks (left, leftSamples, right, rightSamples, numSamples);
    }

    /** Filters two channels from input into output through the first pair, then the second (each
        filter left on channel 0, right on channel 1): the samples of copying input to output and
        calling processPair on the first pair, then on the second. Taken only when all four are
        resting second-order filters and numSamples > 0; otherwise returns false and changes
        nothing. Input and output may be the same arrays. */
    static bool processRestingSeries (SmoothedBiquad& firstLeft, SmoothedBiquad& firstRight, SmoothedBiquad& secondLeft,
                                      SmoothedBiquad& secondRight, const double* const input[2], double* const output[2],
                                      int numSamples) noexcept;

    const double* getTargets() const noexcept { return targets.data(); }
    int getNumTargets() const noexcept { return numTargets; }
    int getOrder() const noexcept { return order; }
    /** The coefficient of a role now in use (after smoothing). */
    double getCoefficient (Role role) const noexcept { return smoothers[(size_t) role].getCurrentValue(); }
    double getState (int index) const noexcept { return state[(size_t) index]; }

private:
    /** The order a number of targets calls for. */
    static int orderFor (int count) noexcept { return (count - 1) / 2; }

    template <int Order>
    void processOrder (const double* input, double* output, int numSamples, const double* targets) noexcept;

    /** Whether the coefficients in use sit exactly on the targets (the constant-coefficient path). */
    template <int Order>
    bool isSettledOn (const double* targets) const noexcept;
    /** processPair for filters that are not both resting. */
    static void processPairWithChecks (SmoothedBiquad& left, double* leftSamples, SmoothedBiquad& right,
                                       double* rightSamples, int numSamples) noexcept;
    /** processPair for two second-order filters both settled on their targets. */
    static void processSettledPair (SmoothedBiquad& left, double* leftSamples, SmoothedBiquad& right,
                                    double* rightSamples, int numSamples) noexcept;
    /** processPair for two second-order filters, as vector lanes. */
    static void processPairOfSecondOrder (SmoothedBiquad& left, double* leftSamples, SmoothedBiquad& right,
                                          double* rightSamples, int numSamples) noexcept;
    /** The end of a block: the coefficients land together when close, the state is flushed. */
    void finishBlock (int numInUse, double s0, double s1, double s2) noexcept;
    /** The state flushed to 0 where it is tiny (or NaN), at the end of a block. */
    void flushState (double s0, double s1, double s2) noexcept;

    /** State values whose magnitude is at most this (and NaN) are flushed to 0 after a block. */
    static constexpr double flushThreshold = (double) 1.0e-8f;

    std::array<double, maxTargets> targets {};
    int numTargets = 0;
    std::array<double, 3> state {};
    int order = 0;
    /** Lands every coefficient in use on its target once all of them are within the snap
        distance (1e-6) of it, at the end of a block. */
    void snapTogether (int numInUse) noexcept;

    std::array<MSmoother, numRoles> smoothers;

    /** Set when the filter has run a block of a pair on its own targets at second order, every
        coefficient in use exactly on its target and recorded by its smoother as the target; every
        writer of targets, coefficients, smoothers or order clears it. Two resting filters go
        straight to the constant-coefficient loop. */
    bool resting = false;
};
