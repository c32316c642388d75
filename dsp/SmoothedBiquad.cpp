#include "SmoothedBiquad.h"

#include "BiquadRecurrence.h"
#include "Lanes.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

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
    resting = false;
    order = orderFor (numTargets);
    state.fill (0.0);
}

bool SmoothedBiquad::setCoefficients (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    const double scale = a0 == 0.0 ? 0.0 : 1.0 / a0;
    const std::array<double, 5> next { b0 * scale, b1 * scale, b2 * scale, a1 * scale, a2 * scale };

    for (auto v : next)
        if (! std::isfinite (v))
            return false;

    std::copy (next.begin(), next.end(), targets.begin());
    numTargets = 5;
    resting = false;
    return true;
}

void SmoothedBiquad::setTargetsFrom (const SmoothedBiquad& other) noexcept
{
    targets = other.targets;
    numTargets = other.numTargets;
    resting = false;
}

void SmoothedBiquad::landOnTargets() noexcept
{
    // The targets hold b0 ... b(order), then a1 ... a(order), as the roles are numbered.
    resting = false;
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

namespace
{
    template <int Order>
    constexpr int numInUseFor = Order == 1 ? 3 : (Order == 2 ? 5 : 7);

    // The smoother of each coefficient in use, in the layout of the targets.
    template <int Order>
    constexpr SmoothedBiquad::Role rolesInUse[7] = {
        SmoothedBiquad::b0Role, SmoothedBiquad::b1Role, Order == 1 ? SmoothedBiquad::a1Role : SmoothedBiquad::b2Role,
        Order == 2 ? SmoothedBiquad::a1Role : SmoothedBiquad::b3Role, Order == 2 ? SmoothedBiquad::a2Role : SmoothedBiquad::a1Role,
        SmoothedBiquad::a2Role, SmoothedBiquad::a3Role
    };

    using LanePair = BiquadRecurrence<2, DoubleLanes>;

    // Two second-order filters as the lanes of one recurrence (lane 0 left, lane 1 right): the
    // coefficients tl and tr and their first two state values.
    LanePair lanesOf (const double* tl, const double* tr, const double* stateLeft, const double* stateRight) noexcept
    {
        LanePair r;
        for (int k = 0; k < numInUseFor<2>; ++k)
            r.c[k] = DoubleLanes::of (tl[k], tr[k]);
        r.s[0] = DoubleLanes::of (stateLeft[0], stateRight[0]);
        r.s[1] = DoubleLanes::of (stateLeft[1], stateRight[1]);
        return r;
    }

    // Stores the first two state values of a pair of filters flushed as flushState flushes them: a
    // magnitude at or below the threshold, or NaN, becomes +0. The third stays (0 at second order,
    // or a flushed value, which a flush keeps).
    void storeFlushedPair (double* leftState, double* rightState, const LanePair& r, double threshold) noexcept
    {
        const auto limit = DoubleLanes::both (threshold);
        const auto flush = [limit] (DoubleLanes v) { return v & greaterThan (v.magnitude(), limit); };
        DoubleLanes::storePairs (flush (r.s[0]), flush (r.s[1]), leftState, rightState);
    }

    // The samples of a block, `Unroll` to a pass: more samples a pass pay the loop's own
    // instructions once for them all; the recurrence runs as before.
    template <int Unroll, typename Tick>
    void runSamples (int numSamples, Tick&& tick) noexcept
    {
        int i = 0;
        for (; i + Unroll - 1 < numSamples; i += Unroll)
            for (int u = 0; u < Unroll; ++u)
                tick (i + u);
        for (; i < numSamples; ++i)
            tick (i);
    }

    // Runs `run` with the flag as a compile-time constant.
    template <typename Run>
    void withFlag (bool flag, Run&& run)
    {
        if (flag)
            run (std::true_type {});
        else
            run (std::false_type {});
    }
}

template <int Order>
bool SmoothedBiquad::isSettledOn (const double* t) const noexcept
{
    for (int k = 0; k < numInUseFor<Order>; ++k)
        if (! sameBits (smoothers[(size_t) rolesInUse<Order>[k]].getCurrentValue(), t[k]))
            return false;
    return true;
}

void SmoothedBiquad::finishBlock (int numInUse, double s0, double s1, double s2) noexcept
{
    snapTogether (numInUse);
    flushState (s0, s1, s2);
}

void SmoothedBiquad::flushState (double s0, double s1, double s2) noexcept
{
    const auto flush = [] (double v) { return std::abs (v) > flushThreshold ? v : 0.0; };
    state[0] = flush (s0);
    state[1] = flush (s1);
    state[2] = flush (s2);
}

template <int Order>
void SmoothedBiquad::processOrder (const double* input, double* output, int numSamples, const double* t) noexcept
{
    constexpr int numInUse = numInUseFor<Order>;

    resting = false; // the targets given may be others than the filter's own
    BiquadRecurrence<Order, double> r;
    for (int k = 0; k < 3; ++k)
        r.s[k] = state[(size_t) k];

    // Once every coefficient sits exactly on its target, a smoother step leaves it unchanged
    // (current + 0 x factor), so the filter can run on constants: the same samples, far cheaper.
    const bool settled = isSettledOn<Order> (t);
    if (settled)
        for (int k = 0; k < numInUse; ++k)
        {
            smoothers[(size_t) rolesInUse<Order>[k]].process (t[k]); // records the target; the value stays
            r.c[k] = t[k];
        }

    withFlag (! settled, [&] (auto gliding) {
        runSamples<1> (numSamples, [&] (int i) {
            if constexpr (decltype (gliding)::value)
                for (int k = 0; k < numInUse; ++k)
                    r.c[k] = smoothers[(size_t) rolesInUse<Order>[k]].process (t[k]);
            output[i] = r.step (input[i]);
        });
    });

    finishBlock (numInUse, r.s[0], r.s[1], r.s[2]);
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
        case 1: processOrder<1> (input, output, numSamples, t); break;
        case 2: processOrder<2> (input, output, numSamples, t); break;
        case 3: processOrder<3> (input, output, numSamples, t); break;
        default: break;
    }
}

void SmoothedBiquad::processPairWithChecks (SmoothedBiquad& left, double* leftSamples, SmoothedBiquad& right,
                                            double* rightSamples, int numSamples) noexcept
{
    for (auto* f : { &left, &right })
        if (orderFor (f->numTargets) != f->order)
            f->reset();

    if (numSamples > 0 && left.order == 2 && right.order == 2)
    {
        processPairOfSecondOrder (left, leftSamples, right, rightSamples, numSamples);
        return;
    }

    left.process (leftSamples, numSamples);
    right.process (rightSamples, numSamples);
}

void SmoothedBiquad::processSettledPair (SmoothedBiquad& left, double* x0, SmoothedBiquad& right, double* x1,
                                         int numSamples) noexcept
{
    auto lanes = lanesOf (left.targets.data(), right.targets.data(), left.state.data(), right.state.data());

    runSamples<4> (numSamples, [&] (int i) { lanes.step (DoubleLanes::of (x0[i], x1[i])).store (x0 + i, x1 + i); });

    // Every coefficient sits exactly on its target, so a step would leave it there (a -0 target is
    // stepped to +0, and the landing at the end of the block puts it back): what is left of the
    // smoothers' work is the target they record, which a resting filter has recorded already.
    for (auto* filter : { &left, &right })
    {
        if (! filter->resting)
            for (int k = 0; k < numInUseFor<2>; ++k)
            {
                const double t = filter->targets[(size_t) k];
                filter->smoothers[(size_t) rolesInUse<2>[k]].takeSteps (t, t);
            }
        filter->resting = true;
    }

    storeFlushedPair (left.state.data(), right.state.data(), lanes, flushThreshold);
}

bool SmoothedBiquad::processRestingSeries (SmoothedBiquad& firstLeft, SmoothedBiquad& firstRight,
                                           SmoothedBiquad& secondLeft, SmoothedBiquad& secondRight,
                                           const double* const input[2], double* const output[2], int numSamples) noexcept
{
    if (! (firstLeft.resting && firstRight.resting && secondLeft.resting && secondRight.resting && numSamples > 0))
        return false;

    // Each sample goes through the first pair, then the second, with the operations the two
    // pairs' own passes would do; the first pair's output never needs to be stored.
    auto first = lanesOf (firstLeft.targets.data(), firstRight.targets.data(), firstLeft.state.data(), firstRight.state.data());
    auto second = lanesOf (secondLeft.targets.data(), secondRight.targets.data(), secondLeft.state.data(),
                           secondRight.state.data());
    const double* const in0 = input[0];
    const double* const in1 = input[1];
    double* const out0 = output[0];
    double* const out1 = output[1];

    // The side chain's low- and high-pass have b2 equal to b0: one product serves both.
    withFlag (first.c[0].sameBits (first.c[2]) && second.c[0].sameBits (second.c[2]), [&] (auto b2IsB0) {
        constexpr bool shared = decltype (b2IsB0)::value;
        runSamples<4> (numSamples, [&] (int i) {
            second.step<shared> (first.step<shared> (DoubleLanes::of (in0[i], in1[i]))).store (out0 + i, out1 + i);
        });
    });

    // Resting filters have recorded their targets already and stay resting.
    storeFlushedPair (firstLeft.state.data(), firstRight.state.data(), first, flushThreshold);
    storeFlushedPair (secondLeft.state.data(), secondRight.state.data(), second, flushThreshold);
    return true;
}

void SmoothedBiquad::processPairOfSecondOrder (SmoothedBiquad& left, double* x0, SmoothedBiquad& right, double* x1,
                                               int numSamples) noexcept
{
    constexpr int numInUse = numInUseFor<2>;
    SmoothedBiquad* const lanes[2] { &left, &right };
    const bool settled[2] { left.isSettledOn<2> (left.targets.data()), right.isSettledOn<2> (right.targets.data()) };

    if (settled[0] && settled[1])
    {
        processSettledPair (left, x0, right, x1, numSamples);
        return;
    }

    // A settled lane steps with a factor of 0, which keeps each coefficient on its target as the
    // constant-coefficient path does, except a target of -0, which the step would turn into +0.
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; settled[lane] && k < numInUse; ++k)
            if (lanes[lane]->targets[(size_t) k] == 0.0 && std::signbit (lanes[lane]->targets[(size_t) k]))
            {
                left.process (x0, numSamples);
                right.process (x1, numSamples);
                return;
            }

    // Lane 0 is the left filter, lane 1 the right. The smoothers of a biquad never snap within a
    // block (their snap distance is 0; snapTogether lands them at its end), and all smoothers of a
    // filter step with one factor (they are prepared together and keep the default speed).
    DoubleLanes t[numInUse];
    double inUse[2][numInUse];
    for (int k = 0; k < numInUse; ++k)
    {
        t[k] = DoubleLanes::of (left.targets[(size_t) k], right.targets[(size_t) k]);
        for (int lane = 0; lane < 2; ++lane)
            inUse[lane][k] = lanes[lane]->smoothers[(size_t) rolesInUse<2>[k]].getCurrentValue();
    }
    auto r = lanesOf (inUse[0], inUse[1], left.state.data(), right.state.data());
    const auto f = DoubleLanes::of (settled[0] ? 0.0 : left.smoothers[b0Role].getFactor(),
                                    settled[1] ? 0.0 : right.smoothers[b0Role].getFactor());

    // A peak's b1 and a1 are one value (-2 cos w / a0): while both lanes hold them equal to the bit,
    // as targets and in use, the same steps keep them equal, so one glide serves both.
    bool b1IsA1 = true;
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto& filter = *lanes[lane];
        b1IsA1 = b1IsA1 && sameBits (filter.targets[1], filter.targets[3])
            && sameBits (filter.smoothers[b1Role].getCurrentValue(), filter.smoothers[a1Role].getCurrentValue());
    }

    // Two samples per pass (four gain nothing more: the coefficients, targets and state fill the
    // registers).
    withFlag (b1IsA1, [&] (auto sharedA1) {
        runSamples<2> (numSamples, [&] (int i) {
            // current + (t - current) x factor, as MSmoother::process steps it.
            constexpr bool shared = decltype (sharedA1)::value;
            for (int k = 0; k < numInUse; ++k)
                if (! (shared && k == 3))
                    r.c[k] = r.c[k] + (t[k] - r.c[k]) * f;

            r.step<false, shared> (DoubleLanes::of (x0[i], x1[i])).store (x0 + i, x1 + i);
        });
        if constexpr (decltype (sharedA1)::value)
            r.c[3] = r.c[1];
    });

    // snapTogether in both lanes: a lane whose coefficients are all within the snap distance of
    // their targets lands on them. A settled lane sits on its targets and lands where it is, as the
    // step and the landing leave it in the constant-coefficient path.
    const auto snap = DoubleLanes::both (MSmoother::minSpeed);
    auto lands = DoubleLanes::allSet();
    for (int k = 0; k < numInUse; ++k)
        lands = lands & lessThan ((t[k] - r.c[k]).magnitude(), snap);
    for (int k = 0; k < numInUse; ++k)
        r.c[k] = select (lands, t[k], r.c[k]);

    for (int k = 0; k < numInUse; ++k)
    {
        left.smoothers[(size_t) rolesInUse<2>[k]].takeSteps (r.c[k].lane0(), left.targets[(size_t) k]);
        right.smoothers[(size_t) rolesInUse<2>[k]].takeSteps (r.c[k].lane1(), right.targets[(size_t) k]);
    }
    left.resting = right.resting = false;
    storeFlushedPair (left.state.data(), right.state.data(), r, flushThreshold);
}
