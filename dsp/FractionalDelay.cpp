#include "FractionalDelay.h"

#include "SampleRate.h"

#include <array>
#include <cmath>

#include <emmintrin.h>

namespace
{
    using Kernel = std::array<float, (FractionalDelay::kernelPhases + 1) * FractionalDelay::kernelTaps>;

    double besselI0 (double x) noexcept
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 40; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    // Kaiser-windowed sinc. Each row is then corrected along the window (w x (c0 + c1 x)) so that
    // it sums to 1 and has no first moment: DC passes at every fraction and a ramp is read at
    // exactly the delay asked for, so slow signals see the delay itself, without a fraction-
    // dependent error. Rows 0 and kernelPhases are single taps: whole delays read the stored
    // sample exactly.
    Kernel makeKernel()
    {
        constexpr int taps = FractionalDelay::kernelTaps, half = taps / 2;
        constexpr double beta = 4.0, pi = juce::MathConstants<double>::pi;
        Kernel kernel {};
        for (int p = 0; p <= FractionalDelay::kernelPhases; ++p)
        {
            const double fraction = (double) p / FractionalDelay::kernelPhases;
            const bool onSample = p == 0 || p == FractionalDelay::kernelPhases;
            double x[taps], window[taps], weights[taps];
            double s0 = 0.0, s1 = 0.0, w0 = 0.0, w1 = 0.0, w2 = 0.0;
            for (int m = 0; m < taps; ++m)
            {
                x[m] = (double) (half - m) - fraction; // distance from the read point
                const double r = x[m] / half;
                window[m] = besselI0 (beta * std::sqrt (juce::jmax (0.0, 1.0 - r * r))) / besselI0 (beta);
                const double sinc = x[m] == 0.0 ? 1.0 : onSample ? 0.0
                                                                 : std::sin (pi * x[m]) / (pi * x[m]);
                weights[m] = sinc * window[m];
                s0 += weights[m];
                s1 += weights[m] * x[m];
                w0 += window[m];
                w1 += window[m] * x[m];
                w2 += window[m] * x[m] * x[m];
            }
            const double det = w0 * w2 - w1 * w1;
            const double c0 = onSample ? 0.0 : ((1.0 - s0) * w2 + w1 * s1) / det;
            const double c1 = onSample ? 0.0 : (-w0 * s1 - w1 * (1.0 - s0)) / det;
            for (int m = 0; m < taps; ++m)
                kernel[(size_t) (p * taps + m)] = (float) (weights[m] + window[m] * (c0 + c1 * x[m]));
        }
        return kernel;
    }

    const Kernel kernelTable = makeKernel();
}

const float* const FractionalDelay::kernel = kernelTable.data();

void FractionalDelay::prepare (const juce::dsp::ProcessSpec& newSpec, double maxSeconds)
{
    sampleRate = samplerate::usable (newSpec.sampleRate);
    spec = newSpec;
    const double seconds = std::isfinite (maxSeconds) ? juce::jmax (0.0, maxSeconds) : 0.0;
    ringSize = (int) (sampleRate * seconds) + 1;
    buffer.resize ((size_t) (ringSize + kernelTaps));
    maxDelayMs = ringSize > 0 ? (float) ((ringSize - 1) * 1000.0f / (float) sampleRate) : 0.0f;
    clear();
    // A delay asked for before preparation (or at another rate) is re-read for this ring.
    setDelayMs (getDelayMs());
    currentDelay = juce::jlimit (0.0f, (float) (ringSize - 1), currentDelay);
}

void FractionalDelay::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePosition = readPosition = 0;
}

template <bool sharedWeights>
void FractionalDelay::sumTapPairs (const float* kL, float tL, const float* xL, const float* kR, float tR, const float* xR,
                                   double& l, double& r) noexcept
{
    const __m128 fractionL = _mm_set1_ps (tL), fractionR = _mm_set1_ps (tR);

    // Lanes 0 and 1 add the left and the right products tap by tap, oldest first, as read()
    // does; lanes 2 and 3 are not used.
    __m128 sum = _mm_setzero_ps();
    for (int m = 0; m < kernelTaps; m += 4)
    {
        const __m128 k0L = _mm_loadu_ps (kL + m), k1L = _mm_loadu_ps (kL + kernelTaps + m);
        const __m128 weightsL = _mm_add_ps (k0L, _mm_mul_ps (_mm_sub_ps (k1L, k0L), fractionL));
        __m128 weightsR = weightsL;
        if constexpr (! sharedWeights)
        {
            const __m128 k0R = _mm_loadu_ps (kR + m), k1R = _mm_loadu_ps (kR + kernelTaps + m);
            weightsR = _mm_add_ps (k0R, _mm_mul_ps (_mm_sub_ps (k1R, k0R), fractionR));
        }
        const __m128 productsL = _mm_mul_ps (_mm_loadu_ps (xL + m), weightsL);
        const __m128 productsR = _mm_mul_ps (_mm_loadu_ps (xR + m), weightsR);
        const __m128 first = _mm_unpacklo_ps (productsL, productsR);  // L0 R0 L1 R1
        const __m128 second = _mm_unpackhi_ps (productsL, productsR); // L2 R2 L3 R3
        sum = _mm_add_ps (sum, first);
        sum = _mm_add_ps (sum, _mm_movehl_ps (first, first));
        sum = _mm_add_ps (sum, second);
        sum = _mm_add_ps (sum, _mm_movehl_ps (second, second));
    }

    l = (double) _mm_cvtss_f32 (sum);
    r = (double) _mm_cvtss_f32 (_mm_shuffle_ps (sum, sum, _MM_SHUFFLE (1, 1, 1, 1)));
}

void FractionalDelay::processPair (FractionalDelay& left, double& l, FractionalDelay& right, double& r) noexcept
{
    if (left.ringSize == 0 || right.ringSize == 0)
    {
        left.process (l);
        right.process (r);
        return;
    }

    left.writeAndGlide (l);
    right.writeAndGlide (r);
    const int wholeL = (int) left.currentDelay, wholeR = (int) right.currentDelay;

    if (! left.readsWithinRing (wholeL) || ! right.readsWithinRing (wholeR))
    {
        l = (double) left.read (wholeL, left.currentDelay - (float) wholeL);
        r = (double) right.read (wholeR, right.currentDelay - (float) wholeR);
    }
    else
    {
        float tL, tR;
        const float* kL = kernelRow (left.currentDelay - (float) wholeL, tL);
        const float* xL = left.oldestTap (wholeL);
        const float* xR = right.oldestTap (wholeR);
        // Lines that read at the same delay (a stereo pair swung by one LFO) share their weights.
        if (left.currentDelay == right.currentDelay)
        {
            sumTapPairs<true> (kL, tL, xL, kL, tL, xR, l, r);
        }
        else
        {
            const float* kR = kernelRow (right.currentDelay - (float) wholeR, tR);
            sumTapPairs<false> (kL, tL, xL, kR, tR, xR, l, r);
        }
    }

    left.advanceRead();
    right.advanceRead();
}
