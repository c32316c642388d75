#include "K_652.h"

namespace
{
    // The fold subtracts this at every stage so that silence does not sit on the sine's zero.
    constexpr float foldOffset = 0.1f;
    // The DC trackers' cutoff until someone sets another, in Hz.
    constexpr float defaultDCBlockFrequency = 3.0f;

    float square (float v) noexcept { return v * v; }
}

const float K_652::cubicOutputGain = std::pow (10.0f, -0.2f);
const float K_652::foldOutputGain = std::pow (10.0f, 0.2f);
std::atomic<float> K_652::dcBlockFrequency { defaultDCBlockFrequency };

K_652::K_652 (StkContext& context)
    : dcTracker { OnePoleLP (context), OnePoleLP (context) }
{
    for (auto& tracker : dcTracker)
        tracker.y = foldRestValue;
}

void K_652::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (int) spec.sampleRate;
    dcPole.store (OnePoleLP::poleFor (dcTracker[0].getContext(), getDCBlockFrequency()), std::memory_order_relaxed);

    const auto serial = driveSerial.load (std::memory_order_acquire);
    for (int c = 0; c < 2; ++c)
    {
        driveRamp[c].reset ((int) std::floor (driveRampSeconds * sampleRate));
        driveRamp[c].setCurrentAndTargetValue (0.0);
        // Settings made before this preparation do not restart the ramps: the drive stays 0
        // until the next setDrive(); one made before the first sample is taken at once.
        appliedDriveSerial[c] = serial;
        startPending[c] = true;
    }
}

void K_652::setDrive (float x) noexcept
{
    const float a = x > minDrive ? juce::jmin (1.0f, x) : 0.0f;
    drive.store (a, std::memory_order_relaxed);
    sampleRoutine.store (&K_652::driven, std::memory_order_relaxed);
    driveSerial.fetch_add (1, std::memory_order_release);
}

void K_652::setMode (int m) noexcept
{
    if (m == mode.load (std::memory_order_relaxed))
        return;
    mode.store (m, std::memory_order_relaxed);
    if (m == 1)
        shaper.store (&K_652::fold, std::memory_order_relaxed);
    else if (m == 0)
        shaper.store (&K_652::cubic, std::memory_order_relaxed);
}

void K_652::setDCBlockFrequency (float hz) noexcept
{
    dcBlockFrequency.store (hz, std::memory_order_relaxed);
    dcPole.store (OnePoleLP::poleFor (dcTracker[0].getContext(), hz), std::memory_order_relaxed);
}

double K_652::shapeCubic (double x, int) noexcept
{
    float b = juce::jlimit (-1.0f, 1.0f, (float) x);
    for (int stage = 0; stage < 3; ++stage)
        b = (1.0f - b * b / 3.0f) * (1.5f * b);
    return (double) (b * cubicOutputGain);
}

double K_652::shapeFold (double x, int channel) noexcept
{
    const float s0 = std::sin ((float) x);
    const float s1 = std::sin (std::abs (square (square (square (s0)))) + s0 - foldOffset);
    const float s2 = std::sin (std::abs (square (square (s1))) + s1 - foldOffset);
    float e = std::abs (square (s2)) + s2 - foldOffset;

    if (channel == 0 || channel == 1)
    {
        auto& tracker = dcTracker[channel];
        tracker.p = dcPole.load (std::memory_order_relaxed);
        e = (float) ((double) e - tracker.process ((double) e));
    }
    return (double) (e * foldOutputGain);
}

void K_652::processSample (double* sample, int channel) noexcept
{
    if (channel != 0 && channel != 1)
        return;

    pickUpDrive (channel);
    const float f = (float) driveRamp[channel].getNextValue();
    const double x = *sample;
    const auto u = (double) (float) ((double) f * x);
    const double y = shaper.load (std::memory_order_relaxed) (*this, u, channel);
    *sample = (1.0 - (double) f) * x + y;
}

template <bool Fold>
void K_652::processChannel (double* data, int numSamples, int channel) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        pickUpDrive (channel);
        const float f = (float) driveRamp[channel].getNextValue();
        const double x = data[i];
        const auto u = (double) (float) ((double) f * x);
        const double y = Fold ? shapeFold (u, channel) : shapeCubic (u, channel);
        data[i] = (1.0 - (double) f) * x + y;
    }
}

void K_652::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (sampleRoutine.load (std::memory_order_relaxed) == &K_652::passThrough)
        return;

    const bool useFold = shaper.load (std::memory_order_relaxed) == &K_652::fold;
    const int n = buffer.getNumSamples();
    for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
    {
        if (useFold)
            processChannel<true> (buffer.getWritePointer (c), n, c);
        else
            processChannel<false> (buffer.getWritePointer (c), n, c);
    }
}
