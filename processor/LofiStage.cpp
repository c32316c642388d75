/*
 * Runs a block through three filter bands in series, in place, and then lowers it by 3 dB.
 * setRange() only stores two target cut-offs; process() compares them with what the shelves report
 * and steps the shelves while they differ. prepare() has to come first: it sets the sample rate
 * that times the glide and puts the targets back to 95 and 5000 Hz, so a range set earlier is
 * lost.
 */
#include "LofiStage.h"

namespace
{
    constexpr float makeUpExponent = -0.15f; // the equaliser's level loss, dB / 20

    // A new Lo-fi Range: the shelves' cut-offs glide there with this time constant, in pieces.
    constexpr double glideSeconds = 0.01;
    constexpr int glidePieceSamples = 8;
}

void LofiStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    struct Setting
    {
        int mode;
        double cutoff;
        double gain;
    };
    const Setting settings[] = { { 2, 95.0, -0.5 }, { 3, 5000.0, -0.5 }, { 5, 800.0, 0.63 } };

    sampleRate = spec.sampleRate;
    for (int k = 0; k < 3; ++k)
        bands[k].setMode (settings[k].mode);
    for (int k = 0; k < 3; ++k)
    {
        bands[k].prepare (spec);
        bands[k].setCutoff (settings[k].cutoff);
    }
    for (int k = 0; k < 3; ++k)
        bands[k].setGain (settings[k].gain);

    bands[2].setQ (0.5);
    targets = { settings[0].cutoff, settings[1].cutoff };
}

// Range 5 gives 96 + 452 = 548 Hz and 5000 Hz; range -5 gives 95 Hz and 500 + 2250 = 2750 Hz.
void LofiStage::setRange (float e) noexcept
{
    targets[0] = (double) (e >= 0.0f ? 96.0f + e * 904.0f / 10.0f : 95.0f);
    targets[1] = (double) (e > 0.0f ? 5000.0f : 500.0f + (e + 10.0f) * 4500.0f / 10.0f);
}

void LofiStage::settle() noexcept
{
    for (size_t k = 0; k < targets.size(); ++k)
        bands[k].setCutoff (targets[k]);
}

void LofiStage::process (juce::AudioBuffer<double>& work)
{
    const bool gliding = bands[0].getCutoff() != targets[0] || bands[1].getCutoff() != targets[1];
    if (! gliding)
    {
        for (auto& band : bands)
            band.process (work);
    }
    else
    {
        // The shelves move towards their new cut-offs in small pieces, along the octaves.
        const int n = work.getNumSamples();
        for (int start = 0; start < n; start += glidePieceSamples)
        {
            const int length = juce::jmin (glidePieceSamples, n - start);
            // Taken from the piece's real length, so a short last piece keeps the glide's speed; 8
            // samples at 44100 Hz cover about 1.8 % of the remaining octaves.
            const double share = 1.0 - std::exp (-(double) length / (glideSeconds * sampleRate));
            for (size_t k = 0; k < targets.size(); ++k)
            {
                const double now = bands[k].getCutoff();
                const double target = targets[k];
                const double octaves = std::log2 (target / now);
                // Within 0.001 octave the target itself is set, because the exact comparison above
                // would otherwise keep the glide running.
                bands[k].setCutoff (std::abs (octaves) < 1.0e-3 ? target : now * std::exp2 (share * octaves));
            }
            juce::AudioBuffer<double> piece (work.getArrayOfWritePointers(), work.getNumChannels(), start, length);
            for (auto& band : bands)
                band.process (piece);
        }
    }
    work.applyGain ((double) std::pow (10.0f, makeUpExponent));
}
