#pragma once

class StkContext;

namespace stk
{
/**
    The base of every DSP object bound to a StkContext (delay lines, filters, generators, the
    one-pole filters). The context gives the sample rate and error reporting; clients that
    registered with StkContext::addSampleRateAlert hear about rate changes.

    The context is never null and must outlive the client.
*/
class DSPClient
{
public:
    explicit DSPClient (StkContext& contextToUse) noexcept : context (&contextToUse) {}
    virtual ~DSPClient() = 0;

    /** Called by the context after its sample rate changed, for registered clients only. */
    virtual void sampleRateChanged (double newRate, double oldRate) {}

    StkContext& getContext() const noexcept { return *context; }

protected:
    StkContext* context;
};
}
