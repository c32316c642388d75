#pragma once

#include <vector>

#include "DSPClient.h"
#include "StkFrames.h"

namespace stk
{
/**
    The base of the filters: gain, numerator and denominator coefficients and the input and
    output histories. Subclasses implement the per-channel block tick.
*/
class Filter : public DSPClient
{
public:
    explicit Filter (StkContext& context);
    ~Filter() override = default;

    /** Zeroes the input and output histories and the last output. */
    virtual void clear();

    /** Processes one channel of interleaved frames in place (see the subclass). */
    virtual StkFrames& tick (StkFrames& frames, unsigned int channel = 0) = 0;

    /** Linear factor applied to the input. */
    void setGain (double newGain) noexcept { gain = newGain; }
    double getGain() const noexcept { return gain; }

    /** The last output sample. */
    double lastOut() const noexcept { return lastFrame[0]; }
    const StkFrames& getLastFrame() const noexcept { return lastFrame; }

    unsigned int getChannelsIn() const noexcept { return channelsIn; }

    /** The coefficients in use (for an Iir: after normalisation by a[0]). */
    const std::vector<double>& getNumerator() const noexcept { return b; }
    const std::vector<double>& getDenominator() const noexcept { return a; }

protected:
    unsigned int channelsIn = 1;
    StkFrames lastFrame;
    double gain = 1.0;
    std::vector<double> b, a;
    StkFrames outputs, inputs;
};
}
