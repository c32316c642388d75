#pragma once

#include "Generator.h"
#include "Rand15.h"

namespace stk
{
/**
    White noise from the process-wide 15-bit generator (Rand15): 2 v / 32768 - 1 for each draw v,
    so the output lies in [-1, 1 - 2/32768] in steps of 2/32768 and never reaches +1.

    Every construction reseeds the shared generator from the calendar time in seconds, so sources
    built in the same second start the same sequence. Ticks are lock-free and allocate nothing.
*/
class Noise : public Generator
{
public:
    explicit Noise (StkContext& context);
    ~Noise() override = default;

    /** The next noise sample. */
    double tick() noexcept
    {
        lastFrame[0] = toSample (Rand15::next());
        return lastFrame[0];
    }

    /** Fills one channel of the frames with noise (one claim of the shared sequence per call). */
    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) override;

    /** The sample a 15-bit draw gives. */
    static constexpr double toSample (int draw) noexcept { return 2.0 * draw / 32768.0 - 1.0; }
};
}
