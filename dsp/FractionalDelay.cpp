#include "FractionalDelay.h"

#include <cmath>

void FractionalDelay::prepare (const juce::dsp::ProcessSpec& newSpec, double maxSeconds)
{
    sampleRate = newSpec.sampleRate > 0.0 ? newSpec.sampleRate : 44100.0;
    spec = newSpec;
    const double seconds = std::isfinite (maxSeconds) ? juce::jmax (0.0, maxSeconds) : 0.0;
    buffer.resize ((size_t) (sampleRate * seconds) + 1);
    const int size = (int) buffer.size();
    maxDelayMs = size > 0 ? (float) ((size - 1) * 1000.0f / (float) sampleRate) : 0.0f;
    clear();
    // A delay asked for before preparation (or at another rate) is re-read for this ring.
    setDelayMs (getDelayMs());
    currentDelay = juce::jlimit (0.0f, (float) (buffer.size() - 1), currentDelay);
}

void FractionalDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePosition = readPosition = 0;
}

