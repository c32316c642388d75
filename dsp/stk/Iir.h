#pragma once

#include <juce_core/juce_core.h>

#include "Filter.h"

namespace stk
{
/**
    A direct-form IIR filter of any order:
    a[0] y[n] = gain (b[0] x[n] + ... + b[N-1] x[n-N+1]) - a[1] y[n-1] - ... - a[M-1] y[n-M+1].

    Coefficients are normalised so that a[0] acts as 1: setting a denominator whose a[0] is not 1
    divides every b and every a[i >= 1] by it (a[0] keeps its value).

    Changing the number of coefficients resizes and zeroes that history and may allocate: do it in
    preparation. Changing values at the same size keeps the state and never allocates (the
    pointer overloads also avoid building a vector).
*/
class Iir : public Filter
{
public:
    /** A pass-through: b = {1}, a = {1}. */
    explicit Iir (StkContext& context);

    /** Replaces the numerator. An empty set is a FUNCTION_ARGUMENT error. */
    void setNumerator (const std::vector<double>& numerator);
    void setNumerator (const double* numerator, std::size_t count);

    /** Replaces the denominator and normalises by a[0]. An empty set or a[0] == 0 is a
        FUNCTION_ARGUMENT error. */
    void setDenominator (const std::vector<double>& denominator);
    void setDenominator (const double* denominator, std::size_t count);

    /** setNumerator then setDenominator; the state is not cleared. */
    void setCoefficients (const std::vector<double>& numerator, const std::vector<double>& denominator);
    void setCoefficients (const double* numerator, std::size_t numeratorCount,
                          const double* denominator, std::size_t denominatorCount);

    /** Filters one sample. The sum is kept in a register (the same operations in the same
        order as summing into the output history, so the result is identical). */
    double tick (double input) noexcept { return step (input, b.size(), a.size()); }

    /** tick() for a filter that holds NB numerator and NA denominator coefficients, with both
        loops unrolled: the same operations in the same order. A filter of other sizes runs
        tick(). */
    template <std::size_t NB, std::size_t NA>
    double tickOfSize (double input) noexcept
    {
        static_assert (NB >= 1 && NA >= 1);
        return b.size() == NB && a.size() == NA ? step (input, NB, NA) : tick (input);
    }

    /** Filters one channel of the frames in place; the last output stays in lastOut(). */
    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) override;

private:
    /** One step with nb numerator and na denominator coefficients; inlined, so sizes known to
        the caller unroll the loops. */
    forcedinline double step (double input, std::size_t nb, std::size_t na) noexcept
    {
        const double* bb = b.data();
        const double* aa = a.data();
        double* in = inputs.getData();
        double* out = outputs.getData();
        in[0] = gain * input;
        double y = 0.0;
        for (std::size_t i = nb - 1; i > 0; --i)
        {
            y += bb[i] * in[i];
            in[i] = in[i - 1];
        }
        y += bb[0] * in[0];
        for (std::size_t i = na - 1; i > 1; --i)
        {
            y += -aa[i] * out[i];
            out[i] = out[i - 1];
        }
        if (na > 1)
        {
            y += -aa[1] * out[1];
            out[1] = y;
        }
        out[0] = y;
        lastFrame[0] = y;
        return y;
    }
};
}
