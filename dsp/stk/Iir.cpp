/*
 * Stores the coefficients of a recursive filter and keeps each history as long as its coefficient
 * set, because the per-sample step indexes both with one counter. The vector overloads forward to
 * the pointer overloads, which check their input before storing it. The block tick then runs the
 * inline single-sample tick over one channel.
 */
#include "Iir.h"

#include "StkContext.h"

namespace stk
{
Iir::Iir (StkContext& contextToUse)
    : Filter (contextToUse)
{
    b.push_back (1.0);
    a.push_back (1.0);
    inputs.resize (1, 1, 0.0);
    outputs.resize (1, 1, 0.0);
}

void Iir::setNumerator (const std::vector<double>& numerator)
{
    setNumerator (numerator.data(), numerator.size());
}

void Iir::setNumerator (const double* numerator, std::size_t count)
{
    // An empty set is refused before b changes, so the filter keeps its old numerator.
    if (count == 0)
    {
        context->handleError ("Iir::setNumerator: coefficient vector must have size > 0!", StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (count != b.size())
    {
        b.assign (numerator, numerator + count);
        inputs.resize (count, 1, 0.0);
    }
    else
    {
        std::copy (numerator, numerator + count, b.begin());
    }
}

void Iir::setDenominator (const std::vector<double>& denominator)
{
    setDenominator (denominator.data(), denominator.size());
}

void Iir::setDenominator (const double* denominator, std::size_t count)
{
    if (count == 0)
    {
        context->handleError ("Iir::setDenominator: coefficient vector must have size > 0!", StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (denominator[0] == 0.0)
    {
        context->handleError ("Iir::setDenominator: a[0] coefficient cannot == 0!", StkError::FUNCTION_ARGUMENT);
        return;
    }

    if (count != a.size())
    {
        a.assign (denominator, denominator + count);
        outputs.resize (count, 1, 0.0);
    }
    else
    {
        std::copy (denominator, denominator + count, a.begin());
    }

    // With b = {1} and a = {2, 1}, b becomes {0.5} and a becomes {2, 0.5}. The second loop starts
    // at 1 so that the divisor a[0] stays intact.
    if (a[0] != 1.0)
    {
        for (auto& value : b)
            value /= a[0];
        for (std::size_t i = 1; i < a.size(); ++i)
            a[i] /= a[0];
    }
}

void Iir::setCoefficients (const std::vector<double>& numerator, const std::vector<double>& denominator)
{
    // The numerator goes first because setDenominator() divides whatever b holds at that moment.
    setNumerator (numerator);
    setDenominator (denominator);
}

void Iir::setCoefficients (const double* numerator, std::size_t numeratorCount,
                           const double* denominator, std::size_t denominatorCount)
{
    setNumerator (numerator, numeratorCount);
    setDenominator (denominator, denominatorCount);
}

StkFrames& Iir::tick (StkFrames& frames, unsigned int channel)
{
    const unsigned int step = frames.channels();
    // With two channels and channel 1 this visits elements 1, 3, 5 and so on.
    for (std::size_t i = channel; i < frames.size(); i += step)
        frames[i] = tick (frames[i]);

    return frames;
}
}
