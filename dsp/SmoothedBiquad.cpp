#include "SmoothedBiquad.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    auto& sb0 = smoothers[b0Role];
    auto& sb1 = smoothers[b1Role];
    auto& sb2 = smoothers[b2Role];
    auto& sb3 = smoothers[b3Role];
    auto& sa1 = smoothers[a1Role];
    auto& sa2 = smoothers[a2Role];
    auto& sa3 = smoothers[a3Role];

    resting = false; // the targets given may be others than the filter's own
    double s0 = state[0], s1 = state[1], s2 = state[2];

    // Once every coefficient sits exactly on its target, a smoother step leaves it unchanged
    // (current + 0 x factor), so the filter can run on constants: the same samples, far cheaper.
    constexpr int numInUse = numInUseFor<Order>;

    if (isSettledOn<Order> (t))
    {
        for (int k = 0; k < numInUse; ++k)
            smoothers[(size_t) rolesInUse<Order>[k]].process (t[k]); // records the target; the value stays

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
    else
        for (int i = 0; i < numSamples; ++i)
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

    finishBlock (numInUse, s0, s1, s2);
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
#if defined(__SSE2__)
    for (auto* f : { &left, &right })
        if (orderFor (f->numTargets) != f->order)
            f->reset();

    if (numSamples > 0 && left.order == 2 && right.order == 2)
    {
        processPairOfSecondOrder (left, leftSamples, right, rightSamples, numSamples);
        return;
    }
#endif

    left.process (leftSamples, numSamples);
    right.process (rightSamples, numSamples);
}

#if defined(__SSE2__)
namespace
{
    // Stores the first two state values of a pair of filters (lane 0 left, lane 1 right) flushed as
    // flushState flushes them: a magnitude at or below the threshold, or NaN, becomes +0.
    void storeFlushedPair (double* leftState, double* rightState, __m128d s0, __m128d s1, double threshold) noexcept
    {
        const __m128d sign = _mm_set1_pd (-0.0), limit = _mm_set1_pd (threshold);
        s0 = _mm_and_pd (s0, _mm_cmpgt_pd (_mm_andnot_pd (sign, s0), limit));
        s1 = _mm_and_pd (s1, _mm_cmpgt_pd (_mm_andnot_pd (sign, s1), limit));
        _mm_storeu_pd (leftState, _mm_unpacklo_pd (s0, s1));
        _mm_storeu_pd (rightState, _mm_unpackhi_pd (s0, s1));
    }
}
#endif

#if defined(__SSE2__)
namespace
{
    // Equal to the bit in both lanes.
    bool sameBitsInBothLanes (__m128d a, __m128d b) noexcept
    {
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castpd_si128 (a), _mm_castpd_si128 (b))) == 0xffff;
    }

    // Two second-order filters settled on their targets, as the two lanes of one vector (lane 0
    // left, lane 1 right): their coefficients as constants and their first two state values.
    struct SettledLanes
    {
        SettledLanes (const double* tl, const double* tr, const double* stateLeft, const double* stateRight) noexcept
            : b0 (_mm_set_pd (tr[0], tl[0])),
              b1 (_mm_set_pd (tr[1], tl[1])),
              b2 (_mm_set_pd (tr[2], tl[2])),
              a1 (_mm_set_pd (tr[3], tl[3])),
              a2 (_mm_set_pd (tr[4], tl[4])),
              s0 (_mm_set_pd (stateRight[0], stateLeft[0])),
              s1 (_mm_set_pd (stateRight[1], stateLeft[1]))
        {
        }

        /** Whether b2 equals b0 to the bit in both lanes (low- and high-passes): b2 x is then b0 x. */
        bool b2IsB0() const noexcept { return sameBitsInBothLanes (b0, b2); }

        template <bool b2IsB0 = false>
        __m128d tick (__m128d x) noexcept
        {
            // y = b0 x + s0; s0 = b1 x - a1 y + s1; s1 = b2 x - a2 y, in the scalar order.
            const __m128d b0x = _mm_mul_pd (b0, x);
            const __m128d y = _mm_add_pd (b0x, s0);
            s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s1);
            s1 = _mm_sub_pd (b2IsB0 ? b0x : _mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
            return y;
        }

        const __m128d b0, b1, b2, a1, a2;
        __m128d s0, s1;
    };

    // Four samples per pass pay the loop's own instructions once for four; the recurrence runs as before.
    template <typename Tick>
    void runFourAtATime (int numSamples, Tick&& tick) noexcept
    {
        int i = 0;
        for (; i + 3 < numSamples; i += 4)
        {
            tick (i);
            tick (i + 1);
            tick (i + 2);
            tick (i + 3);
        }
        for (; i < numSamples; ++i)
            tick (i);
    }
}
#endif

void SmoothedBiquad::processSettledPair (SmoothedBiquad& left, double* x0, SmoothedBiquad& right, double* x1,
                                         int numSamples) noexcept
{
#if defined(__SSE2__)
    SettledLanes lanes (left.targets.data(), right.targets.data(), left.state.data(), right.state.data());

    runFourAtATime (numSamples, [&] (int i) {
        const __m128d y = lanes.tick (_mm_set_pd (x1[i], x0[i]));
        _mm_storel_pd (x0 + i, y);
        _mm_storeh_pd (x1 + i, y);
    });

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

    // The third state value is 0 at second order (or a flushed value, which a flush keeps).
    storeFlushedPair (left.state.data(), right.state.data(), lanes.s0, lanes.s1, flushThreshold);
#else
    left.process (x0, numSamples);
    right.process (x1, numSamples);
#endif
}

bool SmoothedBiquad::processRestingSeries (SmoothedBiquad& firstLeft, SmoothedBiquad& firstRight,
                                           SmoothedBiquad& secondLeft, SmoothedBiquad& secondRight,
                                           const double* const input[2], double* const output[2], int numSamples) noexcept
{
#if defined(__SSE2__)
    if (! (firstLeft.resting && firstRight.resting && secondLeft.resting && secondRight.resting && numSamples > 0))
        return false;

    // Each sample goes through the first pair, then the second, with the operations the two
    // pairs' own passes would do; the first pair's output never needs to be stored.
    SettledLanes first (firstLeft.targets.data(), firstRight.targets.data(), firstLeft.state.data(), firstRight.state.data());
    SettledLanes second (secondLeft.targets.data(), secondRight.targets.data(), secondLeft.state.data(), secondRight.state.data());
    const double* const in0 = input[0];
    const double* const in1 = input[1];
    double* const out0 = output[0];
    double* const out1 = output[1];

    const auto run = [&] (auto b2IsB0) {
        runFourAtATime (numSamples, [&] (int i) {
            constexpr bool shared = decltype (b2IsB0)::value;
            const __m128d y = second.tick<shared> (first.tick<shared> (_mm_set_pd (in1[i], in0[i])));
            _mm_storel_pd (out0 + i, y);
            _mm_storeh_pd (out1 + i, y);
        });
    };
    // The side chain's low- and high-pass have b2 equal to b0: one product serves both.
    if (first.b2IsB0() && second.b2IsB0())
        run (std::true_type {});
    else
        run (std::false_type {});

    // Resting filters have recorded their targets already and stay resting.
    storeFlushedPair (firstLeft.state.data(), firstRight.state.data(), first.s0, first.s1, flushThreshold);
    storeFlushedPair (secondLeft.state.data(), secondRight.state.data(), second.s0, second.s1, flushThreshold);
    return true;
#else
    juce::ignoreUnused (firstLeft, firstRight, secondLeft, secondRight, input, output, numSamples);
    return false;
#endif
}

void SmoothedBiquad::processPairOfSecondOrder (SmoothedBiquad& left, double* x0, SmoothedBiquad& right, double* x1,
                                               int numSamples) noexcept
{
#if defined(__SSE2__)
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
    __m128d t[numInUse], c[numInUse];
    for (int k = 0; k < numInUse; ++k)
    {
        t[k] = _mm_set_pd (right.targets[(size_t) k], left.targets[(size_t) k]);
        c[k] = _mm_set_pd (right.smoothers[(size_t) rolesInUse<2>[k]].getCurrentValue(),
                           left.smoothers[(size_t) rolesInUse<2>[k]].getCurrentValue());
    }
    const __m128d f = _mm_set_pd (settled[1] ? 0.0 : right.smoothers[b0Role].getFactor(),
                                  settled[0] ? 0.0 : left.smoothers[b0Role].getFactor());

    __m128d s0 = _mm_set_pd (right.state[0], left.state[0]);
    __m128d s1 = _mm_set_pd (right.state[1], left.state[1]);

    // A peak's b1 and a1 are one value (-2 cos w / a0): while both lanes hold them equal to the bit,
    // as targets and in use, the same steps keep them equal, so one glide serves both.
    bool b1IsA1 = true;
    for (int lane = 0; lane < 2; ++lane)
    {
        const auto& filter = *lanes[lane];
        b1IsA1 = b1IsA1 && sameBits (filter.targets[1], filter.targets[3])
            && sameBits (filter.smoothers[b1Role].getCurrentValue(), filter.smoothers[a1Role].getCurrentValue());
    }

    const auto run = [&] (auto sharedA1) {
        const auto tick = [&] (int i) {
            // current + (t - current) x factor, as MSmoother::process steps it.
            for (int k = 0; k < numInUse; ++k)
                if (! (decltype (sharedA1)::value && k == 3))
                    c[k] = _mm_add_pd (c[k], _mm_mul_pd (_mm_sub_pd (t[k], c[k]), f));
            if constexpr (decltype (sharedA1)::value)
                c[3] = c[1];

            // y = b0 x + s0; s0 = b1 x - a1 y + s1; s1 = b2 x - a2 y, in the scalar order.
            const __m128d x = _mm_set_pd (x1[i], x0[i]);
            const __m128d y = _mm_add_pd (_mm_mul_pd (c[0], x), s0);
            s0 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (c[1], x), _mm_mul_pd (c[3], y)), s1);
            s1 = _mm_sub_pd (_mm_mul_pd (c[2], x), _mm_mul_pd (c[4], y));
            _mm_storel_pd (x0 + i, y);
            _mm_storeh_pd (x1 + i, y);
        };

        // Two samples per pass pay the loop's own instructions once for two (four gain nothing more:
        // the coefficients, targets and state fill the registers).
        int i = 0;
        for (; i + 1 < numSamples; i += 2)
        {
            tick (i);
            tick (i + 1);
        }
        if (i < numSamples)
            tick (i);
    };
    if (b1IsA1)
        run (std::true_type {});
    else
        run (std::false_type {});

    // snapTogether in both lanes: a lane whose coefficients are all within the snap distance of
    // their targets lands on them. A settled lane sits on its targets and lands where it is, as the
    // step and the landing leave it in the constant-coefficient path.
    const __m128d sign = _mm_set1_pd (-0.0), snap = _mm_set1_pd (MSmoother::minSpeed);
    __m128d lands = _mm_castsi128_pd (_mm_set1_epi32 (-1));
    for (int k = 0; k < numInUse; ++k)
        lands = _mm_and_pd (lands, _mm_cmplt_pd (_mm_andnot_pd (sign, _mm_sub_pd (t[k], c[k])), snap));
    for (int k = 0; k < numInUse; ++k)
        c[k] = _mm_or_pd (_mm_and_pd (lands, t[k]), _mm_andnot_pd (lands, c[k]));

    for (int k = 0; k < numInUse; ++k)
    {
        left.smoothers[(size_t) rolesInUse<2>[k]].takeSteps (_mm_cvtsd_f64 (c[k]), left.targets[(size_t) k]);
        right.smoothers[(size_t) rolesInUse<2>[k]].takeSteps (_mm_cvtsd_f64 (_mm_unpackhi_pd (c[k], c[k])),
                                                              right.targets[(size_t) k]);
    }
    left.resting = right.resting = false;
    storeFlushedPair (left.state.data(), right.state.data(), s0, s1, flushThreshold);
#else
    left.process (x0, numSamples);
    right.process (x1, numSamples);
#endif
}
