#pragma once

#include <juce_dsp/juce_dsp.h>

#include "Filter.h"
#include "MSmoother.h"

namespace stk
{
/**
    A delay line with linear interpolation between samples, plus an optional delay glide.

    The buffer holds maximum delay + 1 samples. A delay d reads
    out[n] = (1 - frac (d)) x[n - floor (d)] + frac (d) x[n - floor (d) - 1].

    With `glide` on, setDelayTarget() does not jump: every tick moves the delay one MSmoother step
    (speed 0.001, about 23 ms) toward the target, so control changes do not click.

    Thread rules: construction, prepare() and setMaximumDelay() allocate and belong in preparation;
    ticks run on the audio thread and never allocate or report.
*/
class DelayL : public Filter
{
public:
    /** A line of maxDelay + 1 samples set to `delay` (glide off). delay < 0, maxDelay == 0 or
        delay > maxDelay is a FUNCTION_ARGUMENT error. */
    DelayL (StkContext& context, double delay = 0.0, unsigned long maxDelay = 4095);

    /** Stores the ProcessSpec and prepares the glide (speed 0.001 at this rate). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Grows the buffer to maxDelay + 1 samples, silencing it. A value below the current length
        changes nothing; a maximum below the current delay is reported and changes nothing.
        May allocate: preparation only. */
    void setMaximumDelay (unsigned long maxDelay);
    unsigned long getMaximumDelay() const noexcept { return (unsigned long) inputs.size() - 1; }

    /** Applies a delay in samples at once. Beyond the buffer it is reported and set to the
        maximum; below 0 it is reported and set to 0. Also restarts the glide from this delay. */
    void setDelay (double delay);
    double getDelay() const noexcept { return delay; }

    /** The delay to glide to (glide on) or to jump to (glide off). A target outside 0 ... maximum
        is reported and clamped here, on the caller's thread, so the audio thread never reports. */
    void setDelayTarget (double delay);
    double getDelayTarget() const noexcept { return targetDelay; }

    /** The output the next tick will give before its input is written. */
    double nextOut() noexcept
    {
        if (doNextOut)
        {
            nextOutput = interpolatedRead();
            doNextOut = false;
        }
        return nextOutput;
    }

    /** Delays one sample (one glide step first when glide is on). */
    double tick (double input) noexcept
    {
        if (glide)
            glideStep();

        return tickWithoutGlide (input);
    }

    /** Delays one channel of the frames in place; the glide steps once for the whole call. */
    StkFrames& tick (StkFrames& frames, unsigned int channel = 0) override;

    /** Glide on: setDelayTarget() moves the delay sample by sample. Owners switch it. */
    bool glide = false;

private:
    double interpolatedRead() const noexcept
    {
        const std::size_t length = inputs.size();
        const std::size_t next = outPoint + 1 == length ? 0 : outPoint + 1;
        return inputs[outPoint] * omAlpha + inputs[next] * alpha;
    }

    double tickWithoutGlide (double input) noexcept
    {
        const std::size_t length = inputs.size();
        inputs[inPoint++] = input * gain;
        if (inPoint == length)
            inPoint = 0;

        if (doNextOut)
            nextOutput = interpolatedRead();

        lastFrame[0] = nextOutput;
        doNextOut = true;

        if (++outPoint == length)
            outPoint = 0;

        return lastFrame[0];
    }

    void glideStep() noexcept
    {
        // The glide runs every sample: a delay within the buffer is placed inline, the rest
        // (clamped, reported) out of line.
        const double newDelay = delaySmoother.process (targetDelay);
        if (! (newDelay + 1.0 > (double) inputs.size()) && newDelay >= 0.0)
        {
            delay = newDelay;
            placeRead ((double) inPoint - newDelay);
        }
        else
        {
            applyDelay (newDelay, false);
        }
    }

    /** Sets delay and read position; out-of-range values are clamped and reported when asked. */
    void applyDelay (double newDelay, bool report);

    /** The read position and interpolation weights for a read point behind the write. */
    void placeRead (double readPoint) noexcept
    {
        const double length = (double) inputs.size();
        while (readPoint < 0.0)
            readPoint += length;

        outPoint = (std::size_t) readPoint;
        alpha = readPoint - (double) outPoint;
        if (outPoint >= inputs.size())
            outPoint = 0;
        omAlpha = 1.0 - alpha;
    }

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    std::size_t inPoint = 0, outPoint = 0;
    double delay = 0.0, alpha = 0.0, omAlpha = 1.0, nextOutput = 0.0;
    bool doNextOut = true;
    MSmoother delaySmoother;
    double targetDelay = 0.0;
};
}
