/*
 * Keeps the unprocessed block beside the chain's output and picks or blends between them. For each
 * block keepDry() must run before process(), which reads that copy and, when asked, delays it in
 * place.
 */
#include "BypassPath.h"

BypassPath::BypassPath() : delay (std::make_unique<LatencyBuffer>()) {}

void BypassPath::prepare (const juce::dsp::ProcessSpec& spec, float delaySeconds)
{
    delay->prepare (spec);
    delay->setLatencySeconds (delaySeconds);
    dry.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
}

void BypassPath::process (juce::AudioBuffer<double>& buffer, const SwitchFade& bypass, bool delayed) noexcept
{
    // This precedes the switch test so that the delay's history also advances while bypass is off.
    if (delayed)
        delay->process (dry);

    if (bypass.isOn())
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.copyFrom (c, 0, dry, c, 0, buffer.getNumSamples());
    }
    else if (! bypass.isOff())
    {
        bypass.mix (buffer, dry);
    }
}

void BypassPath::processBypassed (juce::AudioBuffer<double>& buffer, bool delayed) noexcept
{
    if (delayed)
        delay->process (buffer);
}
