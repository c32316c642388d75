/*
 * Gives the filter family its one-sample last output and a clear() that zeroes the histories
 * without touching coefficients or sizes.
 */
#include "Filter.h"

namespace stk
{
Filter::Filter (StkContext& contextToUse)
    : DSPClient (contextToUse),
      lastFrame (0.0, 1, 1)
{
}

void Filter::clear()
{
    for (std::size_t i = 0; i < inputs.size(); ++i)
        inputs[i] = 0.0;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        outputs[i] = 0.0;
    for (std::size_t i = 0; i < lastFrame.size(); ++i)
        lastFrame[i] = 0.0;
}
}
