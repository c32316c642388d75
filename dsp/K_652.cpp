#include "K_652.h"

#include "Lanes.h"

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

namespace
{
    float clampedDrive (float x) noexcept { return x > K_652::minDrive ? juce::jmin (1.0f, x) : 0.0f; }

    /** A channel's fold with the DC tracker's share taken out, at the tracker's pole: inline, as
        the dynamics drive the saturator one sample at a time. */
    template <typename LastFold>
    forcedinline double foldAndTrack (LastFold& lastFold, OnePoleLP& tracker, double pole, float in, float gain) noexcept
    {
        // A saturator at rest (drive 0, or silence) folds the same input sample after sample: the
        // fold is a pure function of it, so its last result stands (+0 and -0 fold alike).
        const float e = lastFold.of (in);
        tracker.p = pole;
        return (double) ((float) ((double) e - tracker.process ((double) e)) * gain);
    }
}

void K_652::setDrive (float x) noexcept
{
    drive.store (clampedDrive (x), std::memory_order_relaxed);
    sampleRoutine.store (&K_652::driven, std::memory_order_relaxed);
    driveSerial.fetch_add (1, std::memory_order_release);
}

void K_652::tickAtDrive (double* sample, int channel, float x) noexcept
{
    // The owner is the only writer while it drives the saturator this way, so the serial can be
    // stepped without a locked add; the other channel still takes the new drive at its next sample.
    const float a = clampedDrive (x);
    drive.store (a, std::memory_order_relaxed);
    if (sampleRoutine.load (std::memory_order_relaxed) != &K_652::driven)
        sampleRoutine.store (&K_652::driven, std::memory_order_relaxed);
    const auto serial = driveSerial.load (std::memory_order_relaxed) + 1;
    driveSerial.store (serial, std::memory_order_release);

    if (channel != 0 && channel != 1)
        return;

    appliedDriveSerial[channel] = serial;
    // As in pickUpDrive: the first sample after preparation starts at the drive, with no ramp from 0.
    if (startPending[channel])
        driveRamp[channel].setCurrentAndTargetValue (a);
    else
        driveRamp[channel].setTargetValue (a);
    startPending[channel] = false;
    const float f = (float) driveRamp[channel].getNextValue();
    const double v = *sample;
    const auto u = (double) (float) ((double) f * v);
    const double y = shaper.load (std::memory_order_relaxed) == &K_652::fold
        ? foldAndTrack (lastFold[channel], dcTracker[channel], dcPole.load (std::memory_order_relaxed), (float) u, foldOutputGain)
        : shapeCubic (u, channel);
    *sample = (1.0 - (double) f) * v + y;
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

float K_652::foldOf (float x) noexcept
{
    const float s0 = std::sin (x);
    const float s1 = std::sin (std::abs (square (square (square (s0)))) + s0 - foldOffset);
    const float s2 = std::sin (std::abs (square (square (s1))) + s1 - foldOffset);
    return std::abs (square (s2)) + s2 - foldOffset;
}

double K_652::shapeFold (double x, int channel) noexcept
{
    const auto in = (float) x;

    if (channel != 0 && channel != 1)
        return (double) (foldOf (in) * foldOutputGain);

    return foldAndTrack (lastFold[channel], dcTracker[channel], dcPole.load (std::memory_order_relaxed), in, foldOutputGain);
}

void K_652::processSample (double* sample, int channel) noexcept
{
    if (channel != 0 && channel != 1)
        return;

    pickUpDrive (channel);
    const float f = (float) driveRamp[channel].getNextValue();
    const double x = *sample;
    const auto u = (double) (float) ((double) f * x);
    const double y = shaper.load (std::memory_order_relaxed) == &K_652::fold ? shapeFold (u, channel) : shapeCubic (u, channel);
    *sample = (1.0 - (double) f) * x + y;
}

template <bool Fold>
void K_652::processChannel (double* data, int numSamples, int channel) noexcept
{
    // Nothing on this thread sets the drive within the block: one look at the setting will do.
    pickUpDrive (channel);

    if (! Fold && ! driveRamp[channel].isSmoothing())
    {
        // A steady drive and a shaper without state: every sample on its own, in a loop the
        // compiler can run on vectors (the same operations in the same order, lane by lane).
        const auto f = (float) driveRamp[channel].getTargetValue();
        // At drive 0 every finite sample comes back as it was, bit for bit (x + the shaper's
        // signed zero of 0 x x).
        if (f == 0.0f)
            return;

        const double dry = 1.0 - (double) f;
        int i = 0;
        // Four samples at a time: the drive's product in double, the shaper in single precision.
        const __m128d fd = _mm_set1_pd ((double) f), dryd = _mm_set1_pd (dry);
        const __m128 lo = _mm_set1_ps (-1.0f), hi = _mm_set1_ps (1.0f), three = _mm_set1_ps (3.0f),
                     half3 = _mm_set1_ps (1.5f), gain = _mm_set1_ps (cubicOutputGain);
        for (; i + 4 <= numSamples; i += 4)
        {
            const __m128d x01 = _mm_loadu_pd (data + i), x23 = _mm_loadu_pd (data + i + 2);
            __m128 b = _mm_movelh_ps (_mm_cvtpd_ps (_mm_mul_pd (fd, x01)), _mm_cvtpd_ps (_mm_mul_pd (fd, x23)));
            // jlimit (-1, 1, b): below -1 gives -1, else above 1 gives 1, else b (NaN stays).
            const __m128 below = _mm_cmplt_ps (b, lo), above = _mm_cmplt_ps (hi, b);
            b = _mm_or_ps (_mm_and_ps (below, lo),
                           _mm_andnot_ps (below, _mm_or_ps (_mm_and_ps (above, hi), _mm_andnot_ps (above, b))));
            for (int stage = 0; stage < 3; ++stage)
                b = _mm_mul_ps (_mm_sub_ps (hi, _mm_div_ps (_mm_mul_ps (b, b), three)), _mm_mul_ps (half3, b));
            b = _mm_mul_ps (b, gain);
            const __m128d y01 = _mm_cvtps_pd (b), y23 = _mm_cvtps_pd (_mm_movehl_ps (b, b));
            _mm_storeu_pd (data + i, _mm_add_pd (_mm_mul_pd (dryd, x01), y01));
            _mm_storeu_pd (data + i + 2, _mm_add_pd (_mm_mul_pd (dryd, x23), y23));
        }
        for (; i < numSamples; ++i)
        {
            const double x = data[i];
            float b = juce::jlimit (-1.0f, 1.0f, (float) (double) (float) ((double) f * x));
            for (int stage = 0; stage < 3; ++stage)
                b = (1.0f - b * b / 3.0f) * (1.5f * b);
            data[i] = dry * x + (double) (b * cubicOutputGain);
        }
        return;
    }

    if (Fold && ! driveRamp[channel].isSmoothing() && (channel == 0 || channel == 1))
    {
        // A steady drive and the fold: the drive, the dry share and the pole are constants of the
        // block, and the tracker's and the fold's state stay in registers (a sample written could
        // alias them in memory), with the operations of shapeFold in its order.
        const auto f = (double) (float) driveRamp[channel].getTargetValue();
        const double dry = 1.0 - f;
        const double pole = dcPole.load (std::memory_order_relaxed);
        double tracked = dcTracker[channel].y;
        auto fold = lastFold[channel];

        for (int i = 0; i < numSamples; ++i)
        {
            const double x = data[i];
            const auto e = (double) fold.of ((float) (f * x));
            tracked = (1.0 - pole) * e + pole * tracked;
            data[i] = dry * x + (double) ((float) (e - tracked) * foldOutputGain);
        }

        dcTracker[channel].p = pole;
        dcTracker[channel].y = tracked;
        lastFold[channel] = fold;
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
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
