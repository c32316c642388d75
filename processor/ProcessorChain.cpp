// The signal path of one block (audio thread): processChain and the stages written as processor
// methods. Nothing here allocates within the prepared block size.
#include "PluginProcessor.h"

#include "Decibels.h"

#include "ProcessWideFlags.h"

namespace
{
    float powerOfTen (float exponent) noexcept { return std::pow (10.0f, exponent); }

    void applyTrim (juce::AudioBuffer<double>& work, float gain) noexcept
    {
        if (gain != 1.0f)
            work.applyGain ((double) gain);
    }

    // Hiss colour by the Formula SW and IPS SW values: the power of ten of the noise gain.
    bool hissFormulaExponent (float formula, float speed, float& exponent) noexcept
    {
        if (formula == 0.0f && speed == 0.0f) { exponent = 0.0f;  return true; }
        if (formula == 0.0f && speed == 1.0f) { exponent = -0.5f; return true; }
        if (formula == 1.0f && speed == 0.0f) { exponent = 0.1f;  return true; }
        if (formula == 1.0f && speed == 1.0f) { exponent = -0.1f; return true; }
        return false;
    }

    constexpr float lofiMakeUpExponent = -0.15f;  // the lo-fi equaliser's level loss
    constexpr float goldenRatio = 1.618f;          // scales the side gain's follow of the limiter
}

//==============================================================================
void PluginProcessor::processChain (juce::AudioBuffer<double>& buffer)
{
    workBuffer.makeCopyOf (buffer, true);
    auto& work = workBuffer;

    const bool tapeBlock = tapeSwitchState[0].load (std::memory_order_relaxed) == 0;

    gainRamps[0]->process (work);
    updateVuLevel (work, 0, vuLevels[0]);
    updateVuLevel (work, 1, vuLevels[1]);

    if (shelfPositionValue.load() == 1.0f)
        processShelves (work);

    if (ioRawInEnabled.load() != 0.0f)
    {
        updatePeakLevel (work, 0, 0);
        updatePeakLevel (work, 1, 1);
    }

    if (tapeBlock && tapeFormulaValue.load() == 0.0f)
        formulaTrims[0]->process (work);

    // The bands are keyed by the block as it is before the lo-fi equaliser.
    const auto& sidechain = sidechainScratch.copyOf (work);

    if (tapeBlock)
        processTapeBlockFirstPart (work, sidechain);

    if (internalValue (69) > 2.0f)
        processFilterStage (work);

    if (internalValue (68) != 0.0f)
        processMidSideStage (work);

    if (tapeBlock)
        processTapeBlockSecondPart (work);

    // While the tape block is out, the limiter runs at 0 dB.
    if (tapeSwitchState[0].load (std::memory_order_relaxed) == 1 && internalValue (75) != 0.0f)
        setInternalParameter (75, 0.0f);

    if (internalValue (74) != 0.0f)
        processBWLimiter (work);

    if (tapeBlock)
        tapeHighShelf.process (work);

    if (shelfPositionValue.load() == 0.0f)
        processShelves (work);

    if (tapeBlock && internalValue (79) == 1.0f && mainBusIsStereo())
        processStereoStage (work);

    if (tapeBlock)
        processTapeBlockThirdPart (work);

    gainRamps[1]->process (work);

    // The output stage hands the processed block back; its wet proportion stays 1.
    outputMix->wetBuffer.makeCopyOf (work, true);
    outputMix->process (buffer);

    applyDimmingAndPolarity (buffer);
}

void PluginProcessor::applyDimmingAndPolarity (juce::AudioBuffer<double>& buffer) noexcept
{
    if (tapeSwitchState[0].load (std::memory_order_relaxed) == 0 && ! isNonRealtime())
        buffer.applyGain ((double) dimGain.load (std::memory_order_relaxed));

    if (polarityValue.load() != 0.0f)
        invertPolarity (buffer);
}

float PluginProcessor::inputTrimGain (int formula, int speed) noexcept
{
    if (formula == 1 && speed == 0)
        return powerOfTen (-0.015f);
    if (speed == 1 && (formula == 0 || formula == 1))
        return powerOfTen (-0.045f);
    return 1.0f;
}

float PluginProcessor::outputTrimGain (int formula, int speed) noexcept
{
    if (formula == 0 && speed == 1)
        return powerOfTen (0.0225f);
    if ((formula == 1 && (speed == 0 || speed == 1)) || (formula == 0 && speed == 0))
        return powerOfTen (-0.015f);
    return 1.0f;
}

void PluginProcessor::processShelves (juce::AudioBuffer<double>& work)
{
    if (lowShelfSwitchValue.load() != 0.0f)
        lowShelfFilter.process (work);
    if (highShelfSwitchValue.load() != 0.0f)
        highShelfFilter.process (work);
}

void PluginProcessor::processTapeBlockFirstPart (juce::AudioBuffer<double>& work,
                                                 const juce::AudioBuffer<double>& sidechain)
{
    const int formula = tapeSwitchState[1].load (std::memory_order_relaxed);
    const int speed = tapeSwitchState[2].load (std::memory_order_relaxed);

    if (lofiSwitchValue.load() != 0.0f)
    {
        for (auto& band : lofiBands)
            band.process (work);
        work.applyGain ((double) powerOfTen (lofiMakeUpExponent));
    }

    applyTrim (work, inputTrimGain (formula, speed));

    // In series on the block, all keyed by the same side chain.
    for (auto& band : bands)
        band.process (work, sidechain);

    levelMorph.applyLevelMorph (work, formula, speed);

    if (highBiasSwitchValue.load() != 0.0f)
        for (auto& shelf : biasHighShelves)
            shelf.process (work);

    if (internalValue (67) != 0.0f)
        tapeEngine.process (work);

    // Modulation SW acts through the units' own bypass.
    const float mode = modulationModeValue.load();
    if (mode == 1.0f)
        wowFlutterUnits[0].process (work);
    else if (mode == 0.0f)
        wowFlutterUnits[1].process (work);

    if (delaySwitchValue.load() != 0.0f)
        tapeEchoes[0]->process (work);
    tapeEchoes[1]->process (work);
}

void PluginProcessor::processTapeBlockSecondPart (juce::AudioBuffer<double>& work)
{
    if (lowBiasSwitchValue.load() != 0.0f)
        for (auto& shelf : biasLowShelves)
            shelf.process (work);

    processTapeBiasStage (work);
    dualDrive.process (work);
    postDrivePeak.process (work);

    setSideGainTarget();

    if (internalValue (79) == 0.0f && mainBusIsStereo())
        processStereoStage (work);
}

void PluginProcessor::processTapeBlockThirdPart (juce::AudioBuffer<double>& work)
{
    if (effectiveHiss.load() > 0.0f)
        processHiss (work);

    if (tapeFormulaValue.load() == 0.0f)
        formulaTrims[1]->process (work);

    applyTrim (work, outputTrimGain (tapeSwitchState[1].load (std::memory_order_relaxed),
                                     tapeSwitchState[2].load (std::memory_order_relaxed)));
}

void PluginProcessor::processHiss (juce::AudioBuffer<double>& work)
{
    const float formula = tapeFormulaValue.load();
    const float speed = tapeSpeedValue.load();

    float exponent = 0.0f;
    if (hissFormulaExponent (formula, speed, exponent))
    {
        const double gain = (double) powerOfTen (exponent);
        if (hiss.getFormulaGain() != gain)
            hiss.setFormulaGain (gain);
    }

    if (formula == 0.0f)
        hiss.setExtraHighShelf (false);
    else if (formula == 1.0f)
        hiss.setExtraHighShelf (true);

    const float level = effectiveHiss.load();
    const bool dimmed = hissDimEnabled.load() != 0.0f && ! hostIsPlaying.load (std::memory_order_relaxed);
    hiss.setLevel (dimmed ? 0.0 : (double) level);

    hiss.process (work);
}

void PluginProcessor::setSideGainTarget()
{
    float offsetDb = internalValue (78);
    if (internalValue (80) != 0.0f)
    {
        const auto reduction = (float) bwLimiterGainReduction.getCurrentValue();
        offsetDb = offsetDb + (offsetDb / goldenRatio) * juce::jlimit (0.0f, 2.0f, reduction) * 0.5f;
    }

    gainRamps[2]->setTargetGain (decibels::gainOfDbDivided (offsetDb));
}

bool PluginProcessor::mainBusIsStereo() const noexcept
{
    return getMainBusNumOutputChannels() > 1;
}

//==============================================================================
void PluginProcessor::processStereoStage (juce::AudioBuffer<double>& work)
{
    if (work.getNumChannels() < 2)
        return;

    stereoMidBuffer.makeCopyOf (work, true);
    stereoSideBuffer.makeCopyOf (work, true);
    toMid (stereoMidBuffer);
    toSide (stereoSideBuffer);
    gainRamps[2]->process (stereoSideBuffer);
    fromMidSide (stereoMidBuffer, stereoSideBuffer, work);
}

void PluginProcessor::processFilterStage (juce::AudioBuffer<double>& work)
{
    auto& copy = filterStageScratch.copyOf (work);

    if (currentNumChannels <= 1 || work.getNumChannels() < 2)
        return;

    // The stage cross-feeds a stereo pair; further channels (none on our buses) take no part.
    const int pairChannels = juce::jmin (2, copy.getNumChannels(), work.getNumChannels());
    const int numSamples = copy.getNumSamples();

    for (int i = 0; i < numSamples; ++i)
        for (int c = 0; c < pairChannels; ++c)
            filterStageShaper->tick (copy.getWritePointer (c) + i, c);

    const float mode = internalValue (69);
    if (mode == 1.0f || mode == 2.0f || mode == 3.0f || mode == 4.0f)
    {
        filterStageHighPass->process (copy);
    }
    else if (mode == 5.0f)
    {
        juce::dsp::AudioBlock<double> block (copy);
        filterStageSvf->process (juce::dsp::ProcessContextReplacing<double> (block));
    }

    const double levelDb = filterStageGainDb.load (std::memory_order_relaxed);
    copy.applyGain (decibels::gainOfDb (levelDb));

    // Each channel receives the other one's processed copy.
    for (int c = 0; c < pairChannels; ++c)
        work.addFrom (1 - c, 0, copy, c, 0, numSamples);
}

void PluginProcessor::processTapeBiasStage (juce::AudioBuffer<double>& work)
{
    biasPeak->process (work);
    tapeBiasEQs[0]->process (work);
    if (! biasPeak->isBypassed() && internalValue (73) != 0.0f)
        tapeBiasEQs[1]->process (work);
    biasHighPass->process (work);
}

void PluginProcessor::processBWLimiter (juce::AudioBuffer<double>& work)
{
    const int numChannels = work.getNumChannels();
    const int numSamples = work.getNumSamples();

    auto meanRms = [&work, numChannels, numSamples]
    {
        float sum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
            sum += (float) work.getRMSLevel (c, 0, numSamples);
        return numChannels > 0 ? sum / (float) numChannels : 0.0f;
    };

    auto toDb = [] (float rms)
    {
        return rms > 0.0f ? juce::jmax (20.0f * std::log10 (rms), -100.0f) : -100.0f;
    };

    const float inDb = toDb (meanRms());
    bwLimiter->process (work); // the compressor, then the limiter
    const float outDb = toDb (meanRms());

    bwLimiterGainReduction.skip (numSamples);

    const double reduction = (double) (inDb - outDb);
    if (reduction > bwLimiterGainReduction.getCurrentValue())
        bwLimiterGainReduction.setCurrentAndTargetValue (reduction);
    else
        bwLimiterGainReduction.setTargetValue (reduction);

    bwLimiterGainReductionDb.store (bwLimiterGainReduction.getCurrentValue(), std::memory_order_relaxed);
}

void PluginProcessor::invertPolarity (juce::AudioBuffer<double>& buffer) noexcept
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::negate (buffer.getWritePointer (c), buffer.getReadPointer (c),
                                             buffer.getNumSamples());
}
