#include "HissGenerator.h"

#include "Decibels.h"
#include "SampleRate.h"

#include "Rand15.h"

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
    for (auto& filter : shapingFilters)
        filter = std::make_unique<Filter>();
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

    for (int c = 0; c < 2; ++c)
    {
        for (int k = 0; k < filtersPerChannel; ++k)
        {
            const auto& s = shapingChain[k];
            const double f = s.frequency >= cap ? cap : s.frequency;
            using Maker = juce::dsp::IIR::ArrayCoefficients<double>;
            const auto coefficients = s.shape == Shape::highShelf ? Maker::makeHighShelf (rate, f, s.q, s.gainFactor)
                : s.shape == Shape::lowShelf                      ? Maker::makeLowShelf (rate, f, s.q, s.gainFactor)
                                                                  : Maker::makePeakFilter (rate, f, s.q, s.gainFactor);
            auto& filter = *shapingFilters[(size_t) (c * filtersPerChannel + k)];
            *filter.coefficients = coefficients;
            // Reset after the new (second-order) coefficients are in, so the state is sized here
            // and not on the first processed sample.
            filter.reset();
        }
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

    Filter* chains[2][filtersPerChannel];
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < filtersPerChannel; ++k)
            chains[c][k] = shapingFilters[(size_t) (c * filtersPerChannel + k)].get();

    auto* const* data = buffer.getArrayOfWritePointers();
    // One claim of the shared generator per block: the channels take alternate draws, channel 0
    // first, sample by sample, exactly as one draw per sample and channel would.
    Rand15::Run draws (n * channels);

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < channels; ++c)
        {
            const double r = stk::Noise::toSample (draws.next());
            double x = juce::jlimit (0.0, sourceCeiling, r * sourceScale);
            for (int k = 0; k < numFilters; ++k)
                x = chains[c][k]->processSample (x);
            x = dcBlockers[(size_t) c].process (x * shapedGain, dcBlockerPole);
            data[c][i] += gain * x;
        }
    }
}
