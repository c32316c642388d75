/*
 * Lets the processor tests look at values deep in the audio chain without changing them. Each read
 * fetches a new view from the processor and follows it to one value, so a result shows the moment
 * of the call and has to be read again after a change or a block. The probe keeps only a
 * reference, so the processor must outlive it. The probe namespace at the end passes on the
 * helpers that tests use to prepare, change and run that processor.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessorHelpers.h"
#include "RandomPercentage.h"
#include "TapeBlockTrims.h"

#include <vector>

/** The processor tests' reads of the chain, each through the processor's read-only ChainView:
    short names for what the tests look at. */
class ChainProbe
{
public:
    explicit ChainProbe (const PluginProcessor& processor) : p (processor) {}

    using TapeSwitch = ChainView::TapeSwitch;
    using Stage = InternalParameterMap::StageSetting;

    int tapeSwitch (TapeSwitch which) const { return view().tapeSwitch (which); }
    float internal (Stage setting) const { return view().stageValue (setting); }
    /* Indices are passed on unchecked here, and a negative band would turn into a huge size_t, so
       callers must stay in range. */
    float bandSetting (int band, int index) const { return view().bands[(size_t) band].getParameter (index); }
    double echoBlendTarget() const { return view().userEcho.getEcho().getBlendTarget(); }
    double echoOffsetTarget (int channel) const { return view().userEcho.getEcho().getOffsetDelayTarget (channel); }
    double echoLineFeedback (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getFeedback(); }
    double echoLineDelayTime (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getDelayTime(); }
    double echoLineDelaySamples (int channel) const { return view().userEcho.getEcho().getEchoLine (channel).getCurrentDelaySamples(); }
    double echoOffset (int channel) const { return view().userEcho.getEcho().getOffsetDelay (channel); }
    /* Reads unit 0 only; the other entries of wowFlutterUnits are not covered. */
    float slowWowDepth() const { return view().wowFlutterUnits[0].depthPercent.load(); }
    float morphAverage() const { return view().levelMorph.getLastAverage(); }
    float effectiveHiss() const { return view().values.effectiveHiss.load(); }
    float fxDim() const { return view().values.fxDim.load(); }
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
        /* Nine values in a fixed order: three shared ones, then frequency, gain and high-pass
           frequency for c = 0 and again for c = 1. The peak gain for c = 1 is thus at index 3 + 3
           + 1 = 7. */
        std::vector<float> s { bias.getEQ (0).getFrequency(), bias.getEQ (1).getFrequency(), bias.getEQ (1).getGainOffsetDb() };
        for (int c : { 0, 1 })
            s.insert (s.end(), { bias.getPeak().getFrequency (c), bias.getPeak().getGain (c), bias.getHighPass().getFrequency (c) });
        return s;
    }
    /** The cut-off a lo-fi shelf glides to (the peak band's own). */
    double lofiCutoff (int k) const { return view().lofi.getCutoffTarget (k); }
    float sideGainTarget() const { return view().stereoWidth.getSideGain().getTargetGain(); }
    /* Despite its name this is the current gain at the time of the call, so it matters whether a
       test reads it before or after running a block. formulaTrimStart works the same way. */
    float sideGainStart() const { return view().stereoWidth.getSideGain().getCurrentGain(); }
    float formulaTrimTarget (int k) const { return view().formulaTrims[(size_t) k]->getTargetGain(); }
    float formulaTrimStart (int k) const { return view().formulaTrims[(size_t) k]->getCurrentGain(); }
    double hissLevel() const { return view().hiss.getLevel(); }

    int meterHistoryLength() const { return view().meters.getHistoryLength(); }
    int levelHistoryLength() const { return view().levelMorph.getHistoryLength(); }

    /* Static, so the conversion can be checked without a processor or a probe. */
    static float echoSeconds (int index) { return PluginProcessor::echoSpeedToSeconds (index); }

private:
    /* Returned by value and fetched anew for each read; nothing is cached between calls. */
    ChainView view() const { return p.chainView(); }

    const PluginProcessor& p;
};

namespace probe
{
    using processortest::applyChanges;
    using processortest::prepared;
    using processortest::run;
    using processortest::setParameter;
}
