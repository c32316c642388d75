#include "HissGenerator.h"

#include "Decibels.h"
#include "SampleRate.h"

#include "Rand15.h"

#include "BiquadRecurrence.h"
#include "Lanes.h"

namespace
{
    enum class Shape { highShelf,
                       lowShelf,
                       peak };

    struct ShapingFilter
    {
        Shape shape;
        double frequency, q, gainFactor;
    };

    // The tape-hiss spectrum: a bright top, a lift in the lows and broad bumps at 160 Hz and 5.8 kHz.
    // Gains are powers of ten in single precision; 0.2121 and 0.707 are single-precision Qs.
    const ShapingFilter shapingChain[HissGenerator::filtersPerChannel] = {
        { Shape::highShelf, 22000.0, 0.45, (double) std::pow (10.0f, 1.035f) },
        { Shape::lowShelf, 19.546, 0.400005, (double) std::pow (10.0f, 0.317f) },
        { Shape::peak, 160.53, (double) 0.2121f, (double) std::pow (10.0f, 1.0625f) },
        { Shape::peak, 5756.9, (double) 0.707f, (double) std::pow (10.0f, 0.1695f) },
        { Shape::highShelf, 2000.0, (double) 0.707f, (double) std::pow (10.0f, 0.15f) }, // the extra shelf
    };

    // Noise level before shaping (-66.6 dB) and the clamp that keeps its positive half only.
    const double sourceScale = (double) std::pow (10.0f, -3.33f);
    const double sourceCeiling = (double) std::pow (10.0f, -1.5f);

    // Frequencies at or above this fraction of the rate are made there, as in ModBiquad.
    constexpr double maxFrequencyRatio = 0.476;

    // Corner of the DC blocker after the shaping: low enough to leave the shaped lows alone.
    constexpr double dcBlockerHz = 3.0;
}

HissGenerator::HissGenerator (StkContext& context)
{
    for (auto& source : noise)
        source = std::make_unique<stk::Noise> (context);
}

HissGenerator::~HissGenerator() = default;

double HissGenerator::levelGain (double hissLevel) noexcept
{
    return decibels::gainOfDb (hissLevel * 65.0 / 100.0 - 50.0);
}

void HissGenerator::prepare (const juce::dsp::ProcessSpec& spec)
{
    const double rate = samplerate::usable (spec.sampleRate);
    const double cap = (double) (float) (maxFrequencyRatio * rate);

    for (int k = 0; k < filtersPerChannel; ++k)
    {
        const auto& s = shapingChain[k];
        const double f = s.frequency >= cap ? cap : s.frequency;
        using Maker = juce::dsp::IIR::ArrayCoefficients<double>;
        const auto c = s.shape == Shape::highShelf ? Maker::makeHighShelf (rate, f, s.q, s.gainFactor)
            : s.shape == Shape::lowShelf           ? Maker::makeLowShelf (rate, f, s.q, s.gainFactor)
                                                   : Maker::makePeakFilter (rate, f, s.q, s.gainFactor);
        // Normalised by a0 as juce::dsp::IIR::Coefficients stores them.
        const double a0Inverse = c[3] != 0.0 ? 1.0 / c[3] : 0.0;
        auto& stage = shapingStages[(size_t) k];
        stage = {};
        stage.b0 = c[0] * a0Inverse;
        stage.b1 = c[1] * a0Inverse;
        stage.b2 = c[2] * a0Inverse;
        stage.a1 = c[4] * a0Inverse;
        stage.a2 = c[5] * a0Inverse;
    }

    dcBlockerPole = std::exp (-2.0 * juce::MathConstants<double>::pi * dcBlockerHz / rate);
    dcBlockers = {};
}

void HissGenerator::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    const int channels = juce::jmin (2, buffer.getNumChannels());
    if (mode.load (std::memory_order_relaxed) != 0 || n <= 0 || channels <= 0)
        return;

    const double gain = levelGain (level.load (std::memory_order_relaxed));
    const double shapedGain = formulaGain.load (std::memory_order_relaxed);
    const int numFilters = extraHighShelf.load (std::memory_order_relaxed) ? filtersPerChannel : filtersPerChannel - 1;

    auto* const* data = buffer.getArrayOfWritePointers();
    // One claim of the shared generator per block: the channels take alternate draws, channel 0
    // first, sample by sample, exactly as one draw per sample and channel would.
    Rand15::Run draws (n * channels);

    if (channels == 2)
    {
        if (numFilters == filtersPerChannel)
            shapeStereo<filtersPerChannel> (data[0], data[1], n, draws, gain, shapedGain);
        else
            shapeStereo<filtersPerChannel - 1> (data[0], data[1], n, draws, gain, shapedGain);
    }
    else
    {
        if (numFilters == filtersPerChannel)
            shapeMono<filtersPerChannel> (data[0], n, draws, gain, shapedGain);
        else
            shapeMono<filtersPerChannel - 1> (data[0], n, draws, gain, shapedGain);
    }
}

namespace
{
    double sourceSample (Rand15::Run& draws) noexcept
    {
        const double r = stk::Noise::toSample (draws.next());
        // jlimit (0, sourceCeiling, v) as SSE2 max and min, operands in the order that gives
        // jlimit's results (-0 stays -0): the noise is below 0 at random, and the compiler makes
        // a branch of jlimit's lower bound, mispredicted half the time.
        const __m128d limited = _mm_min_sd (_mm_set_sd (sourceCeiling), _mm_max_sd (_mm_setzero_pd(), _mm_set_sd (r * sourceScale)));
        return _mm_cvtsd_f64 (limited);
    }
}

template <int NumFilters>
void HissGenerator::shapeStereo (double* left, double* right, int numSamples, Rand15::Run& draws, double gain, double shapedGain) noexcept
{
    // Both channels' chains share their coefficients, so they run as the two lanes of one vector
    // (left in lane 0), each lane doing the scalar operations in the same order.
    BiquadRecurrence<2, DoubleLanes> filters[NumFilters];
    for (int k = 0; k < NumFilters; ++k)
    {
        const auto& stage = shapingStages[(size_t) k];
        auto& f = filters[k];
        const double coefficients[] { stage.b0, stage.b1, stage.b2, stage.a1, stage.a2 };
        for (int n = 0; n < f.numCoefficients; ++n)
            f.c[n] = DoubleLanes::both (coefficients[n]);
        f.s[0] = DoubleLanes::load (stage.state1);
        f.s[1] = DoubleLanes::load (stage.state2);
    }

    for (int i = 0; i < numSamples; ++i)
    {
        const double l = sourceSample (draws);
        const double r = sourceSample (draws);
        auto x = DoubleLanes::of (l, r);
        for (auto& f : filters)
            x = f.step (x);

        alignas (16) double shaped[2];
        x.store (shaped);
        left[i] += gain * dcBlockers[0].process (shaped[0] * shapedGain, dcBlockerPole);
        right[i] += gain * dcBlockers[1].process (shaped[1] * shapedGain, dcBlockerPole);
    }

    for (int k = 0; k < NumFilters; ++k)
    {
        filters[k].s[0].store (shapingStages[(size_t) k].state1);
        filters[k].s[1].store (shapingStages[(size_t) k].state2);
    }
}

template <int NumFilters>
void HissGenerator::shapeMono (double* data, int numSamples, Rand15::Run& draws, double gain, double shapedGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        double x = sourceSample (draws);
        for (int k = 0; k < NumFilters; ++k)
        {
            auto& stage = shapingStages[(size_t) k];
            const double y = (stage.b0 * x) + stage.state1[0];
            stage.state1[0] = (stage.b1 * x) - (stage.a1 * y) + stage.state2[0];
            stage.state2[0] = (stage.b2 * x) - (stage.a2 * y);
            x = y;
        }
        data[i] += gain * dcBlockers[0].process (x * shapedGain, dcBlockerPole);
    }
}
