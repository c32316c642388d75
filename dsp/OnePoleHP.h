#pragma once

#include "OnePoleLP.h"

/**
    State of a one-pole high-pass in single precision, bound to a StkContext: the input minus its
    one-pole low-pass. With xf = float (x): y = float ((1 - p) xf + float (p y)), the sum in double;
    output xf - y.

    The owner sets the pole (setCutoff() or p directly) and runs the update (process() or its own
    code). With p = 1 (before a cutoff is set) the state holds.
*/
class OnePoleHP : public stk::DSPClient
{
public:
    explicit OnePoleHP (StkContext& contextToUse) noexcept : stk::DSPClient (contextToUse) {}
    ~OnePoleHP() override = default;

    /** p = exp (-2 pi fc / (sampleRate / rateDivisor)) from the context. */
    void setCutoff (double hz) noexcept { p = (float) OnePoleLP::poleFor (*context, hz); }

    float process (double x) noexcept
    {
        const float xf = (float) x;
        y = (float) ((1.0 - (double) p) * (double) xf + (double) (p * y));
        return xf - y;
    }

    /** Pole. */
    float p = 1.0f;
    /** State (the low-passed input). */
    float y = 0.0f;
};
