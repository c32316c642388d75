#pragma once

#include <juce_dsp/juce_dsp.h>

#include <memory>

#include "LatencyBuffer.h"
#include "SwitchFade.h"

/**
    Bypass: the dry block, delayed by the processor's reported latency while it reports one, takes
    over from the chain's output under the Bypass switch. The delay hears every block, so switching
    Bypass on continues from the audio just played instead of replaying whatever the delay held
    from the last bypassed stretch.

    Threads: prepare() runs in preparation (it allocates); the rest on the audio thread, never
    allocating within the prepared block size.
*/
class BypassPath
{
public:
    BypassPath();

    void prepare (const juce::dsp::ProcessSpec& spec, float delaySeconds);

    /** Keeps a dry copy of the block before the chain runs on it. */
    void keepDry (const juce::AudioBuffer<double>& buffer) { dry.makeCopyOf (buffer, true); }

    /** After the chain: the dry copy (delayed when asked) replaces or crosses into the block as the
        bypass switch stands. */
    void process (juce::AudioBuffer<double>& buffer, const SwitchFade& bypass, bool delayed) noexcept;

    /** The host's own bypass: the block delayed when asked, in place. */
    void processBypassed (juce::AudioBuffer<double>& buffer, bool delayed) noexcept;

private:
    std::unique_ptr<LatencyBuffer> delay;
    juce::AudioBuffer<double> dry;

    JUCE_DECLARE_NON_COPYABLE (BypassPath)
};
