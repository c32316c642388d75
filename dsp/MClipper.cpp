/*
 * Limits samples to the ceiling, with an optional knee for positive ones. The dB settings become
 * linear gains, kept between blocks until a setting changes, and every sample runs through the
 * same static curve. The single-sample call works out its gains afresh and leaves the kept ones
 * alone.
 */
#include "MClipper.h"

#include "Decibels.h"

#include <cmath>

namespace
{
    double gainOf (double db) noexcept { return std::pow (10.0, db / 20.0); }
}

MClipper::Curve MClipper::makeCurve() const noexcept
{
    const double top = ceilingDb + kneeDb / 2.0;
    return { gainOf (ceilingDb), gainOf (ceilingDb - kneeDb / 2.0), decibels::gainOfDb (top) };
}

double MClipper::clip (double e, const Curve& curve, bool knee) noexcept
{
    double f = juce::jlimit (-curve.ceiling, curve.ceiling, e);

    if (knee && e >= curve.lower && e <= curve.upper)
    {
        const auto c = (float) curve.ceiling, lo = (float) curve.lower, hi = (float) curve.upper;
        // Two nested interpolations make the quadratic. With ceiling -3 dB and knee 3 dB, 0.7
        // gives t about 0.425, v about 0.643 and a result near 0.671.
        const float t = ((float) e - lo) / (hi - lo);
        const float v = lo + (c - lo) * t;
        f = (double) (v + (c - v) * t);
    }

    return f;
}

double MClipper::clip (double e) const noexcept
{
    const auto curve = makeCurve();
    return clip (e, curve, softKnee && curve.upper > curve.lower);
}

const MClipper::Curve& MClipper::curveForSettings() noexcept
{
    // Compared with their signs, so that the curve is remade for anything that could make it differ.
    const auto same = [] (double a, double b) { return a == b && std::signbit (a) == std::signbit (b); };
    if (! curveMade || ! same (ceilingDb, madeCeilingDb) || ! same (kneeDb, madeKneeDb))
    {
        madeCurve = makeCurve();
        madeCeilingDb = ceilingDb;
        madeKneeDb = kneeDb;
        curveMade = true;
    }
    return madeCurve;
}

void MClipper::process (juce::AudioBuffer<double>& buffer) noexcept
{
    // Silence clips to silence, and taking a write pointer would drop the buffer's cleared flag.
    if (buffer.hasBeenCleared())
        return;

    const auto curve = curveForSettings();
    // The knee divides by upper - lower, so it needs a positive span.
    const bool knee = softKnee && curve.upper > curve.lower;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        auto* data = buffer.getWritePointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            data[i] = clip (data[i], curve, knee);
    }
}
