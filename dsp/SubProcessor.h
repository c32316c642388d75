#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "BandDetector.h"
#include "LastResult.h"
#include "ModBiquad.h"
#include "PeakHolder.h"

/**
    One band of the dynamic equaliser: a bell filter whose gain follows the level of a side chain.

    The side chain is band-limited by a low-pass and a high-pass; two gain computers (left and
    right) measure it sample by sample, and the running mean of their gain in dB is added to
    (direction 1: a dynamic cut as the side chain rises above the threshold) or subtracted from (any
    other direction: a dynamic boost) the band's static gain before the bell runs. With solo on the
    band's output is the band-limited side chain, so the user hears what the detector hears.

    Settings arrive through setParameter (index, value):
        0 band on (0 bypasses the bell)     5 threshold, dB       10 side-chain low-pass, Hz
        1 frequency, Hz (<= 0: 5 Hz)         6 attack, ms          11 side-chain high-pass, Hz
        2 Q                                  7 release, ms         12 solo (non-zero: on)
        3 static gain, dB (<= -100: 0)       8 ratio
        4 direction (1: cut, else boost)     9 knee, dB

    Threads: prepare() runs while nothing is processed. setParameter() may be called from any
    thread (the level morph calls it on the audio thread between blocks): the settings, the filters'
    settings and the detectors' settings are atomics, picked up by the next process(). process() runs
    on the audio thread; getLevelValue() and resetLevel() may be called from the editor's thread at
    any time. Nothing allocates after prepare() unless a block is larger than the prepared maximum
    (then the side-chain scratch grows once).
*/
class SubProcessor
{
public:
    SubProcessor();

    /** Prepares the three filters (side-chain Q 0.707), the level display (hold 10 ms, release
        600 ms) and both detectors, and sizes the side-chain scratch. The running means stay; the
        detectors' envelopes start on the next block's side-chain level. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Stores a setting (indexes 0 ... 12) and applies it; other indexes do nothing. */
    void setParameter (int index, float value) noexcept;
    /** The last value given to an index (0 for an unknown index). */
    float getParameter (int index) const noexcept;

    /** Processes the band in place, keyed by the side chain (left unchanged: the band-limited copy
        lives in a scratch buffer). The side chain's sample count should equal the band's. */
    void process (juce::AudioBuffer<double>& band, const juce::AudioBuffer<double>& sideChain) noexcept;

    /** process() of several bands keyed by one side chain, in order, with every band's detectors
        run side by side (their envelopes overlap in the processor): the same result, bit for
        bit, as process() band after band. */
    static void processSeries (SubProcessor* bands, int numBands, juce::AudioBuffer<double>& band,
                               const juce::AudioBuffer<double>& sideChain) noexcept;

    /** The band's effective gain in dB for display (peak-held). Any thread. */
    double getLevelValue() const noexcept { return levelHolder.getValue(); }
    /** Drops the display to 0 dB with no glide pending. Any thread. */
    void resetLevel() noexcept { levelHolder.reset(); }

    /** The number of setting indexes. */
    static constexpr int numParameters = 13;

    enum Index {
        bandOn = 0,
        frequency,
        q,
        staticGain,
        direction,
        threshold,
        attack,
        release,
        ratio,
        knee,
        sideChainLowPassFrequency,
        sideChainHighPassFrequency,
        solo
    };

private:
    static double dbToGain (double db) noexcept;
    static float displayDbOf (float gain) noexcept;
    static bool isSilent (const double* samples, int numSamples) noexcept;
    void updateLevelDisplay (const juce::AudioBuffer<double>& band, int numSamples) noexcept;

    std::atomic<float> settings[numParameters];
    // Bit i: setting i has been applied at least once (the objects start on their own defaults,
    // not on the initial settings). The linear static gain of settings[staticGain] once applied.
    std::atomic<std::uint32_t> appliedSettings { 0 };
    std::atomic<double> staticGainFactor { 1.0 };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    ModBiquad bandFilter { ModBiquad::peak };
    ModBiquad sideChainLowPass { ModBiquad::lowPass };
    ModBiquad sideChainHighPass { ModBiquad::highPass };
    PeakHolder levelHolder;
    /** The side-chain channels the detectors take: a stereo one both, any other the first. */
    static int detectedChannels (int scChannels) noexcept { return scChannels == 2 ? 2 : juce::jmin (1, scChannels); }
    /** The side chain band-limited into the scratch (and the envelopes started if pending);
        detectedChannels() of it. */
    int filterSideChain (const juce::AudioBuffer<double>& sideChain) noexcept;
    /** The rest of process() once the detectors have summed their gains over the block. */
    void applyDetection (juce::AudioBuffer<double>& band, const double (&sum)[2], int numSamples, int scChannels) noexcept;

    BandDetector detectors[2];
    double meanGainDb[2] { 0.0, 0.0 };
    // The bell's gains and the display's levels mostly repeat from block to block.
    LastResult<double, dbToGain> bellGain[2];
    LastResult<float, displayDbOf> shownDb[2];
    // Until the first block after preparation: the detectors' envelopes start on that block's
    // level, so a signal from the first sample is not let through while they rise from zero.
    bool envelopesStartPending = true;

    juce::AudioBuffer<double> sideChainScratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubProcessor)
};
