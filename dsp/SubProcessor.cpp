#include "SubProcessor.h"

#include "Decibels.h"

#include <cstring>

namespace
{
    // Initial settings by index: band on, 20 Hz, Q 1, 0 dB static gain, ..., side chain 20 kHz low-pass.
    constexpr float initialSettings[SubProcessor::numParameters] = { 1, 20, 1, 0, 0, 0, 0, 0, 0, 0, 20000, 0, 0 };
    // Butterworth Q of the side-chain filters.
    constexpr double sideChainQ = 0.707;
    // The level display: a short hold, then a slow fall back to 0 dB.
    constexpr float levelReleaseMs = 600.0f;
    constexpr float levelHoldMs = 10.0f;
}

SubProcessor::SubProcessor()
{
    for (int i = 0; i < numParameters; ++i)
        settings[i].store (initialSettings[i], std::memory_order_relaxed);
}

double SubProcessor::dbToGain (double db) noexcept
{
    return decibels::gainOfDb (db);
}

void SubProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    bandFilter.prepare (spec);
    sideChainLowPass.prepare (spec);
    sideChainHighPass.prepare (spec);
    sideChainLowPass.setQ (sideChainQ, sideChainQ);
    sideChainHighPass.setQ (sideChainQ, sideChainQ);

    levelHolder.setReleaseTime (levelReleaseMs);
    levelHolder.setHoldTime (levelHoldMs);
    levelHolder.prepare (spec);

    for (auto& detector : detectors)
    {
        detector.follower.prepare (spec);
        detector.update();
        detector.follower.reset();
    }

    sideChainScratch.setSize (juce::jmax (2, (int) spec.numChannels), (int) spec.maximumBlockSize);
    envelopesStartPending = true;
}

float SubProcessor::getParameter (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters) ? settings[index].load (std::memory_order_relaxed) : 0.0f;
}

void SubProcessor::setParameter (int index, float value) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    // The same value again (the level morph resends every setting while its zone holds) finds
    // the filters and detectors already set from it: only setParameter writes their settings.
    // The static gain is still handed to the bell, whose gain process() moves and the level
    // display reads, but without working it out again.
    const std::uint32_t bit = std::uint32_t (1) << index;
    const bool appliedBefore = (appliedSettings.load (std::memory_order_relaxed) & bit) != 0;
    const float previous = settings[index].load (std::memory_order_relaxed);
    const bool unchanged = appliedBefore && std::memcmp (&previous, &value, sizeof (float)) == 0;

    if (unchanged && index != staticGain)
        return;

    settings[index].store (value, std::memory_order_relaxed);
    if (! appliedBefore)
        appliedSettings.fetch_or (bit, std::memory_order_relaxed);

    const auto forBothDetectors = [this] (auto&& change) {
        for (auto& detector : detectors)
        {
            change (detector);
            detector.update();
        }
    };

    switch (index)
    {
        case bandOn: bandFilter.setBypassed (value == 0.0f); break;
        case frequency: bandFilter.setFrequency (value, value); break;
        case q: bandFilter.setQ (value, value); break;
        case staticGain:
        {
            if (! unchanged)
                staticGainFactor.store ((double) (float) dbToGain (value), std::memory_order_relaxed);
            const double g = staticGainFactor.load (std::memory_order_relaxed);
            bandFilter.setGain (g, g);
            break;
        }
        case direction: forBothDetectors ([] (BandDetector& d) { d.mode = 0; }); break;
        case threshold: forBothDetectors ([value] (BandDetector& d) { d.thresholdDb = value; }); break;
        case attack: forBothDetectors ([value] (BandDetector& d) { d.attackMs = value; }); break;
        case release: forBothDetectors ([value] (BandDetector& d) { d.releaseMs = value; }); break;
        case ratio: forBothDetectors ([value] (BandDetector& d) { d.ratio = value; }); break;
        case knee: forBothDetectors ([value] (BandDetector& d) { d.kneeDb = value; }); break;
        case sideChainLowPassFrequency: sideChainLowPass.setFrequency (value, value); break;
        case sideChainHighPassFrequency: sideChainHighPass.setFrequency (value, value); break;
        case solo:
        default: break;
    }
}

float SubProcessor::displayDbOf (float gain) noexcept
{
    return decibels::dbOfGain (gain);
}

bool SubProcessor::isSilent (const double* samples, int numSamples) noexcept
{
    // Both zeros count as silence; the first other sample decides.
    for (int i = 0; i < numSamples; ++i)
        if (samples[i] != 0.0)
            return false;
    return true;
}

void SubProcessor::updateLevelDisplay (const juce::AudioBuffer<double>& band, int numSamples) noexcept
{
    // The gains the bell ran with in the previous block, in dB.
    const float leftDb = shownDb[0].of (bandFilter.getGain (0));

    if (spec.numChannels == 1)
    {
        levelHolder.update (leftDb, numSamples);
    }
    else if (spec.numChannels == 2)
    {
        const bool rightSilent = band.getNumChannels() > 1 && isSilent (band.getReadPointer (1), band.getNumSamples());
        levelHolder.update (rightSilent ? (leftDb + shownDb[1].of (bandFilter.getGain (1))) / 2.0f : leftDb, numSamples);
    }
}

int SubProcessor::filterSideChain (const juce::AudioBuffer<double>& sideChain) noexcept
{
    const int n = sideChain.getNumSamples();
    const int scChannels = sideChain.getNumChannels();

    // 1. Band-limit a copy of the side chain (the scratch grows only for an unprepared block size).
    sideChainScratch.setSize (juce::jmax (1, scChannels), n, false, false, true);
    double* const* const filtered = sideChainScratch.getArrayOfWritePointers();

    // A stereo side chain with both filters at rest goes through them in one pass, copy included.
    // A cleared side chain is copied as the buffer copies it (as silence).
    const bool filteredInOnePass = scChannels == 2 && ! sideChain.hasBeenCleared()
        && ModBiquad::processSeries (sideChainLowPass, sideChainHighPass, sideChain.getArrayOfReadPointers(),
                                     filtered, n);
    if (! filteredInOnePass)
    {
        // The filters see as many channels as the side chain has (the scratch holds at least one).
        juce::AudioBuffer<double> filteredBuffer (filtered, scChannels, n);
        for (int c = 0; c < scChannels; ++c)
            filteredBuffer.copyFrom (c, 0, sideChain, c, 0, n);
        sideChainLowPass.process (filteredBuffer);
        sideChainHighPass.process (filteredBuffer);
    }

    if (envelopesStartPending && n > 0)
    {
        for (int c = 0; c < juce::jmin (2, scChannels); ++c)
            detectors[c].startEnvelopeFrom (filtered[c], n);
        envelopesStartPending = false;
    }

    return detectedChannels (scChannels);
}

void SubProcessor::applyDetection (juce::AudioBuffer<double>& band, const double (&sum)[2], int n, int scChannels) noexcept
{
    // 3. The detectors' gain in dB folded into the running means.
    for (int c = 0; c < 2; ++c)
        meanGainDb[c] = (sum[c] + meanGainDb[c]) / (n + 1);

    // 4. Show the gains the bell used in the previous block.
    updateLevelDisplay (band, n);

    // 5, 6. The static gain moved by the means, then the bell.
    const double staticDb = settings[staticGain].load (std::memory_order_relaxed);
    const double sign = settings[direction].load (std::memory_order_relaxed) == 1.0f ? 1.0 : -1.0;
    const auto gainLeft = (float) bellGain[0].of (staticDb + sign * meanGainDb[0]);
    const auto gainRight = (float) bellGain[1].of (staticDb + sign * meanGainDb[1]);
    bandFilter.setGain (gainLeft, gainRight > 0.0f ? gainRight : gainLeft);
    bandFilter.process (band);

    // 7. Solo: the listener hears what the detectors hear.
    const double* const* filtered = sideChainScratch.getArrayOfReadPointers();
    if (settings[solo].load (std::memory_order_relaxed) != 0.0f)
        for (int c = 0; c < juce::jmin (band.getNumChannels(), scChannels); ++c)
            band.copyFrom (c, 0, filtered[c], juce::jmin (n, band.getNumSamples()));
}

void SubProcessor::process (juce::AudioBuffer<double>& band, const juce::AudioBuffer<double>& sideChain) noexcept
{
    processSeries (this, 1, band, sideChain);
}

void SubProcessor::processSeries (SubProcessor* bands, int numBands, juce::AudioBuffer<double>& band,
                                  const juce::AudioBuffer<double>& sideChain) noexcept
{
    const int n = sideChain.getNumSamples();
    const int scChannels = sideChain.getNumChannels();

    // 2. The gain in dB of every band's detectors, summed over the block: the detectors of all
    // bands side by side (the side chain is the same for all, so no band waits for another).
    constexpr int maxBands = 8;
    BandDetector* detectors[2 * maxBands];
    const double* inputs[2 * maxBands];
    double sums[2 * maxBands] {};

    for (int first = 0; first < numBands; first += maxBands)
    {
        const int count = juce::jmin (maxBands, numBands - first);
        int numDetectors = 0;
        for (int b = 0; b < count; ++b)
        {
            auto& sub = bands[first + b];
            const int channels = sub.filterSideChain (sideChain);
            for (int c = 0; c < channels; ++c)
            {
                detectors[numDetectors] = &sub.detectors[c];
                inputs[numDetectors] = sub.sideChainScratch.getReadPointer (c);
                ++numDetectors;
            }
        }

        BandDetector::sumGainDbOfGroup (detectors, inputs, sums, numDetectors, n);

        int k = 0;
        for (int b = 0; b < count; ++b)
        {
            const int channels = detectedChannels (scChannels);
            double sum[2] { 0.0, 0.0 };
            for (int c = 0; c < channels; ++c)
                sum[c] = sums[k++];
            bands[first + b].applyDetection (band, sum, n, scChannels);
        }
    }
}
