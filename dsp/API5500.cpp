#include "API5500.h"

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
    if (spec.sampleRate > 0.0)
        sampleRate = spec.sampleRate;
    s1.assign (spec.numChannels, 0.0);
    s2.assign (spec.numChannels, 0.0);
    // One glide step per frame below 200 kHz, two at 200 kHz and above.
    glideStepsPerFrame = juce::jmax (1, (int) (sampleRate * 1.0e-5));
    coefficientsPending.store (false);
    computeCoefficients();
}

template <typename SampleType>
void API5500<SampleType>::setCutoff (double hz) noexcept
{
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
SampleType API5500<SampleType>::filterSample (int channel, SampleType input, double m) noexcept
{
    const double x = (double) input;
    double& z1 = s1[(size_t) channel];
    double& z2 = s2[(size_t) channel];

    const double hp = (x - (g + R2) * z1 - z2) * h;
    const double bp = g * hp + z1;
    z1 = g * hp + bp;
    const double lp = g * bp + z2;
    z2 = g * bp + lp;

    if constexpr (Mode == 0)
        return (SampleType) (m * lp);
    else if constexpr (Mode == 1)
        return (SampleType) (m * hp);
    else if constexpr (Mode == 2)
        return (SampleType) (x + m * lp / qInUse);
    else if constexpr (Mode == 3)
        return (SampleType) (x + m * hp / qInUse);
    else if constexpr (Mode == 4)
        return (SampleType) (m * bp);
    else
        return (SampleType) (m >= 0.0 ? x + m * bp / qInUse : x + m * bp / (3.0 * qInUse));
}

template <typename SampleType>
template <int Mode>
void API5500<SampleType>::processChannels (juce::AudioBuffer<SampleType>& buffer, int numChannels) noexcept
{
    const int n = buffer.getNumSamples();
    auto* const* data = buffer.getArrayOfWritePointers();

    if (! gainGlide.isSmoothing())
    {
        // Settled gain: each channel runs on its own.
        const double m = gainGlide.getCurrentValue();
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < n; ++i)
                data[c][i] = filterSample<Mode> (c, data[c][i], m);
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        advanceGain();
        const double m = gainGlide.getCurrentValue();
        for (int c = 0; c < numChannels; ++c)
            data[c][i] = filterSample<Mode> (c, data[c][i], m);
    }
}

template <typename SampleType>
void API5500<SampleType>::process (juce::AudioBuffer<SampleType>& buffer) noexcept
{
    applyPendingSettings();

    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) s1.size());
    if (numChannels <= 0 || buffer.getNumSamples() <= 0)
        return;

    switch (mode.load (std::memory_order_relaxed))
    {
        case 0:  processChannels<0> (buffer, numChannels); break;
        case 1:  processChannels<1> (buffer, numChannels); break;
        case 2:  processChannels<2> (buffer, numChannels); break;
        case 3:  processChannels<3> (buffer, numChannels); break;
        case 4:  processChannels<4> (buffer, numChannels); break;
        default: processChannels<5> (buffer, numChannels); break;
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
    switch (mode.load (std::memory_order_relaxed))
    {
        case 0:  return filterSample<0> (channel, x, m);
        case 1:  return filterSample<1> (channel, x, m);
        case 2:  return filterSample<2> (channel, x, m);
        case 3:  return filterSample<3> (channel, x, m);
        case 4:  return filterSample<4> (channel, x, m);
        default: return filterSample<5> (channel, x, m);
    }
}

template class API5500<double>;
