/*
 * Creates the delay once, then sizes it and the copy for the way round in preparation.
 */
#include "TapeOutPath.h"

TapeOutPath::TapeOutPath() : delay (std::make_unique<LatencyBuffer>()) {}

void TapeOutPath::prepare (const juce::dsp::ProcessSpec& spec, float delaySeconds)
{
    delay->prepare (spec);
    delay->setLatencySeconds (delaySeconds);
    round.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
}
