#include "FractionalDelay.h"

#include "SampleRate.h"

#include <array>
#include <cmath>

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
