#pragma once

#include "DSPClient.h"
#include "StkFrames.h"

namespace stk
{
/** The base of the signal sources: the last output and the per-channel block tick. */
class Generator : public DSPClient
{
public:
    explicit Generator (StkContext& contextToUse) : DSPClient (contextToUse),
                                                    lastFrame (0.0, 1, 1) {}
    ~Generator() override = default;

    /** Fills one channel of interleaved frames with output (the input is ignored). */
    virtual StkFrames& tick (StkFrames& frames, unsigned int channel = 0) = 0;

    /** The last output sample. */
    double lastOut() const noexcept { return lastFrame[0]; }
    const StkFrames& getLastFrame() const noexcept { return lastFrame; }

protected:
    StkFrames lastFrame;
};
}
