/*
 * Filters audio with a two-integrator state-variable section whose low-, band- and high-pass
 * outputs are mixed with a gliding gain according to the mode. Setters only store values and raise
 * flags; process() adopts them at the start of a block, then works through the buffer in chunks no
 * longer than the prepared block size. Each chunk runs with a constant gain or with a table of
 * per-frame gains, channels going in pairs where possible. prepare() must come first, since it
 * sizes the integrator states and the gain table.
 */
#include "API5500.h"

#include "SampleRate.h"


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
    // No recomputation or flag here, so the coefficients keep the construction Q until prepare()
    // or a later pending change computes them again.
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
    // Allocated here so that process() need not allocate. At least one entry, because the size is
    // also process()'s chunk length and a step of zero would never end its loop.
    frameGains.assign ((size_t) juce::jmax (1, (int) spec.maximumBlockSize), 0.0);
    // Cleared before computing, not after: a setter arriving in between raises the flag again and
    // the next block picks its value up. A pending gain is left alone, so a gain set before
    // prepare() still takes effect.
    coefficientsPending.store (false);
    computeCoefficients();
}

template <typename SampleType>
void API5500<SampleType>::setCutoff (double hz) noexcept
{
    if (! std::isfinite (hz))
        return;
    cutoff.store (hz, std::memory_order_relaxed);
    // The release store pairs with the acquire exchange in applyPendingSettings(): whoever sees
    // the flag also sees the value stored before it.
    coefficientsPending.store (true, std::memory_order_release);
}

template <typename SampleType>
void API5500<SampleType>::setQ (double newQ) noexcept
{
    // Zero, negative, infinite and NaN values leave the old Q in place; computeCoefficients()
    // divides by it.
    if (! (newQ > 0.0 && std::isfinite (newQ)))
        return;
    Q.store (newQ, std::memory_order_relaxed);
    coefficientsPending.store (true, std::memory_order_release);
}

// Needs no flag, as process() reads the mode once per block. Values outside 0 to 4 select the
// bell.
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

// At 48 kHz the cut-off is held to 0.476 * 48000 = 22848 Hz. For 800 Hz and Q 0.5: g = tan
// (0.05236) = 0.0524, R2 = 2, h = 1 / (0.1048 + 1 + 0.0027) = 0.903.
template <typename SampleType>
void API5500<SampleType>::computeCoefficients() noexcept
{
    const double fc = juce::jlimit (0.0, maxCutoffRatio * sampleRate, cutoff.load (std::memory_order_relaxed));
    g = std::tan (fc * juce::MathConstants<double>::pi / sampleRate);
    // The mix in output() divides by this copy, so it matches R2 even if setQ() runs during a
    // block.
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

// The mode is resolved at compile time, leaving no mode test in the sample loop. At very low
// frequencies lp equals x, so mode 2 there gives 1 + m / q: 2.26 for m = 0.63 and q = 0.5. In the
// bell, bp at the centre frequency is q times x, so m = 0.63 gives a gain of 1.63, while m =
// -0.63, with its divisor tripled, gives 1 - 0.21 = 0.79.
template <typename SampleType>
template <int Mode, typename Value>
Value API5500<SampleType>::output (Value x, Value lp, Value bp, Value hp, double m, double q) noexcept
{
    const auto gain = inEveryLane<Value> (m);
    if constexpr (Mode == 0)
        return gain * lp;
    else if constexpr (Mode == 1)
        return gain * hp;
    else if constexpr (Mode == 2)
        return x + gain * lp / inEveryLane<Value> (q);
    else if constexpr (Mode == 3)
        return x + gain * hp / inEveryLane<Value> (q);
    else if constexpr (Mode == 4)
        return gain * bp;
    else
        return x + gain * bp / inEveryLane<Value> (m >= 0.0 ? q : 3.0 * q);
}

template <typename SampleType>
template <int Mode, bool Gliding>
void API5500<SampleType>::processChannel (SampleType* data, int numSamples, double& z1, double& z2, double m) noexcept
{
    // Local copies spare the loop from rereading members after each write to data; the states go
    // back through z1 and z2 at the end, so the next block continues from them.
    const double gc = g, hc = h, r2 = R2, q = qInUse;
    double s1c = z1, s2c = z2;

    for (int i = 0; i < numSamples; ++i)
    {
        const double x = (double) data[i];
        // Solves the feedback loop for the current sample, using both old states; h removes the
        // need for a one-sample delay. From rest with x = 1, g = 0.0524 and h = 0.903: hp = 0.903,
        // bp = 0.0473, s1c = 0.0946, lp = 0.0025, s2c = 0.0050. Each state is overwritten just
        // after its last use, so the order of these lines matters.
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
template <int Mode, bool Gliding>
void API5500<SampleType>::processChannelPair (SampleType* first, SampleType* second, int numSamples, size_t channel, double m) noexcept
{
    // Two channels share the coefficients and each frame's gain, so they run as the two lanes of
    // one vector (the first channel in lane 0), each lane doing processChannel()'s operations in
    // the same order.
    const auto gc = DoubleLanes::both (g), hc = DoubleLanes::both (h), gr = DoubleLanes::both (g + R2);
    const double q = qInUse;
    auto s1c = DoubleLanes::of (s1[channel], s1[channel + 1]);
    auto s2c = DoubleLanes::of (s2[channel], s2[channel + 1]);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = DoubleLanes::of ((double) first[i], (double) second[i]);
        const auto hp = (x - gr * s1c - s2c) * hc;
        const auto bp = gc * hp + s1c;
        s1c = gc * hp + bp;
        const auto lp = gc * bp + s2c;
        s2c = gc * bp + lp;
        const auto y = output<Mode> (x, lp, bp, hp, Gliding ? frameGains[(size_t) i] : m, q);
        first[i] = (SampleType) y.lane0();
        second[i] = (SampleType) y.lane1();
    }

    // Aligned to 16 bytes, the width of two doubles, for the vector stores.
    alignas (16) double z1[2], z2[2];
    s1c.store (z1);
    s2c.store (z2);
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
    // Three channels run as the pair 0 and 1, then channel 2 alone; mono skips the pair loop.
    for (; c + 1 < numChannels; c += 2)
        processChannelPair<Mode, Gliding> (data[c] + start, data[c + 1] + start, numSamples, (size_t) c, m);
    for (; c < numChannels; ++c)
        processChannel<Mode, Gliding> (data[c] + start, numSamples, s1[(size_t) c], s2[(size_t) c], m);
}

template <typename SampleType>
template <int Mode>
void API5500<SampleType>::processRange (SampleType* const* data, int numChannels, int start, int numSamples) noexcept
{
    // Decided once per chunk: a glide that ends midway finishes the chunk on the table, whose
    // remaining entries hold the settled gain.
    if (! gainGlide.isSmoothing())
    {
        processChannels<Mode, false> (data, numChannels, start, numSamples, gainGlide.getCurrentValue());
        return;
    }

    // One glide step per frame: every channel of a frame sees the same gain.
    for (int i = 0; i < numSamples; ++i)
    {
        // The whole table is filled before any audio runs, because channels are processed one pass
        // after another; stepping the glide inside those passes would give later channels later
        // gains.
        advanceGain();
        frameGains[(size_t) i] = gainGlide.getCurrentValue();
    }
    // The gain argument is ignored when gliding, hence the 0.0.
    processChannels<Mode, true> (data, numChannels, start, numSamples, 0.0);
}

template <typename SampleType>
void API5500<SampleType>::process (juce::AudioBuffer<SampleType>& buffer) noexcept
{
    // Ahead of the early return, so even an empty buffer adopts new settings.
    applyPendingSettings();

    // Channels beyond those prepared have no state and pass through unchanged.
    const int numChannels = juce::jmin (buffer.getNumChannels(), (int) s1.size());
    if (numChannels <= 0 || buffer.getNumSamples() <= 0)
        return;

    auto* const* data = buffer.getArrayOfWritePointers();
    const int chunk = (int) frameGains.size();
    const int currentMode = mode.load (std::memory_order_relaxed);
    // A buffer of 1200 frames after preparation for 512 runs as 512, 512 and 176, keeping every
    // index within frameGains.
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

    // Keeps a decaying tail from sinking into subnormal numbers, which are slow on many
    // processors. Covers all prepared channels, also those absent from this buffer.
    for (size_t c = 0; c < s1.size(); ++c)
    {
        if (std::abs (s1[c]) <= stateFlushLevel)
            s1[c] = 0.0;
        if (std::abs (s2[c]) <= stateFlushLevel)
            s2[c] = 0.0;
    }
}

// Runs one sample on the same states as process(), with the coefficients and gain currently in
// use. It neither adopts pending settings nor advances the glide nor flushes states; those remain
// process()'s work. An unprepared channel returns its input.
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

// The member templates are defined in this source file, so other sources can link only against the
// instantiation made here: double.
template class API5500<double>;
