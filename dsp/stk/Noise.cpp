/*
 * Fills one channel with draws from a single Run sized to the frame count.
 */
#include "Noise.h"

namespace stk
{
Noise::Noise (StkContext& contextToUse)
    : Generator (contextToUse)
{
    Rand15::seedFromClock();
}

StkFrames& Noise::tick (StkFrames& frames, unsigned int channel)
{
    const unsigned int step = frames.channels();
    if (step == 0 || channel >= step)
        return frames;

    Rand15::Run run ((int) frames.frames());

    for (std::size_t i = channel; i < frames.size(); i += step)
        frames[i] = toSample (run.next());

    // With 4 frames of 2 channels and channel 1, the index is 8 - 2 + 1 = 7.
    if (frames.frames() > 0)
        lastFrame[0] = frames[frames.size() - step + channel];

    return frames;
}
}
