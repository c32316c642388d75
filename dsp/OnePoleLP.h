#pragma once

#include <cmath>

#include "stk/DSPClient.h"
#include "stk/StkContext.h"

/**
    State of a one-pole low-pass, bound to a StkContext: y = (1 - p) x + p y, all in double.

    The owner sets the pole (setCutoff() or p directly) and runs the update (process() or its
    own code on p and y). With p = 1 (before a cutoff is set) the state holds and nothing new
    passes.
*/
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (StkContext& contextToUse) noexcept : stk::DSPClient (contextToUse) {}
    ~OnePoleLP() override = default;

    /** p = exp (-2 pi fc / (sampleRate / rateDivisor)) from the context. */
    void setCutoff (double hz) noexcept { p = poleFor (*context, hz); }

    double process (double x) noexcept
    {
        y = (1.0 - p) * x + p * y;
        return y;
    }

    /** The pole for a cutoff in Hz at a context's rate. */
    static double poleFor (const StkContext& c, double hz) noexcept
    {
        const double rate = c.getSampleRate() / (c.rateDivisor > 0 ? c.rateDivisor : 1);
        return std::exp (-juce::MathConstants<double>::twoPi * hz / rate);
    }

    /** Pole. */
    double p = 1.0;
    /** State (the output). Owners may start it elsewhere. */
    double y = 0.0;
};
