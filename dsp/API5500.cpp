#include "API5500.h"

#include "SampleRate.h"

#include <emmintrin.h>

namespace
{
    // Q of the very first coefficient computation; every later one uses the band's Q of 0.5.
    constexpr double constructionQ = 0.7071067811865475;
    // Integrator states this close to zero are flushed after each block (1e-8 in single precision).
    constexpr double stateFlushLevel = (double) 1e-8f;
    // Cut-offs stay below Nyquist, where tan () would turn over.
    constexpr double maxCutoffRatio = 0.476;
}

template <typename SampleType>
API5500<SampleType>::API5500 (const juce::String& bandName)
    : name (bandName)
{
    Q.store (constructionQ);
    computeCoefficients();
    Q.store (0.5);
    gainGlide.reset (glideSteps);
}

template <typename SampleType>
void API5500<SampleType>::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = samplerate::usable (spec.sampleRate);
    s1.assign (spec.numChannels, 0.0);
    s2.assign (spec.numChannels, 0.0);
    // One glide step per frame below 200 kHz, two at 200 kHz and above.
    glideStepsPerFrame = juce::jmax (1, (int) (sampleRate * 1.0e-5));
    frameGains.assign ((size_t) juce::jmax (1, (int) spec.maximumBlockSize), 0.0);
    coefficientsPending.store (false);
    computeCoefficients();
}

template <typename SampleType>
void API5500<SampleType>::setCutoff (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    cutoff.store (hz, std::memory_order_relaxed);
    coefficientsPending.store (true, std::memory_order_release);
}

template <typename SampleType>
void API5500<SampleType>::setQ (double newQ) noexcept
{
    if (! (newQ > 0.0 && std::isfinite (newQ)))
        return;
    Q.store (newQ, std::memory_order_relaxed);
    coefficientsPending.store (true, std::memory_order_release);
}

template <typename SampleType>
void API5500<SampleType>::setMode (int newMode) noexcept
{
    mode.store (newMode, std::memory_order_relaxed);
}

template <typename SampleType>
void API5500<SampleType>::setGain (double newGain) noexcept
{
    gain.store (newGain, std::memory_order_relaxed);
    gainPending.store (true, std::memory_order_release);
}

template <typename SampleType>
void API5500<SampleType>::computeCoefficients() noexcept
{
    const double fc = juce::jlimit (0.0, maxCutoffRatio * sampleRate, cutoff.load (std::memory_order_relaxed));
    g = std::tan (fc * juce::MathConstants<double>::pi / sampleRate);
    qInUse = Q.load (std::memory_order_relaxed);
    R2 = 1.0 / qInUse;
    h = 1.0 / (R2 * g + 1.0 + g * g);
}

template <typename SampleType>
void API5500<SampleType>::applyPendingSettings() noexcept
{
    if (coefficientsPending.exchange (false, std::memory_order_acquire))
        computeCoefficients();
    if (gainPending.exchange (false, std::memory_order_acquire))
        gainGlide.setTargetValue (gain.load (std::memory_order_relaxed));
}

template <typename SampleType>
template <int Mode>
double API5500<SampleType>::output (double x, double lp, double bp, double hp, double m, double q) noexcept
{
    if constexpr (Mode == 0)
        return m * lp;
    else if constexpr (Mode == 1)
        return m * hp;
    else if constexpr (Mode == 2)
        return x + m * lp / q;
    else if constexpr (Mode == 3)
        return x + m * hp / q;
    else if constexpr (Mode == 4)
        return m * bp;
    else
        return m >= 0.0 ? x + m * bp / q : x + m * bp / (3.0 * q);
}

template <typename SampleType>
template <int Mode, bool Gliding>
void API5500<SampleType>::processChannel (SampleType* data, int numSamples, double& z1, double& z2, double m) noexcept
{
    const double gc = g, hc = h, r2 = R2, q = qInUse;
    double s1c = z1, s2c = z2;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = (double) data[i];
        const double hp = (x - (gc + r2) * s1c - s2c) * hc;
        const double bp = gc * hp + s1c;
        s1c = gc * hp + bp;
        const double lp = gc * bp + s2c;
        s2c = gc * bp + lp;
        data[i] = (SampleType) output<Mode> (x, lp, bp, hp, Gliding ? frameGains[(size_t) i] : m, q);
    }

    z1 = s1c;
    z2 = s2c;
}

template <typename SampleType>
template <int Mode>
__m128d API5500<SampleType>::outputPair (__m128d x, __m128d lp, __m128d bp, __m128d hp, double m, double q) noexcept
{
    const __m128d gain = _mm_set1_pd (m);
    if constexpr (Mode == 0)
        return _mm_mul_pd (gain, lp);
    else if constexpr (Mode == 1)
        return _mm_mul_pd (gain, hp);
    else if constexpr (Mode == 2)
        return _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (gain, lp), _mm_set1_pd (q)));
    else if constexpr (Mode == 3)
        return _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (gain, hp), _mm_set1_pd (q)));
    else if constexpr (Mode == 4)
        return _mm_mul_pd (gain, bp);
    else
        return _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (gain, bp), _mm_set1_pd (m >= 0.0 ? q : 3.0 * q)));
}

template <typename SampleType>
template <int Mode, bool Gliding>
void API5500<SampleType>::processChannelPair (SampleType* first, SampleType* second, int numSamples, size_t channel, double m) noexcept
{
    // Two channels share the coefficients and each frame's gain, so they run as the two lanes of
    // one SSE2 register (the first channel in lane 0), each lane doing processChannel()'s
    // operations in the same order.
    const __m128d gc = _mm_set1_pd (g), hc = _mm_set1_pd (h), gr = _mm_set1_pd (g + R2);
    const double q = qInUse;
    __m128d s1c = _mm_set_pd (s1[channel + 1], s1[channel]);
    __m128d s2c = _mm_set_pd (s2[channel + 1], s2[channel]);

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128d x = _mm_set_pd ((double) second[i], (double) first[i]);
        const __m128d hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (gr, s1c)), s2c), hc);
        const __m128d bp = _mm_add_pd (_mm_mul_pd (gc, hp), s1c);
        s1c = _mm_add_pd (_mm_mul_pd (gc, hp), bp);
        const __m128d lp = _mm_add_pd (_mm_mul_pd (gc, bp), s2c);
        s2c = _mm_add_pd (_mm_mul_pd (gc, bp), lp);
        const __m128d y = outputPair<Mode> (x, lp, bp, hp, Gliding ? frameGains[(size_t) i] : m, q);
        first[i] = (SampleType) _mm_cvtsd_f64 (y);
        second[i] = (SampleType) _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
    }

    alignas (16) double z1[2], z2[2];
    _mm_store_pd (z1, s1c);
    _mm_store_pd (z2, s2c);
    s1[channel] = z1[0];
    s1[channel + 1] = z1[1];
    s2[channel] = z2[0];
    s2[channel + 1] = z2[1];
}

template <typename SampleType>
template <int Mode, bool Gliding>
void API5500<SampleType>::processChannels (SampleType* const* data, int numChannels, int start, int numSamples, double m) noexcept
{
    int c = 0;
    for (; c + 1 < numChannels; c += 2)
        processChannelPair<Mode, Gliding> (data[c] + start, data[c + 1] + start, numSamples, (size_t) c, m);
    for (; c < numChannels; ++c)
        processChannel<Mode, Gliding> (data[c] + start, numSamples, s1[(size_t) c], s2[(size_t) c], m);
}

template <typename SampleType>
template <int Mode>
void API5500<SampleType>::processRange (SampleType* const* data, int numChannels, int start, int numSamples) noexcept
{
    if (! gainGlide.isSmoothing())
    {
        processChannels<Mode, false> (data, numChannels, start, numSamples, gainGlide.getCurrentValue());
        return;
    }

    // One glide step per frame: every channel of a frame sees the same gain.
    for (int i = 0; i < numSamples; ++i)
    {
        advanceGain();
        frameGains[(size_t) i] = gainGlide.getCurrentValue();
    }
    processChannels<Mode, true> (data, numChannels, start, numSamples, 0.0);
}

template <typename SampleType>
void API5500<SampleType>::process (juce::AudioBuffer<SampleType>& buffer) noexcept
{
    applyPendingSettings();

    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) s1.size());
    if (numChannels <= 0 || buffer.getNumSamples() <= 0)
        return;

    auto* const* data = buffer.getArrayOfWritePointers();
    const int chunk = (int) frameGains.size();
    const int currentMode = mode.load (std::memory_order_relaxed);
    for (int start = 0; start < buffer.getNumSamples(); start += chunk)
    {
        const int len = juce::jmin (chunk, buffer.getNumSamples() - start);
        switch (currentMode)
        {
            case 0: processRange<0> (data, numChannels, start, len); break;
            case 1: processRange<1> (data, numChannels, start, len); break;
            case 2: processRange<2> (data, numChannels, start, len); break;
            case 3: processRange<3> (data, numChannels, start, len); break;
            case 4: processRange<4> (data, numChannels, start, len); break;
            default: processRange<5> (data, numChannels, start, len); break;
        }
    }

    for (size_t c = 0; c < s1.size(); ++c)
    {
        if (std::abs (s1[c]) <= stateFlushLevel)
            s1[c] = 0.0;
        if (std::abs (s2[c]) <= stateFlushLevel)
            s2[c] = 0.0;
    }
}

template <typename SampleType>
SampleType API5500<SampleType>::processSample (int channel, SampleType x) noexcept
{
    if (channel < 0 || channel >= (int) s1.size())
        return x;

    const double m = gainGlide.getCurrentValue();
    auto& z1 = s1[(size_t) channel];
    auto& z2 = s2[(size_t) channel];
    switch (mode.load (std::memory_order_relaxed))
    {
        case 0: processChannel<0, false> (&x, 1, z1, z2, m); break;
        case 1: processChannel<1, false> (&x, 1, z1, z2, m); break;
        case 2: processChannel<2, false> (&x, 1, z1, z2, m); break;
        case 3: processChannel<3, false> (&x, 1, z1, z2, m); break;
        case 4: processChannel<4, false> (&x, 1, z1, z2, m); break;
        default: processChannel<5, false> (&x, 1, z1, z2, m); break;
    }
    return x;
}

template class API5500<double>;
