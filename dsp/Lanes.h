#pragma once

// The one place the stages take the processor's vector instructions from. Every x86-64 build has
// SSE2, and no build targets anything else, so there is no scalar stand-in to keep in step.
#if ! (defined(__SSE2__) || defined(_M_X64))
#error "The DSP stages need SSE2 vector lanes"
#endif

#include <emmintrin.h>

/**
    Two doubles worked on as one value, lane 0 and lane 1 (a left and a right channel, or two
    filters side by side). Each operation is the scalar one in each lane, rounded as the scalar one
    is, so a recurrence written once for double and for DoubleLanes gives each lane the samples
    the scalar code gives it.

    Comparisons give masks: a lane of all ones where the comparison holds, all zeros where it does
    not (or a value is NaN), for select() and operator&.
*/
struct DoubleLanes
{
    __m128d v;

    static DoubleLanes of (double lane0, double lane1) noexcept { return { _mm_set_pd (lane1, lane0) }; }
    static DoubleLanes both (double x) noexcept { return { _mm_set1_pd (x) }; }
    /** The mask with both lanes set. */
    static DoubleLanes allSet() noexcept { return { _mm_castsi128_pd (_mm_set1_epi32 (-1)) }; }

    /** from[0] in lane 0, from[1] in lane 1. */
    static DoubleLanes load (const double* from) noexcept { return { _mm_loadu_pd (from) }; }
    /** Lane 0 to to[0], lane 1 to to[1]. */
    void store (double* to) const noexcept { _mm_storeu_pd (to, v); }

    double lane0() const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1() const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }

    /** Lane 0 to *to0, lane 1 to *to1. */
    void store (double* to0, double* to1) const noexcept
    {
        _mm_storel_pd (to0, v);
        _mm_storeh_pd (to1, v);
    }

    /** Lane 0 of a and b to to0[0] and to0[1], lane 1 of them to to1[0] and to1[1]. */
    static void storePairs (DoubleLanes a, DoubleLanes b, double* to0, double* to1) noexcept
    {
        _mm_storeu_pd (to0, _mm_unpacklo_pd (a.v, b.v));
        _mm_storeu_pd (to1, _mm_unpackhi_pd (a.v, b.v));
    }

    /** |x| in each lane (the sign bit cleared). */
    DoubleLanes magnitude() const noexcept { return { _mm_andnot_pd (_mm_set1_pd (-0.0), v) }; }

    /** Whether both lanes equal those of `other` to the bit (so -0 and +0 differ). */
    bool sameBits (DoubleLanes other) const noexcept
    {
        return _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castpd_si128 (v), _mm_castpd_si128 (other.v))) == 0xffff;
    }

    friend DoubleLanes operator+ (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend DoubleLanes operator- (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend DoubleLanes operator* (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    friend DoubleLanes operator/ (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_div_pd (a.v, b.v) }; }
    /** The bits of both (a value masked by a mask keeps its lanes where the mask is set). */
    friend DoubleLanes operator& (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_and_pd (a.v, b.v) }; }

    /** The mask of a < b. */
    friend DoubleLanes lessThan (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_cmplt_pd (a.v, b.v) }; }
    /** The mask of a > b. */
    friend DoubleLanes greaterThan (DoubleLanes a, DoubleLanes b) noexcept { return { _mm_cmpgt_pd (a.v, b.v) }; }
    /** ifSet in the lanes where mask is set, ifClear in the others. */
    friend DoubleLanes select (DoubleLanes mask, DoubleLanes ifSet, DoubleLanes ifClear) noexcept
    {
        return { _mm_or_pd (_mm_and_pd (mask.v, ifSet.v), _mm_andnot_pd (mask.v, ifClear.v)) };
    }
};

/** x in every lane of a Value, for code written once for double and DoubleLanes. */
template <typename Value>
Value inEveryLane (double x) noexcept;

template <>
inline double inEveryLane<double> (double x) noexcept
{
    return x;
}

template <>
inline DoubleLanes inEveryLane<DoubleLanes> (double x) noexcept
{
    return DoubleLanes::both (x);
}
