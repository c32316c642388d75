// The signal path of one block (audio thread): processChain and the stages written as processor
// methods. Nothing here allocates within the prepared block size.
#include "PluginProcessor.h"

#include "Decibels.h"
#include "DimmingPolarityStage.h"

#include "ProcessWideFlags.h"
#include "TapeBlockTrims.h"

namespace
{
    // Takes the exponent itself, not decibels: -1 gives 0.1 and 0.5 gives about 3.162.
    float powerOfTen (float exponent) noexcept { return std::pow (10.0f, exponent); }

}

//==============================================================================
void PluginProcessor::processChain (juce::AudioBuffer<double>& buffer)
{
    // The stages work on a copy, so buffer keeps the untouched input until the output mix near the
    // end.
    workBuffer.makeCopyOf (buffer, true);
    auto& work = workBuffer;

    gainRamps[0]->process (work);
    // On a mono bus channel 1 fails the bus check, so VU meter 1 is fed the floor; updatePeak
    // reads channel 0 for both slots instead.
    meters.updateVu (work, 0, 0, getMainBusNumOutputChannels());
    meters.updateVu (work, 1, 1, getMainBusNumOutputChannels());

    shelves.process (work, switches, ChainSwitches::earlyShelves);

    // These peaks include the input gain and the early shelves. With the flag at 0, this method
    // leaves slots 0 and 1 alone.
    if (ioRawInEnabled.load() != 0.0f)
    {
        meters.updatePeak (work, 0, 0);
        meters.updatePeak (work, 1, 1);
    }

    // The formula trim is nested in the tape switch, so it depends on both. Its partner,
    // formulaTrims[1], runs in processHissAndTrims.
    switches.run (ChainSwitches::tape, work, [this] (juce::AudioBuffer<double>& b) {
        switches.run (ChainSwitches::formulaTrim, b, [this] (juce::AudioBuffer<double>& c) { formulaTrims[0]->process (c); });
    });

    // The bands are keyed by the block as it is before the lo-fi equaliser.
    const auto& sidechain = sidechainScratch.copyOf (work);

    tapeOutPath.process (work, switches[ChainSwitches::tape], reportsModulationLatency(),
                         [&] (juce::AudioBuffer<double>& b) { processBandsEngineAndEchoes (b, sidechain); });

    if (InternalParameterMap::filterStageRuns (stageValue (StageSetting::filterStageMode)))
        filterStage->process (work, stageValue (StageSetting::filterStageMode));

    if (stageValue (StageSetting::midSideSwitch) != 0.0f)
        midSideStage->process (work);

    // Must come before the limiter: the width stage's side gain is set in here from the limiter's
    // reading before it processes this block.
    switches.run (ChainSwitches::tape, work, [this] (juce::AudioBuffer<double>& b) { processBiasDriveAndSideGain (b); });

    // While the tape block is out, the limiter runs at 0 dB.
    if (tapeSwitch (TapeSwitch::tape) == 1 && stageValue (StageSetting::limiterThreshold) != 0.0f)
        setStageSetting (StageSetting::limiterThreshold, 0.0f);

    if (stageValue (StageSetting::limiterSwitch) != 0.0f)
        limiter.process (work);

    switches.run (ChainSwitches::tape, work, [this] (juce::AudioBuffer<double>& b) { tapeHighShelf.process (b); });

    shelves.process (work, switches, ChainSwitches::lateShelves);

    // Position 1 widens here, after the limiter and late shelves; position 0 widens in
    // processBiasDriveAndSideGain, before them. The two tests exclude each other, so a steady
    // setting widens once per block.
    if (stageValue (StageSetting::widthStagePosition) == 1.0f && mainBusIsStereo())
        switches.run (ChainSwitches::tape, work, [this] (juce::AudioBuffer<double>& b) { stereoWidth.process (b); });

    switches.run (ChainSwitches::tape, work, [this] (juce::AudioBuffer<double>& b) { processHissAndTrims (b); });

    gainRamps[1]->process (work);

    // The output stage hands the processed block back; its wet proportion stays 1.
    outputMix->wetBuffer.makeCopyOf (work, true);
    // Reads the wet copy made just above and writes the result into buffer, so the copy has to
    // come first.
    outputMix->process (buffer);

    // Runs on buffer after the mix, so dimming and polarity apply to the final output. The last
    // argument is false during offline rendering.
    DimmingPolarityStage::process (buffer, dimming, switches[ChainSwitches::tape], switches[ChainSwitches::polarity], ! isNonRealtime());
}

// Once the switch has settled, a single unit runs. During a change of mode both process the same
// input and the switch blends their outputs.
void PluginProcessor::processWowAndFlutter (juce::AudioBuffer<double>& work)
{
    // Mod. Mode picks the slow unit (on) or the fast one (off); Modulation SW acts through the
    // units' own bypass.
    if (switches[ChainSwitches::fastWow].isOff())
    {
        wowFlutterUnits[0].process (work);
        return;
    }
    if (switches[ChainSwitches::fastWow].isOn())
    {
        wowFlutterUnits[1].process (work);
        return;
    }
    auto& fast = switches.scratchFor (ChainSwitches::fastWow);
    // Copy before either unit runs: the slow unit overwrites work, and the fast one needs the same
    // unprocessed input.
    fast.makeCopyOf (work, true);
    wowFlutterUnits[1].process (fast);
    wowFlutterUnits[0].process (work);
    switches[ChainSwitches::fastWow].mix (work, fast);
}

// Turns the parameter values into this block's switch targets. It must run before the stages that
// use the switches, so that they all see the same targets.
void PluginProcessor::beginSwitchFades (int numSamples) noexcept
{
    ChainSwitches::Targets targets {};
    targets[ChainSwitches::bypass] = values.bypass.load() != 0.0f;
    targets[ChainSwitches::polarity] = values.polarity.load() != 0.0f;
    // The shelf position drives two opposite switches. Going from 1 to 0 clears earlyShelves and
    // sets lateShelves, which moves the shelves from before the tape block to after it. A value
    // other than 0 or 1 selects neither.
    targets[ChainSwitches::earlyShelves] = values.shelfPosition.load() == 1.0f;
    targets[ChainSwitches::lateShelves] = values.shelfPosition.load() == 0.0f;
    targets[ChainSwitches::lowShelf] = values.lowShelfSwitch.load() != 0.0f;
    targets[ChainSwitches::highShelf] = values.highShelfSwitch.load() != 0.0f;
    targets[ChainSwitches::lofi] = values.lofiSwitch.load() != 0.0f;
    targets[ChainSwitches::biasHigh] = values.highBiasSwitch.load() != 0.0f;
    targets[ChainSwitches::biasLow] = values.lowBiasSwitch.load() != 0.0f;
    // Inverted: mode 0 selects the fast unit, any other value the slow one.
    targets[ChainSwitches::fastWow] = values.modulationMode.load() == 0.0f;
    targets[ChainSwitches::formulaTrim] = values.tapeFormula.load() == 0.0f;
    targets[ChainSwitches::tape] = tapeBlockRuns();
    switches.beginBlock (targets, numSamples);
}

void PluginProcessor::processBandsEngineAndEchoes (juce::AudioBuffer<double>& work,
                                                   const juce::AudioBuffer<double>& sidechain)
{
    // Read once, so the input trim and the level morph use the same formula and speed within a
    // block.
    const int formula = tapeSwitch (TapeSwitch::formula);
    const int speed = tapeSwitch (TapeSwitch::speed);

    switches.run (ChainSwitches::lofi, work, [this] (juce::AudioBuffer<double>& b) { lofi.process (b); });

    // The target is set every block, before processing, so a new formula or speed takes effect in
    // the block that first sees it.
    pairTrims[0].setTargetGain (tapeblocktrims::inputTrimGain (formula, speed));
    pairTrims[0].process (work);

    // In series on the block, all keyed by the same side chain.
    SubProcessor::processSeries (bands.data(), (int) bands.size(), work, sidechain);

    levelMorph.applyLevelMorph (work, formula, speed);

    switches.run (ChainSwitches::biasHigh, work, [this] (juce::AudioBuffer<double>& b) {
        for (auto& shelf : biasHighShelves)
            shelf.process (b);
    });

    // A plain on/off test with no switch fade, unlike the lo-fi and bias shelves around it.
    if (stageValue (StageSetting::tapeEngineSwitch) != 0.0f)
        tapeEngine.process (work);

    processWowAndFlutter (work);

    // Called even when the delay is off, with the state passed in; the fixed echo has no switch
    // here.
    userEcho.process (work, values.delaySwitch.load() != 0.0f);
    fixedEcho->process (work);
}

void PluginProcessor::processBiasDriveAndSideGain (juce::AudioBuffer<double>& work)
{
    switches.run (ChainSwitches::biasLow, work, [this] (juce::AudioBuffer<double>& b) {
        for (auto& shelf : biasLowShelves)
            shelf.process (b);
    });

    tapeBias.process (work, stageValue (StageSetting::biasAmount));
    dualDrive.process (work);
    postDrivePeak.process (work);

    // Set whatever the width position: at 0 the width stage uses it just below, at 1 later in
    // processChain.
    setSideGainTarget();

    if (stageValue (StageSetting::widthStagePosition) == 0.0f && mainBusIsStereo())
        stereoWidth.process (work);
}

// Hiss is added before both trims, so they scale it together with the programme. The output trim
// is looked up by formula and speed, like the input trim in processBandsEngineAndEchoes.
void PluginProcessor::processHissAndTrims (juce::AudioBuffer<double>& work)
{
    if (values.effectiveHiss.load() > 0.0f)
        processHiss (work);

    switches.run (ChainSwitches::formulaTrim, work, [this] (juce::AudioBuffer<double>& c) { formulaTrims[1]->process (c); });

    pairTrims[1].setTargetGain (tapeblocktrims::outputTrimGain (tapeSwitch (TapeSwitch::formula), tapeSwitch (TapeSwitch::speed)));
    pairTrims[1].process (work);
}

void PluginProcessor::processHiss (juce::AudioBuffer<double>& work)
{
    const float formula = values.tapeFormula.load();
    const float speed = values.tapeSpeed.load();

    float exponent = 0.0f;
    // When no exponent is found for this formula and speed, the hiss keeps its previous gain.
    if (tapeblocktrims::hissExponent (formula, speed, exponent))
    {
        const double gain = (double) powerOfTen (exponent);
        // Exact comparison is enough here: the same exponent yields the same gain, so the setter
        // is called just on a change.
        if (hiss.getFormulaGain() != gain)
            hiss.setFormulaGain (gain);
    }

    // Formula values other than 0 and 1 leave the extra shelf as it was.
    if (formula == 0.0f)
        hiss.setExtraHighShelf (false);
    else if (formula == 1.0f)
        hiss.setExtraHighShelf (true);

    const float level = values.effectiveHiss.load();
    // Dimming needs both the flag and a stopped host. With a level of 0.4, a stopped host gives
    // 0.0 and a playing one 0.4; with the flag at 0 it stays 0.4 either way.
    const bool dimmed = hissDimEnabled.load() != 0.0f && ! hostIsPlaying.load (std::memory_order_relaxed);
    hiss.setLevel (dimmed ? 0.0 : (double) level);

    hiss.process (work);
}

void PluginProcessor::setSideGainTarget()
{
    stereoWidth.followSideGain (stageValue (StageSetting::sideGain),
                                stageValue (StageSetting::widthFollowsGainReduction) != 0.0f, (float) limiter.getCurrentDb());
}

// Guards the width stage, which is skipped on a mono output bus.
bool PluginProcessor::mainBusIsStereo() const noexcept
{
    return getMainBusNumOutputChannels() > 1;
}
