#pragma once

/**
    The recursive filter's step in transposed direct form II at order 1, 2 or 3, for one filter
    (Value = double) or two side by side (Value = DoubleLanes, each lane doing the scalar
    operations in their order): the coefficients in use, b0 ... b(order) then a1 ... a(order)
    (already divided by a0), and the state.

    The state has room for the third order's three values; a lower order reads and writes only
    the first `Order` of them and leaves the rest as they were.
*/
template <int Order, typename Value>
struct BiquadRecurrence
{
    static_assert (Order >= 1 && Order <= 3);
    static constexpr int numCoefficients = 2 * Order + 1;

    /** y = b0 x + s0; s(k - 1) = bk x - ak y + sk; s(order - 1) = b(order) x - a(order) y.
        With b2IsB0 (second order, b2 equal to b0 to the bit: low- and high-passes) the product
        b0 x serves as b2 x; with a1IsB1 (a peak's b1 and a1, one value) b1 serves as a1 and the
        a1 held is not read. */
    template <bool b2IsB0 = false, bool a1IsB1 = false>
    Value step (Value x) noexcept
    {
        static_assert (! b2IsB0 || Order == 2);
        const Value b0x = c[0] * x;
        const Value y = b0x + s[0];
        for (int k = 1; k < Order; ++k)
            s[k - 1] = c[k] * x - c[a1IsB1 && k == 1 ? 1 : Order + k] * y + s[k];
        s[Order - 1] = (b2IsB0 ? b0x : c[Order] * x) - c[2 * Order] * y;
        return y;
    }

    Value c[numCoefficients];
    Value s[3];
};
