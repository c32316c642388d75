#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DimmingPolarityStage.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessorHelpers.h"
#include "RandomPercentage.h"
#include "TapeBlockTrims.h"

#include <vector>

/** The processor tests' helpers over the chain. What they read goes through the processor's
    ChainView; what is still a friend's reach (PluginProcessor only) is the write access no public
    call gives yet: stepping the dimming sequence to a point inside a transition (to run the
    chain's last step there with the processor's own switches and mode), and spoiling the chain's
    kept side-chain copy. */
class ProcessorProbe
{
public:
    explicit ProcessorProbe (PluginProcessor& processor) : p (processor) {}

    using TapeSwitch = PluginProcessor::TapeSwitch;
    using Stage = InternalParameterMap::StageSetting;

    int tapeSwitch (TapeSwitch which) const { return view().tapeSwitch ((int) which); }
    float internal (Stage setting) const { return view().stageValue (setting); }
    void setInternal (Stage setting, float value) { p.setStageSetting (setting, value); }
    float bandSetting (int band, int index) const { return view().bands[(size_t) band].getParameter (index); }
    double echoBlendTarget() const { return view().userEcho.getEcho().getBlendTarget(); }
    double echoOffsetTarget (int channel) const { return view().userEcho.getEcho().getOffsetDelayTarget (channel); }
    double echoLineFeedback (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getFeedback(); }
    double echoLineDelayTime (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getDelayTime(); }
    double echoLineDelaySamples (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getCurrentDelaySamples(); }
    double echoOffset (int channel) const { return view().userEcho.getEcho().getOffsetDelay (channel); }
    float slowWowDepth() const { return view().wowFlutterUnits[0].depthPercent.load(); }
    float morphAverage() const { return view().levelMorph.getLastAverage(); }
    float effectiveHiss() const { return view().values.effectiveHiss.load(); }
    float fxDim() const { return view().values.fxDim.load(); }
    /** Starts a dimming transition and moves it `blocksIn` blocks of numSamples along, then begins
        one more block of that length (whose gains dimmingGain reads). */
    void beginDimmedBlock (int numSamples, int blocksIn)
    {
        p.dimming.start();
        for (int k = 0; k <= blocksIn; ++k)
            p.dimming.beginBlock (numSamples);
    }
    double dimmingGain (int i) const { return view().dimming.gain (i); }
    float tapeEngineSetting (int index) const { return view().tapeEngine.getParameter (index); }

    double lowShelfGain() const { return view().shelves.getLowGain(); }
    double highShelfGain() const { return view().shelves.getHighGain(); }
    double tapeShelfGain() const { return view().tapeHighShelf.getGain (0); }
    double biasLowShelfGain (int k) const { return view().biasLowShelves[k].getGain (0); }
    double biasHighShelfGain (int k) const { return view().biasHighShelves[k].getGain (0); }
    /** What the tape-bias update sets: the two bias equalisers' frequencies, the companion's gain
        offset, the peak's frequencies and gains and the high-pass's frequencies. */
    std::vector<float> tapeBiasSettings() const
    {
        const auto& bias = view().tapeBias;
        std::vector<float> s { bias.getEQ (0).getFrequency(), bias.getEQ (1).getFrequency(), bias.getEQ (1).getGainOffsetDb() };
        for (int c : { 0, 1 })
            s.insert (s.end(), { bias.getPeak().getFrequency (c), bias.getPeak().getGain (c), bias.getHighPass().getFrequency (c) });
        return s;
    }
    /** The cut-off a lo-fi shelf glides to (the peak band's own). */
    double lofiCutoff (int k) const { return view().lofi.getCutoffTarget (k); }
    float sideGainTarget() const { return view().stereoWidth.getSideGain().getTargetGain(); }
    float sideGainStart() const { return view().stereoWidth.getSideGain().getCurrentGain(); }
    float formulaTrimTarget (int k) const { return view().formulaTrims[(size_t) k]->getTargetGain(); }
    float formulaTrimStart (int k) const { return view().formulaTrims[(size_t) k]->getCurrentGain(); }
    double hissLevel() const { return view().hiss.getLevel(); }

    int meterHistoryLength() const { return view().meters.getHistoryLength(); }
    int levelHistoryLength() const { return view().levelMorph.getHistoryLength(); }

    static float echoSeconds (int index) { return PluginProcessor::echoSpeedToSeconds (index); }


    /** The chain's last step on the block, with the processor's dimming, switches and mode. */
    void dimmingAndPolarity (juce::AudioBuffer<double>& b)
    {
        DimmingPolarityStage::process (b, p.dimming, p.switches[ChainSwitches::tape], p.switches[ChainSwitches::polarity], ! p.isNonRealtime());
    }

    /** Fills the chain's kept side-chain copy with NaN, as stale storage at its worst. */
    void spoilScratch()
    {
        auto& b = p.sidechainScratch.get();
        for (int c = 0; c < b.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), std::numeric_limits<double>::quiet_NaN(), b.getNumSamples());
    }

private:
    ChainView view() const { return p.chainView(); }

    PluginProcessor& p;
};

namespace probe
{
    using processortest::applyChanges;
    using processortest::prepared;
    using processortest::run;
    using processortest::setParameter;
}
