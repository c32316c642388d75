#pragma once

#include <limits>

/**
    A pure function's last input and result, for an input that mostly repeats (a gain whose level
    stays put from block to block, a saturator fed the same silent sample after sample): the
    function runs again only when the input moves.

    Inputs compare with ==, so +0 and -0 count as one input (each function kept here gives both the
    same result), and a NaN never matches: it is worked out afresh every time, which is also how
    the first input is taken. One thread (the audio thread) owns each.
*/
template <typename Value, Value (*function) (Value) noexcept>
class LastResult
{
public:
    /** function (x), from the last result when x equals the last input. */
    Value of (Value x) noexcept
    {
        if (! (x == input))
        {
            input = x;
            output = function (x);
        }
        return output;
    }

private:
    Value input = std::numeric_limits<Value>::quiet_NaN();
    Value output {};
};
