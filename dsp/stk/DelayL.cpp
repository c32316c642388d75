/*
 * Sizes a delay line's buffer and places its read position behind inPoint. A buffer of N elements
 * allows delays from 0 to N - 1, and requests outside that range are clamped. setDelay() moves the
 * read position at once, whereas setDelayTarget() with glide on only stores the target.
 */
#include "DelayL.h"

#include "StkContext.h"

namespace stk
{
namespace
{
    // The glide speed of the delay (stored in single precision).
    constexpr float delayGlideSpeed = 0.001f;
}

DelayL::DelayL (StkContext& contextToUse, double initialDelay, unsigned long maxDelay)
    : Filter (contextToUse)
{
    if (initialDelay < 0.0 || maxDelay < 1)
        context->handleError ("DelayL::DelayL: delay must be >= 0.0, maxDelay must be > 0!", StkError::FUNCTION_ARGUMENT);

    if (initialDelay > (double) maxDelay)
        context->handleError ("DelayL::DelayL: maxDelay must be > than delay argument!", StkError::FUNCTION_ARGUMENT);

    // One element more than maxDelay, because a delay equal to maxDelay is allowed.
    if (inputs.size() < (std::size_t) maxDelay + 1)
        inputs.resize ((std::size_t) maxDelay + 1, 1, 0.0);

    inPoint = 0;
    targetDelay = initialDelay;
    setDelay (initialDelay);
    doNextOut = true;
}

void DelayL::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    delaySmoother.prepare (spec);
    delaySmoother.setSpeed (delayGlideSpeed);
}

void DelayL::setMaximumDelay (unsigned long maxDelay)
{
    // The buffer only grows: with 101 elements a request for 100 returns here, while 101 resizes
    // to 102.
    if ((std::size_t) maxDelay < inputs.size())
        return;

    if ((double) maxDelay < delay)
    {
        context->handleError ("DelayL::setMaximumDelay too large.", StkError::WARNING);
        return;
    }

    inputs.resize ((std::size_t) maxDelay + 1, 1, 0.0);

    // The read position was wrapped with the old length; place it again for the new one so the
    // delay stays what it was.
    applyDelay (delay, false);
}

void DelayL::setDelay (double newDelay)
{
    applyDelay (newDelay, true);
    // Uses delay, not newDelay, so the smoother starts from the clamped value.
    delaySmoother.setCurrentValue (delay);
}

void DelayL::setDelayTarget (double newDelay)
{
    if (! glide)
    {
        targetDelay = newDelay;
        setDelay (newDelay);
        return;
    }

    const double maximum = (double) inputs.size() - 1.0;

    if (newDelay > maximum)
    {
        context->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);
        newDelay = maximum;
    }
    else if (! (newDelay >= 0.0))
    {
        // The negated test also catches NaN, which newDelay < 0.0 would let through.
        context->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);
        newDelay = 0.0;
    }

    targetDelay = newDelay;
}

void DelayL::applyDelay (double newDelay, bool report)
{
    const double length = (double) inputs.size();
    double readPoint;

    if (newDelay + 1.0 > length)
    {
        if (report)
            context->handleError ("DelayL::setDelay: argument too big ... setting to maximum!", StkError::WARNING);

        delay = length - 1.0;
        // Equals inPoint - delay + length: with 5 elements and inPoint 3, the delay becomes 4 and
        // the read point 4.
        readPoint = (double) inPoint + 1.0;
    }
    else if (! (newDelay >= 0.0))
    {
        if (report)
            context->handleError ("DelayL::setDelay: argument less than zero ... setting to zero!", StkError::WARNING);

        delay = 0.0;
        readPoint = (double) inPoint;
    }
    else
    {
        delay = newDelay;
        // Negative when newDelay exceeds inPoint, e.g. 2 - 10.5 = -8.5; placeRead() receives it
        // unwrapped.
        readPoint = (double) inPoint - newDelay;
    }

    placeRead (readPoint);
}

StkFrames& DelayL::tick (StkFrames& frames, unsigned int channel)
{
    // Runs once per call, not once per sample.
    if (glide)
        glideStep();

    const unsigned int step = frames.channels();
    // Samples are interleaved: with two channels, channel 1 visits elements 1, 3, 5.
    for (std::size_t i = channel; i < frames.size(); i += step)
        frames[i] = tickWithoutGlide (frames[i]);

    return frames;
}
}
