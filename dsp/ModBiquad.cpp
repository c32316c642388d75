#include "ModBiquad.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// Peak and shelves: the Audio EQ Cookbook's forms (A = sqrt (gain)); low-, high- and band-pass: the
// bilinear transform of the analogue second-order sections, as juce::dsp::IIR::Coefficients makes them.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    /** A Q at or below the floor (or not a number) is floored. */
    double flooredQ (double q) noexcept { return q > ModBiquad::minQ ? q : ModBiquad::minQ; }

    /** The amplitude A = sqrt (gain) of peaks and shelves, with the gain floored so that A stays
        a finite divisor. */
    double shapeAmplitude (double gain) noexcept
    {
        return std::sqrt (gain > ModBiquad::minGain ? gain : ModBiquad::minGain);
    }

    double shapeOmega (double sampleRate, double frequency) noexcept
    {
        return 2.0 * pi * juce::jmax (frequency, ModBiquad::minShapedFrequency) / sampleRate;
    }

    /** Stores a pair of settings; false when the pair held these values already, to the bit,
        which leaves the targets nothing to recompute (callers repeat their settings every block). */
    bool storeChanged (std::atomic<float> (&pair)[2], float left, float right) noexcept
    {
        const auto bits = [] (float v) {
            std::uint32_t b;
            std::memcpy (&b, &v, sizeof (b));
            return b;
        };
        if (bits (pair[0].load (std::memory_order_relaxed)) == bits (left)
            && bits (pair[1].load (std::memory_order_relaxed)) == bits (right))
            return false;

        pair[0].store (left, std::memory_order_relaxed);
        pair[1].store (right, std::memory_order_relaxed);
        return true;
    }
}

ModBiquad::ModBiquad (int typeCode)
    : type (typeCode)
{
}

void ModBiquad::prepare (const juce::dsp::ProcessSpec& newSpec) noexcept
{
    spec = newSpec;

    for (auto& f : filters)
        f.prepare (spec);

    settingsChanged.store (false, std::memory_order_relaxed);
    designComputed[0] = designComputed[1] = false;
    computeTargets();

    for (auto& f : filters)
        f.reset();

    startPending = true;
}

bool ModBiquad::beginBlock() noexcept
{
    if (isBypassed())
        return false;

    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
        computeTargets();

    // The first block after preparation runs on the response its settings call for: a glide from
    // the wire the filter was prepared as would colour the first tens of milliseconds of a signal
    // that starts at once, and feed the dynamics a side chain no steady signal gives them.
    if (startPending)
    {
        startPending = false;
        for (auto& f : filters)
            f.landOnTargets();
    }
    return true;
}

void ModBiquad::process (juce::AudioBuffer<double>& buffer) noexcept
{
    if (! beginBlock())
        return;

    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());

    if (channels == 2)
    {
        SmoothedBiquad::processPair (filters[0], buffer.getWritePointer (0), filters[1], buffer.getWritePointer (1), n);
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        auto& filter = filters[c];
        filter.process (data, data, n, filter.getTargets());
    }
}

bool ModBiquad::processSeries (ModBiquad& first, ModBiquad& second, const double* const input[2], double* const output[2],
                               int numSamples) noexcept
{
    // A block start done here and not followed by a pass leaves nothing for process() to do again.
    if (! first.beginBlock() || ! second.beginBlock())
        return false;

    return SmoothedBiquad::processRestingSeries (first.filters[0], first.filters[1], second.filters[0], second.filters[1],
                                                 input, output, numSamples);
}

void ModBiquad::setFrequency (float left, float right) noexcept
{
    if (! (left > 0.0f))
        left = defaultLowFrequency;
    if (! (right > 0.0f))
        right = left;

    if (storeChanged (frequency, left, right))
        updateCoefficients();
}

void ModBiquad::setQ (double left, double right) noexcept
{
    if (! (right > 0.0))
        right = left;

    if (storeChanged (q, (float) left, (float) right))
        updateCoefficients();
}

void ModBiquad::setGain (double left, double right) noexcept
{
    if (! (right > 0.0))
        right = left;

    if (storeChanged (gain, (float) left, (float) right))
        updateCoefficients();
}

void ModBiquad::setFrequencyOffsets (float left, float right) noexcept
{
    if (storeChanged (frequencyOffset, left, right))
        updateCoefficients();
}

void ModBiquad::setQOffsets (float left, float right) noexcept
{
    if (storeChanged (qOffset, left, right))
        updateCoefficients();
}

void ModBiquad::setGainOffsets (float left, float right) noexcept
{
    if (storeChanged (gainOffset, left, right))
        updateCoefficients();
}

void ModBiquad::updateCoefficients() noexcept
{
    settingsChanged.store (true, std::memory_order_release);
}

ModBiquad::Design ModBiquad::getDesign (int channel) const noexcept
{
    const int c = side (channel);
    const float cap = (float) (maxFrequencyRatio * spec.sampleRate);

    float f = frequency[c].load (std::memory_order_relaxed) * (1.0f + frequencyOffset[c].load (std::memory_order_relaxed));
    if (f >= cap)
        f = cap;

    const float qValue = q[c].load (std::memory_order_relaxed) * (1.0f + qOffset[c].load (std::memory_order_relaxed));
    const float g = gain[c].load (std::memory_order_relaxed) * (1.0f + gainOffset[c].load (std::memory_order_relaxed));

    // An offset of -1 or below would put the filter at 0 Hz or below (or Q at 0 or below), where
    // the maths has no finite answer: floor both.
    return { (double) f > minFrequency ? (double) f : minFrequency, flooredQ (qValue), (double) g };
}

void ModBiquad::computeTargets() noexcept
{
    const double fs = spec.sampleRate;
    bool leftTaken = false; // the left channel took targets computed in this call

    for (int c = 0; c < 2; ++c)
    {
        const auto d = getDesign (c);
        if (designComputed[c] && std::memcmp (&d, &computedDesign[c], sizeof (Design)) == 0)
            continue;
        computedDesign[c] = d;
        designComputed[c] = true;

        // Both channels on one design share its targets: the same maths would give the same values.
        if (c == 1 && leftTaken && std::memcmp (&d, &computedDesign[0], sizeof (Design)) == 0)
        {
            filters[1].setTargetsFrom (filters[0]);
            return;
        }

        Coefficients k;

        switch (type)
        {
            case lowPass: k = makeLowPass (fs, d.frequency, d.q); break;
            case highPass: k = makeHighPass (fs, d.frequency, d.q); break;
            case bandPass: k = makeBandPass (fs, d.frequency, d.q); break;
            case peak:
            {
                // A bell's gain moves every block while its frequency mostly stays: the sine and
                // cosine of an unchanged angle are kept.
                auto& angle = peakAngles[c];
                const double w = shapeOmega (fs, d.frequency);
                if (! (w == angle.omega)) // NaN before the first design
                {
                    angle.omega = w;
                    angle.sine = std::sin (w);
                    angle.cosine = std::cos (w);
                }
                k = makePeakFromAngle (d.q, d.gain, angle.sine, angle.cosine);
                break;
            }
            case lowShelf: k = makeLowShelf (fs, d.frequency, d.q, d.gain); break;
            case highShelf: k = makeHighShelf (fs, d.frequency, d.q, d.gain); break;
            default: return;
        }

        leftTaken = filters[c].setCoefficients (k[0], k[1], k[2], k[3], k[4], k[5]);
    }
}

ModBiquad::Coefficients ModBiquad::makeLowPass (double fs, double f, double q) noexcept
{
    q = flooredQ (q);
    const double n = 1.0 / std::tan (pi * f / fs);
    const double c = 1.0 / (1.0 + n / q + n * n);
    return { c, 2.0 * c, c, 1.0, 2.0 * c * (1.0 - n * n), c * (1.0 - n / q + n * n) };
}

ModBiquad::Coefficients ModBiquad::makeHighPass (double fs, double f, double q) noexcept
{
    q = flooredQ (q);
    const double n = std::tan (pi * f / fs);
    const double c = 1.0 / (1.0 + n / q + n * n);
    return { c, -2.0 * c, c, 1.0, 2.0 * c * (n * n - 1.0), c * (1.0 - n / q + n * n) };
}

ModBiquad::Coefficients ModBiquad::makeBandPass (double fs, double f, double q) noexcept
{
    q = flooredQ (q);
    const double n = 1.0 / std::tan (pi * f / fs);
    const double c = 1.0 / (1.0 + n / q + n * n);
    return { c * n / q, 0.0, -c * n / q, 1.0, 2.0 * c * (1.0 - n * n), c * (1.0 - n / q + n * n) };
}

ModBiquad::Coefficients ModBiquad::makePeakFilter (double fs, double f, double q, double g) noexcept
{
    const double w = shapeOmega (fs, f);
    return makePeakFromAngle (q, g, std::sin (w), std::cos (w));
}

ModBiquad::Coefficients ModBiquad::makePeakFromAngle (double q, double g, double sinW, double cosW) noexcept
{
    q = flooredQ (q);
    const double A = shapeAmplitude (g);
    const double alpha = sinW / (2.0 * q);
    return { 1.0 + alpha * A, -2.0 * cosW, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cosW, 1.0 - alpha / A };
}

ModBiquad::Coefficients ModBiquad::makeLowShelf (double fs, double f, double q, double g) noexcept
{
    q = flooredQ (q);
    const double A = shapeAmplitude (g);
    const double w = shapeOmega (fs, f);
    const double cosW = std::cos (w);
    const double beta = std::sin (w) * std::sqrt (A) / q;
    return { A * ((A + 1.0) - (A - 1.0) * cosW + beta),
             2.0 * A * ((A - 1.0) - (A + 1.0) * cosW),
             A * ((A + 1.0) - (A - 1.0) * cosW - beta),
             (A + 1.0) + (A - 1.0) * cosW + beta,
             -2.0 * ((A - 1.0) + (A + 1.0) * cosW),
             (A + 1.0) + (A - 1.0) * cosW - beta };
}

ModBiquad::Coefficients ModBiquad::makeHighShelf (double fs, double f, double q, double g) noexcept
{
    q = flooredQ (q);
    const double A = shapeAmplitude (g);
    const double w = shapeOmega (fs, f);
    const double cosW = std::cos (w);
    const double beta = std::sin (w) * std::sqrt (A) / q;
    return { A * ((A + 1.0) + (A - 1.0) * cosW + beta),
             -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW),
             A * ((A + 1.0) + (A - 1.0) * cosW - beta),
             (A + 1.0) - (A - 1.0) * cosW + beta,
             2.0 * ((A - 1.0) - (A + 1.0) * cosW),
             (A + 1.0) - (A - 1.0) * cosW - beta };
}
