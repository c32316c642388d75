#include "UserEcho.h"

namespace
{
    // The echo's level: its input 12 dB up, its output 6 dB down (dB / 20, in single precision).
    constexpr float inputGainExponent = 0.6f;
    constexpr float outputGainExponent = -0.3f;

    // A ringing echo stops when its tail stays below -120 dBFS for a second (longer than the
    // longest echo time plus offset, so a repeat still under way is never cut).
    constexpr double tailFloor = 1.0e-6;
    constexpr double tailQuietSeconds = 1.0;
}

UserEcho::UserEcho (StkContext& context, float lineSeconds, double offsetSeconds)
    : echo (std::make_unique<K_614> (context, lineSeconds, offsetSeconds))
{
}

void UserEcho::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;
    echo->prepare (spec);
    echo->setModulationRate (0.0f);
    echo->setModulationDepth (0.0f);
    echo->setEchoDrive (0.0f);
    echo->setSaturatorDrive (0.0f);
    echo->setInputGain (std::pow (10.0f, inputGainExponent));
    echo->setOutputGain (std::pow (10.0f, outputGainExponent));
    echo->useSin3dBMixing();
    send.prepare (spec.sampleRate, (int) spec.maximumBlockSize);
    sent.setSize ((int) spec.numChannels, (int) spec.maximumBlockSize, false, true, false);
}

void UserEcho::start (bool delayOn) noexcept
{
    send.jumpTo (delayOn);
    running = delayOn;
    quietSamples = 0;
}

void UserEcho::process (juce::AudioBuffer<double>& work, bool delayOn)
{
    send.setTarget (delayOn);

    if (send.isOn())
    {
        running = true;
        echo->process (work);
        return;
    }
    if (send.isOff() && ! running)
        return;

    // Starting again: the echo's lines are silent (its last tail died away), and its dry/wet stage
    // must not glide in from where it stopped.
    if (! running)
        echo->settleMix();
    running = true;

    processThroughSend (work);

    if (! send.isOff())
        quietSamples = 0;
    else
        watchTail (work.getNumSamples());
}

void UserEcho::processThroughSend (juce::AudioBuffer<double>& work)
{
    const int channels = work.getNumChannels();
    const int n = work.getNumSamples();
    send.beginBlock (n);
    sent.makeCopyOf (work, true);
    for (int c = 0; c < channels; ++c)
    {
        auto* x = sent.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            x[i] *= send.gain (i);
    }

    echo->process (sent);

    for (int c = 0; c < channels; ++c)
    {
        auto* y = work.getWritePointer (c);
        const auto* e = sent.getReadPointer (c);
        for (int i = 0; i < n; ++i)
            y[i] = (1.0 - send.gain (i)) * y[i] + e[i];
    }
    send.endBlock();
}

void UserEcho::watchTail (int numSamples)
{
    // Nothing goes in any more, so what comes out is the tail alone: once it has stayed below the
    // floor for longer than the longest gap between two repeats, the echo stops.
    double tail = 0.0;
    for (int c = 0; c < sent.getNumChannels(); ++c)
        tail = juce::jmax (tail, sent.getMagnitude (c, 0, numSamples));
    quietSamples = tail < tailFloor ? quietSamples + numSamples : 0;
    if (quietSamples > (int) (tailQuietSeconds * sampleRate))
        running = false;
}
