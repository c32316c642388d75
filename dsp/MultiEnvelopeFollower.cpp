/*
 * Sizes and zeroes the per-channel state behind processSample() and hands the sample rate to the
 * crest analyser.
 */
#include "MultiEnvelopeFollower.h"

void MultiEnvelopeFollower::prepare (const juce::dsp::ProcessSpec& spec)
{
    setSampleRate (spec.sampleRate);
    crest.prepare (getSampleRate());
    state.assign (spec.numChannels, 0.0);
}

void MultiEnvelopeFollower::reset() noexcept
{
    std::fill (state.begin(), state.end(), 0.0);
}
