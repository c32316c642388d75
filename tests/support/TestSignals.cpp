/*
 * Generates repeatable test signals and measures what processing did to them. The generators
 * return new buffers, and the noise-based ones depend only on their arguments, seed included, so a
 * failing run can be repeated. The level measurements share one convention for ranges, in which a
 * negative length means up to the end of the buffer. gainDbAt ties the two halves together: it
 * makes a sine, runs it through a callback in blocks and compares the settled output level with
 * the input.
 */
#include "TestSignals.h"

#include <cstring>
#include <vector>

namespace testsignals
{
namespace
{
    // One past the last sample to measure, clamped to the buffer: with 1000 samples, start 900 and
    // length 200 give 1000.
    int endOf (const juce::AudioBuffer<double>& b, int start, int length)
    {
        return length < 0 ? b.getNumSamples() : juce::jmin (b.getNumSamples(), start + length);
    }
}

juce::AudioBuffer<double> sine (double frequency, double sampleRate, int numSamples, int numChannels,
                                double amplitude, double phase)
{
    juce::AudioBuffer<double> b (numChannels, numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        // The phase is computed from the sample index rather than accumulated, so rounding errors
        // do not build up over long signals. At 1000 Hz and 48000 samples per second a cycle takes
        // 48 samples, and with phase 0 the first peak is at sample 12.
        const double v = amplitude * std::sin (phase + juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        for (int c = 0; c < numChannels; ++c)
            b.setSample (c, i, v);
    }
    return b;
}

juce::AudioBuffer<double> pinkNoise (int numSamples, int numChannels, double amplitude, juce::int64 seed)
{
    auto white = noise (numSamples, numChannels, 1.0, seed);
    for (int c = 0; c < numChannels; ++c)
    {
        // Paul Kellet's economy filter: within about 0.5 dB of pink above 10 Hz at 44.1 kHz.
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        auto* x = white.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
        {
            b0 = 0.99765 * b0 + x[i] * 0.0990460;
            b1 = 0.96300 * b1 + x[i] * 0.2965164;
            b2 = 0.57000 * b2 + x[i] * 1.0526913;
            // Overwrites the white sample only after all three filter states have read it. The
            // amplitude scales the result but is not a limit on its peaks, since the filters boost
            // low frequencies.
            x[i] = amplitude * 0.25 * (b0 + b1 + b2 + x[i] * 0.1848);
        }
    }
    return white;
}

// Delay of output behind input in samples, with a fraction, from channel 0 only. It picks the lag
// with the strongest correlation, then refines it from the neighbouring lags. The signal must vary
// within the range: silence makes every correlation zero and the result NaN.
double delayOf (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output,
                int start, int length, int maxLag)
{
    const auto* x = input.getReadPointer (0);
    const auto* y = output.getReadPointer (0);
    std::vector<double> correlation ((size_t) maxLag + 1, 0.0);
    int best = 0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        // On the first differences: pink noise correlates with itself over many samples, its
        // differences over about one, so the peak is narrow.
        double sum = 0.0;
        // The earliest input sample read is start - maxLag - 1, so start must be at least maxLag +
        // 1, and start + length must fit in both buffers.
        for (int i = start; i < start + length; ++i)
            sum += (x[i - lag] - x[i - lag - 1]) * (y[i] - y[i - 1]);
        correlation[(size_t) lag] = sum;
        if (sum > correlation[(size_t) best])
            best = lag;
    }

    // The fraction is the centre of gravity of the peak, taken over the adjoining lags that reach
    // half its height. With correlations 4, 10 and 6 at lags 9, 10 and 11, half is 5, lag 9 drops
    // out, and the result is (100 + 66) / 16 = 10.375.
    const double half = 0.5 * correlation[(size_t) best];
    int low = best, high = best;
    while (low > 0 && correlation[(size_t) low - 1] >= half)
        --low;
    while (high < maxLag && correlation[(size_t) high + 1] >= half)
        ++high;
    double weighted = 0.0, total = 0.0;
    for (int lag = low; lag <= high; ++lag)
    {
        weighted += lag * correlation[(size_t) lag];
        total += correlation[(size_t) lag];
    }
    return weighted / total;
}

juce::AudioBuffer<double> impulse (int numSamples, int numChannels, int position, double amplitude)
{
    juce::AudioBuffer<double> b (numChannels, numSamples);
    // A sized AudioBuffer starts with undefined contents, so it has to be cleared; a position
    // outside the buffer then leaves plain silence.
    b.clear();
    if (position >= 0 && position < numSamples)
        for (int c = 0; c < numChannels; ++c)
            b.setSample (c, position, amplitude);
    return b;
}

juce::AudioBuffer<double> constant (int numSamples, int numChannels, double value)
{
    juce::AudioBuffer<double> b (numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill (b.getWritePointer (c), value, numSamples);
    return b;
}

double maxDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    double worst = 0.0;
    // Only the channels and samples both buffers have are compared, so a difference in size does
    // not show here; bitEqual does check it.
    const int channels = juce::jmin (a.getNumChannels(), b.getNumChannels());
    const int n = juce::jmin (a.getNumSamples(), b.getNumSamples());
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            worst = juce::jmax (worst, std::abs (a.getSample (c, i) - b.getSample (c, i)));
    return worst;
}

juce::AudioBuffer<double> noise (int numSamples, int numChannels, double amplitude, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<double> b (numChannels, numSamples);
    // One generator fills the channels in turn, so they differ from each other, while channel 0
    // stays the same for a given seed and length however many channels follow. Values lie from
    // -amplitude up to +amplitude.
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (c, i, amplitude * (2.0 * random.nextDouble() - 1.0));
    return b;
}

juce::AudioBuffer<double> stressSignal (int numSamples, int numChannels, juce::int64 seed)
{
    auto input = noise (numSamples, numChannels, 1.0, seed);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
        {
            // Regions of 1500 samples repeat every 6000: plain noise, noise 100 times louder,
            // silence, then noise so small that its square underflows to zero. Sample 4600 gives
            // 4600 / 1500 = 3, the tiny region.
            const int region = (i / 1500) % 4;
            if (region == 1)
                input.setSample (c, i, 100.0 * input.getSample (c, i));
            else if (region == 2)
                input.setSample (c, i, 0.0);
            else if (region == 3)
                input.setSample (c, i, 1.0e-300 * input.getSample (c, i));
        }
    return input;
}

double rms (const juce::AudioBuffer<double>& b, int channel, int start, int length)
{
    const int end = endOf (b, start, length);
    if (end <= start)
        return 0.0;
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += b.getSample (channel, i) * b.getSample (channel, i);
    return std::sqrt (sum / (end - start));
}

double peak (const juce::AudioBuffer<double>& b, int channel, int start, int length)
{
    double p = 0.0;
    for (int i = start, end = endOf (b, start, length); i < end; ++i)
        p = juce::jmax (p, std::abs (b.getSample (channel, i)));
    return p;
}

// Correlates the range with a cosine and a sine at the frequency, so the phase of the signal does
// not matter. A sine of amplitude 0.5 over n samples gives a magnitude of n / 4, which the factor
// 2 / n turns back into 0.5. This is exact over whole cycles; otherwise other components and the
// cut-off cycle leak in slightly.
double amplitudeAt (const juce::AudioBuffer<double>& b, int channel, double frequency, double sampleRate,
                    int start, int length)
{
    const int end = endOf (b, start, length);
    double re = 0.0, im = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * frequency * i / sampleRate;
        re += b.getSample (channel, i) * std::cos (w);
        im += b.getSample (channel, i) * std::sin (w);
    }
    const int n = end - start;
    return n > 0 ? 2.0 * std::sqrt (re * re + im * im) / n : 0.0;
}

double toDb (double gain) { return gain > 0.0 ? 20.0 * std::log10 (gain) : -300.0; }
double fromDb (double db) { return std::pow (10.0, db / 20.0); }

bool bitEqual (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    // Compares bytes, not values: 0.0 and -0.0 count as different, while NaNs with the same bits
    // count as equal.
    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (double) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}

bool allFinite (const juce::AudioBuffer<double>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

bool allFinite (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

void processInBlocks (juce::AudioBuffer<double>& buffer, int blockSize,
                      const std::function<void (juce::AudioBuffer<double>&)>& process)
{
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
        // The view refers to the buffer's own memory, so process works in place. The last block
        // may be shorter: 1000 samples in blocks of 300 end with one of 100. blockSize must be
        // positive.
        juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
        process (view);
    }
}

double gainDbAt (double frequency, double sampleRate,
                 const std::function<void (juce::AudioBuffer<double>&)>& process,
                 double seconds, int blockSize, int numChannels, double amplitude)
{
    const int n = (int) (seconds * sampleRate);
    auto b = sine (frequency, sampleRate, n, numChannels, amplitude);
    processInBlocks (b, blockSize, process);
    // Measures only the last quarter, to leave start-up transients and latency out: 48000 samples
    // are measured from 36000 on. The signal must be long enough for the process to settle before
    // that.
    const int start = n - n / 4;
    return toDb (amplitudeAt (b, 0, frequency, sampleRate, start, n - start) / amplitude);
}
}
