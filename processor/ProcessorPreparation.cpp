// Preparation: every DSP member gets the sample rate, block size and channel count and its fixed
// settings, then every parameter is replayed so the objects follow the parameter values. Runs on
// the host's preparation thread, never while a block is processed.
#include "PluginProcessor.h"

#include "Decibels.h"

#include "ParameterIds.h"
#include "ProcessWideFlags.h"
#include "StateTree.h"
#include "TapeBlockTrims.h"

namespace
{
    constexpr float bypassDelaySeconds = 0.0011f;
    constexpr int vuTimerIntervalMs = 50;
    constexpr double gainRampMinimumSeconds = 0.005;

    using decibels::gainOfDb;
}

juce::dsp::ProcessSpec PluginProcessor::processSpec() const noexcept
{
    // The objects are always prepared for at least one channel and one sample; a processor
    // without an output bus then skips its stereo stages.
    return { currentSampleRate.load(), (juce::uint32) juce::jmax (1, currentBlockSize.load()),
             (juce::uint32) juce::jmax (1, currentNumChannels.load()) };
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const ScopedPreparation preparation;

    currentSampleRate = sampleRate;
    currentBlockSize = samplesPerBlock;
    currentNumChannels = getMainBusNumOutputChannels();
    const auto spec = processSpec();

    levelMorph.prepare (samplesPerBlock);
    meters.prepare (spec, currentNumChannels.load());
    startTimer (vuTimer, vuTimerIntervalMs);

    prepareStages (spec);

    readGlobalOptionsAtPreparation();
    prepareScratch (spec);
    dimming.prepare (sampleRate, samplesPerBlock);
    dimGain.store (1.0f);

    replayAllParameters();

    // No block runs during preparation, so the replayed settings go to the objects here: the
    // first block already runs with them.
    applyPendingSettings();
    // The replay has switched the tape switches at once: a transition asked for before it is over.
    dimming.stop();

    settleAfterReplay (spec);
    updateLatency();
}

void PluginProcessor::prepareStages (const juce::dsp::ProcessSpec& spec)
{
    outputMix->prepare (spec);
    for (auto& band : bands)
        band.prepare (spec);

    tapeEngine.reset();
    tapeEngine.prepare (spec);

    wowFlutterUnits[0].prepare (spec);
    wowFlutterUnits[1].wide = true;
    wowFlutterUnits[1].update();
    wowFlutterUnits[1].prepare (spec);

    bypassPath.prepare (spec, bypassDelaySeconds);
    tapeOutPath.prepare (spec, bypassDelaySeconds);

    dspContext.setSampleRate (spec.sampleRate);

    prepareTapeEchoes (spec);
    prepareGainRamps();
    filterStage->prepare (spec);
    midSideStage->prepare (spec);
    prepareTapeBiasStage (spec);
    limiter.prepare (spec, stageValue (StageSetting::limiterThreshold));

    dualDrive.prepare (spec);

    hiss.prepare (spec);
    hiss.setMode (0); // additive

    preparePostDrivePeak (spec);
    prepareEQs (spec);
    shelves.prepare (spec);
    lofi.prepare (spec);

    // Preparation starts at the 30 ips trims; the replay sets those of the actual speed.
    formulaTrims[0]->setGain (tapeblocktrims::padGain (true));
    formulaTrims[1]->setGain (tapeblocktrims::makeUpGain (true));
}

void PluginProcessor::settleAfterReplay (const juce::dsp::ProcessSpec& spec)
{
    // The trims start at their values: the replay has set the formula trims' targets by speed.
    for (auto& trim : formulaTrims)
        trim->setGain (trim->getTargetGain());
    pairTrims[0].setGain (tapeblocktrims::inputTrimGain (tapeSwitch (TapeSwitch::formula), tapeSwitch (TapeSwitch::speed)));
    pairTrims[1].setGain (tapeblocktrims::outputTrimGain (tapeSwitch (TapeSwitch::formula), tapeSwitch (TapeSwitch::speed)));

    // The dynamic bands take their settings from the level morph, whose first pass would come
    // only after the first block: they would run that block on their constructed settings and
    // then move away from them while the signal plays. With the tape block in, the morph sends
    // its settings here instead (with it out, the morph does not run).
    if (tapeSwitch (TapeSwitch::tape) == 0)
        levelMorph.sendSettingsForHistory (tapeSwitch (TapeSwitch::formula), tapeSwitch (TapeSwitch::speed));

    // Nothing has played yet: the lo-fi shelves start at their cut-offs without a glide.
    lofi.settle();

    switches.prepare (spec.sampleRate, currentBlockSize.load(), (int) spec.numChannels);

    // The echoes mix at their blends from the first block: the fixed echo's wet path is silent,
    // so a glide from the prepared fully-wet state would fade the whole output in.
    userEcho.getEcho().settleMix();
    fixedEcho->settleMix();

    // The echo under DLY SW starts as the switch stands.
    userEcho.start (values.delaySwitch.load() != 0.0f);
}

void PluginProcessor::prepareScratch (const juce::dsp::ProcessSpec& spec)
{
    const int channels = (int) spec.numChannels;
    const int samples = (int) spec.maximumBlockSize;

    workBuffer.setSize (channels, samples, false, true, false);
    floatPathBuffer.setSize (channels, samples, false, true, false);
    sidechainScratch.prepare (channels, samples);
    stereoWidth.prepare (spec);
}

void PluginProcessor::prepareTapeEchoes (const juce::dsp::ProcessSpec& spec)
{
    userEcho.prepare (spec);

    auto& fixed = *fixedEcho;
    fixed.prepare (spec);
    fixed.setDelayTimes (0.0f, 0.0f);
    fixed.setFeedback (0.0f);
    fixed.setLowPassCutoff (21000.0f);
    fixed.setHighPassCutoff (1.0f);
    fixed.setModulationRate (0.0f);
    fixed.setModulationDepth (0.0f);
    fixed.setEchoDrive (0.0f);
    fixed.setSaturatorDrive (0.0f);
    fixed.setInputGain (std::pow (10.0f, 0.15f));
    fixed.setOutputGain (1.0f);
    fixed.setSmootherSnapScale (30.0);
    fixed.setBlend (0.0f);
    // Nothing moves the fixed echo's blend after this glide to 0: once it has settled, the echo
    // hands every block back unchanged and can rest.
    fixed.setRestsWhenDry (true);
}

void PluginProcessor::prepareGainRamps()
{
    // A gain change never moves faster than over 5 ms, however short the host's blocks.
    const int minimumRamp = (int) std::ceil (gainRampMinimumSeconds * currentSampleRate.load());
    for (auto* ramp : { gainRamps[0].get(), gainRamps[1].get(), formulaTrims[0].get(), formulaTrims[1].get(),
                        &pairTrims[0], &pairTrims[1] })
        ramp->setMinimumRampSamples (minimumRamp);

    gainRamps[0]->setGain (gainOfDb (values.input.load()));
    gainRamps[1]->setGain (gainOfDb (values.output.load()));
    // The side gain starts where the stereo stage will hold it, so the first block after
    // preparation does not glide from the Output gain.
    stereoWidth.setSideGain (gainOfDb (stageValue (StageSetting::sideGain)));
}

void PluginProcessor::prepareTapeBiasStage (const juce::dsp::ProcessSpec& spec)
{
    tapeBias.prepare (spec);
    updateTapeBiasEQs (0.0f, -1.0f);
}

void PluginProcessor::preparePostDrivePeak (const juce::dsp::ProcessSpec& spec)
{
    postDrivePeak.prepare (spec);
    postDrivePeak.setFrequency (647.8f, 647.8f);
    const auto gain = (double) (float) std::pow (10.0, -0.0605);
    postDrivePeak.setGain (gain, gain);
    postDrivePeak.setQ (0.85, 0.85);
}

void PluginProcessor::prepareEQs (const juce::dsp::ProcessSpec& spec)
{
    struct Setting
    {
        ModBiquad& filter;
        double q;
        float frequency;
    };
    const Setting settings[] = {
        { tapeHighShelf, 0.6, 2637.02f },
        { biasLowShelves[0], 0.5, 150.0f },
        { biasLowShelves[1], 0.4, 80.0f },
        { biasHighShelves[0], 0.4, 8000.0f },
        { biasHighShelves[1], 0.4, 12000.0f }
    };

    // The gains stay as they are: they follow the parameters and the tape switches.
    for (const auto& s : settings)
    {
        s.filter.prepare (spec);
        s.filter.setQ (s.q, s.q);
        s.filter.setFrequency (s.frequency, s.frequency);
    }
}

void PluginProcessor::readGlobalOptionsAtPreparation()
{
    // Options are stored as state + 1: a missing one reads -1.
    const int fxDim = StateTree::readSwitch (getGlobalOption (ids::fxDim, ids::extraSection));
    values.fxDim.store (fxDim == -1 ? (float) fxDimDefault : (float) (fxDim - 1));

    float colourBlind = (float) StateTree::readNumber (getGlobalOption (ids::colourBlind, ids::extraSection), -1.0, 2.0, 0.0) - 1.0f;
    if (colourBlind < -1.0f)
        colourBlind = 0.0f;
    colourBlindEnabled.store (colourBlind);
}
