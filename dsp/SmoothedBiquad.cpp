#include "SmoothedBiquad.h"

#include <cstdint>
#include <cstring>

SmoothedBiquad::SmoothedBiquad()
{
    // (b0, b1, a0, a1) = (1, 0, 1, 0): a first-order pass-through.
    targets[0] = 1.0;
    targets[1] = 0.0;
    targets[2] = 0.0;
    numTargets = 3;

    // The coefficients land on their targets together (see snapTogether): one coefficient
    // snapping ahead of the others can put a filter near the unit circle out of balance.
    for (auto& s : smoothers)
        s.snapScale = 0.0;
    smoothers[b0Role].setCurrentValue (1.0);
    reset();
}

void SmoothedBiquad::prepare (const juce::dsp::ProcessSpec& spec) noexcept
{
    for (auto& s : smoothers)
    {
        s.prepare (spec);
        s.setCurrentValue (0.0);
    }

    smoothers[b0Role].setCurrentValue (1.0);
    reset();
}

void SmoothedBiquad::reset() noexcept
{
    order = orderFor (numTargets);
    state.fill (0.0);
}

void SmoothedBiquad::setCoefficients (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    const double scale = a0 == 0.0 ? 0.0 : 1.0 / a0;
    const std::array<double, 5> next { b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale };

    for (auto v : next)
        if (! std::isfinite (v))
            return;

    std::copy (next.begin(), next.end(), targets.begin());
    numTargets = 5;
}

void SmoothedBiquad::landOnTargets() noexcept
{
    // The targets hold b0 ... b(order), then a1 ... a(order), as the roles are numbered.
    const int numB = orderFor (numTargets) + 1;
    for (int k = 0; k < numTargets; ++k)
    {
        const int role = k < numB ? k : a1Role + (k - numB);
        smoothers[(size_t) role].setCurrentValue (targets[(size_t) k]);
    }
}

namespace
{
    // Equal to the bit, so that even the sign of a zero coefficient matches the stepped value.
    bool sameBits (double a, double b) noexcept
    {
        std::uint64_t x, y;
        std::memcpy (&x, &a, sizeof (x));
        std::memcpy (&y, &b, sizeof (y));
        return x == y;
    }
}

template <int Order>
void SmoothedBiquad::processOrder (const double* input, double* output, int numSamples, const double* t) noexcept
{
    auto& sb0 = smoothers[b0Role];
    auto& sb1 = smoothers[b1Role];
    auto& sb2 = smoothers[b2Role];
    auto& sb3 = smoothers[b3Role];
    auto& sa1 = smoothers[a1Role];
    auto& sa2 = smoothers[a2Role];
    auto& sa3 = smoothers[a3Role];

    double s0 = state[0], s1 = state[1], s2 = state[2];

    // Once every coefficient sits exactly on its target, a smoother step leaves it unchanged
    // (current + 0 x factor), so the filter can run on constants: the same samples, far cheaper.
    constexpr int numInUse = Order == 1 ? 3 : (Order == 2 ? 5 : 7);
    static constexpr Role rolesInUse[7] = { b0Role, b1Role, Order == 1 ? a1Role : b2Role,
                                            Order == 2 ? a1Role : b3Role, Order == 2 ? a2Role : a1Role,
                                            a2Role, a3Role };
    bool settled = true;
    for (int k = 0; k < numInUse; ++k)
        settled = settled && sameBits (smoothers[(size_t) rolesInUse[k]].getCurrentValue(), t[k]);

    if (settled)
    {
        for (int k = 0; k < numInUse; ++k)
            smoothers[(size_t) rolesInUse[k]].process (t[k]); // records the target; the value stays

        const double b0 = t[0], b1 = t[1];
        for (int i = 0; i < numSamples; ++i)
        {
            const double x = input[i];
            double y;

            if constexpr (Order == 1)
            {
                const double a1 = t[2];
                y = b0 * x + s0;
                s0 = b1 * x - a1 * y;
            }
            else if constexpr (Order == 2)
            {
                const double b2 = t[2], a1 = t[3], a2 = t[4];
                y = b0 * x + s0;
                s0 = b1 * x - a1 * y + s1;
                s1 = b2 * x - a2 * y;
            }
            else
            {
                const double b2 = t[2], b3 = t[3], a1 = t[4], a2 = t[5], a3 = t[6];
                y = b0 * x + s0;
                s0 = b1 * x - a1 * y + s1;
                s1 = b2 * x - a2 * y + s2;
                s2 = b3 * x - a3 * y;
            }

            output[i] = y;
        }
    }
    else for (int i = 0; i < numSamples; ++i)
    {
        const double x = input[i];
        double y;

        if constexpr (Order == 1)
        {
            const double b0 = sb0.process (t[0]), b1 = sb1.process (t[1]), a1 = sa1.process (t[2]);
            y = b0 * x + s0;
            s0 = b1 * x - a1 * y;
        }
        else if constexpr (Order == 2)
        {
            const double b0 = sb0.process (t[0]), b1 = sb1.process (t[1]), b2 = sb2.process (t[2]);
            const double a1 = sa1.process (t[3]), a2 = sa2.process (t[4]);
            y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y;
        }
        else
        {
            const double b0 = sb0.process (t[0]), b1 = sb1.process (t[1]), b2 = sb2.process (t[2]);
            const double b3 = sb3.process (t[3]);
            const double a1 = sa1.process (t[4]), a2 = sa2.process (t[5]), a3 = sa3.process (t[6]);
            y = b0 * x + s0;
            s0 = b1 * x - a1 * y + s1;
            s1 = b2 * x - a2 * y + s2;
            s2 = b3 * x - a3 * y;
        }

        output[i] = y;
    }

    snapTogether (Order == 1 ? 3 : (Order == 2 ? 5 : 7));

    const auto flush = [] (double v) { return std::abs (v) > flushThreshold ? v : 0.0; };
    state[0] = flush (s0);
    state[1] = flush (s1);
    state[2] = flush (s2);
}

void SmoothedBiquad::snapTogether (int numInUse) noexcept
{
    static constexpr Role roles[3][7] = {
        { b0Role, b1Role, a1Role },
        { b0Role, b1Role, b2Role, a1Role, a2Role },
        { b0Role, b1Role, b2Role, b3Role, a1Role, a2Role, a3Role }
    };
    const auto& inUse = roles[numInUse == 3 ? 0 : (numInUse == 5 ? 1 : 2)];

    for (int k = 0; k < numInUse; ++k)
    {
        const auto& s = smoothers[(size_t) inUse[k]];
        if (! (std::abs (s.getTargetValue() - s.getCurrentValue()) < MSmoother::minSpeed))
            return;
    }

    for (int k = 0; k < numInUse; ++k)
    {
        auto& s = smoothers[(size_t) inUse[k]];
        s.setCurrentValue (s.getTargetValue());
    }
}

void SmoothedBiquad::process (const double* input, double* output, int numSamples, const double* t) noexcept
{
    if (orderFor (numTargets) != order)
        reset();

    if (numSamples <= 0)
        return;

    switch (order)
    {
        case 1:  processOrder<1> (input, output, numSamples, t); break;
        case 2:  processOrder<2> (input, output, numSamples, t); break;
        case 3:  processOrder<3> (input, output, numSamples, t); break;
        default: break;
    }
}
