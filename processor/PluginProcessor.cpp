/*
 * Builds the plug-in's processor and carries audio and state between the host and the chain.
 * Construction registers the parameters, listens to them, loads the Default preset through the
 * same restore path a host uses and then puts the resulting settings in force before the timers
 * start. In a block, beginBlock takes over pending settings and moves the dimming, then
 * processInternal keeps the dry signal, runs the chain and crossfades for Bypass; float blocks are
 * converted to double around that path. State calls work on the parameter tree under stateLock,
 * while the audio path takes its settings from atomics and never touches that lock.
 */
#include "PluginProcessor.h"

#include "RandomPercentage.h"

#include "JuceCompat.h"
#include "ParameterIds.h"
#include "ParameterText.h"
#include "ProcessWideFlags.h"
#include "SetGlobalOptionJob.h"
#include "StateBlock.h"
#include "StateTree.h"

namespace
{
    // Often enough that work requested from the audio thread is done without a noticeable lag.
    constexpr int requestTimerIntervalMs = 10;

    // The text functions of the parameter layout.
    namespace parametertexts
    {
        namespace T = ParameterText;
        using ToText = std::function<juce::String (float, int)>;
        using FromText = std::function<float (const juce::String&)>;

        // The second argument is the maximum text length JUCE passes along; the wrappers in this
        // namespace ignore it, so a text is not shortened to fit.
        juce::String onOff (float v, int) { return T::twoTexts (v, "ON", "OFF"); }
        float onOffIn (const juce::String& s) { return T::switchValue (s, "ON", "OFF"); }
        float number (const juce::String& s) { return T::number (s); }
        float kilo (const juce::String& s) { return T::kilo (s); }
        juce::String truncated (float v, int) { return T::truncatedTwoPlaces (v); }
        juce::String freq (float v, int) { return T::frequency (v); }
        // Gives InfoDump a blank display text in both of its states.
        juce::String empty (float, int) { return {}; }
        float anySwitch (const juce::String& s) { return T::switchValue (s, {}, {}); }
        juce::String echoSpeed (float v, int) { return T::echoSpeed (v); }
        float echoSpeedIn (const juce::String& s) { return T::echoSpeedValue (s); }
        juce::String hissText (float v, int) { return T::hiss (v); }
        float hissIn (const juce::String& s) { return T::hissValue (s); }
        // Binds the number of decimal places, because the parameter's text function has no
        // argument for it: Stage Focus uses 0, DLY Offset 2.
        ToText placesText (int n)
        {
            return [n] (float v, int) { return T::places (v, n); };
        }
        // Both directions of a switch's text come from one pair of strings, so what is displayed
        // can also be typed back. The lambdas capture the strings by value because the parameters
        // keep them long after this call has returned.
        std::pair<ToText, FromText> twoTexts (juce::String on, juce::String off)
        {
            return { [on, off] (float v, int) { return T::twoTexts (v, on, off); },
                     [on, off] (const juce::String& s) { return T::switchValue (s, on, off); } };
        }
    }
}

//==============================================================================
PluginProcessor::PluginProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      presetFolder (PresetStore::buildPresetFolder()),
      // No undo manager: nothing in the program undoes, and a history would only grow.
      parameters (*this, nullptr, juce::Identifier (ids::productCode), createParameterLayout()),
      outputMix (std::make_unique<DryWetStage>()),
      filterStage (std::make_unique<CrossFeedFilterStage> (dspContext)),
      threadPool (K507_THREAD_POOL_ARGS ("Pool", 3))
{
    // Echo lines sized for what can reach them, not for the lines' 18 s default (the user echo's in
    // its member). The fixed echo is given no echo time, so its line sits at its own length, and
    // its blend is 0 within 60 ms of preparation: a 0.1 s line is silent for longer. Its offsets
    // hold one sample.
    fixedEcho = std::make_unique<K_614> (dspContext, 0.1f, 0.001);
    for (auto& ramp : gainRamps)
        ramp = std::make_unique<GainRamp>();
    midSideStage = std::make_unique<MidSideStage> (dspContext);
    for (auto& trim : formulaTrims)
        trim = std::make_unique<GainRamp>();


    // Connected before the preset load and applyPendingSettings below, because this receiver is
    // where the morph hands its settings on to the processor's objects.
    levelMorph.setReceiver (&internalStages);

    // Without a message manager the stored id stays null; asking with getInstanceWithoutCreating
    // avoids creating one as a side effect.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating())
        messageThread.store (messageManager->getCurrentMessageThread());

    refreshAboutInfo();

    // The id list was filled by createParameterLayout while the member parameters was being
    // initialised. That works because parameterIDs and values are declared before parameters in
    // the class and so already exist; moving them below it would break construction.
    for (const auto& id : parameterIDs)
        parameters.addParameterListener (id, this);

    // The Default preset becomes the state; its restore is a replay.
    loadDefaultPreset();

    // Whatever the construction set (defaults, the Default preset) is in force before the first
    // block: no block can run yet, so the settings go to the objects here.
    applyTapeSwitches();
    applyPendingSettings();

    // Double is the starting precision, matching the chain. A host that selects single precision
    // reaches the float overloads, which convert on the way in and out.
    setProcessingPrecision (juce::AudioProcessor::doublePrecision);

    // Comes last, so the timer starts on a processor whose preset is loaded and whose settings are
    // applied.
    startTimer (requestTimer, requestTimerIntervalMs);
}

// The order is timers first, then listeners, then the members in reverse order of declaration.
// threadPool is the last data member declared, so it is destroyed first, while the processor's
// other members that a running job may reach through its pointer still exist.
PluginProcessor::~PluginProcessor()
{
    // The timers stop under the message manager's lock, so no callback is running or can start
    // while the members below are destroyed.
    {
        const juce::MessageManagerLock lock;
        // Stopping a timer that is not running does nothing, so the marker and VU timers need no
        // check here.
        for (int id : { (int) modifiedMarkerTimer, (int) requestTimer, (int) vuTimer })
            stopTimer (id);
    }

    // Has to happen while both the tree and this object are whole; afterwards a parameter change
    // no longer arrives in parameterChanged.
    for (const auto& id : parameterIDs)
        parameters.removeParameterListener (id, this);
}

const juce::String PluginProcessor::getName() const
{
    return ids::productName;
}

void PluginProcessor::refreshAboutInfo()
{
    wrapperTypeName = juce::AudioProcessor::getWrapperTypeDescription (wrapperType);
    osName = juce::SystemStats::getOperatingSystemName();
}

void PluginProcessor::resetTapeEngineSettings() noexcept
{
    tapeEngine.setDefaultSettings();
}

void PluginProcessor::freezeRandomSources()
{
    // A constant clock makes the passage of real time invisible to the engine, so its drift cannot
    // differ between two runs.
    tapeEngine.setClock ([] { return (juce::uint32) 1000; });
    tapeEngine.setRandomSeed (1);
    // This generator belongs to the calling thread, so the render has to run on the same thread
    // for the seed to have an effect on it.
    getThreadRandom().setSeed (7);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout PluginProcessor::createParameterLayout()
{
    using namespace parametertexts;
    // Runs inside the constructor's initialiser list, so it may use just the members declared
    // before parameters. The order of the add calls fixes the host order and the order of
    // parameterIDs, which the loops over that list follow; inserting a call in the middle shifts
    // the ones after it.
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The first text of each pair belongs to the value 1 and the second to 0. With the defaults in
    // ParameterValues the speed therefore starts as "15", the formula as "456", the tape switch as
    // "THRU" and the modulation mode as "Slow".
    const auto ipsTexts = twoTexts ("30", "15");
    const auto formulaTexts = twoTexts ("900", "456");
    const auto tapeTexts = twoTexts ("ON", "THRU");
    const auto modeTexts = twoTexts ("Slow", "Fast");

    addBoolParameter (layout, ids::infoDump, "InfoDump", values.infoDump, empty, anySwitch);
    addBoolParameter (layout, ids::bypass, "Bypass", values.bypass, onOff, onOffIn);
    addBoolParameter (layout, ids::polarity, "Polarity Flip", values.polarity, onOff, onOffIn);
    // A step of 1 over 0 to 2 makes this a three-position selector held in a float parameter,
    // starting at position 2.
    addFloatParameter (layout, ids::stageFocus, "Stage Focus", values.stageFocus, 0.0f, 2.0f, 1.0f, 1.0f, false, placesText (0), number);
    addBoolParameter (layout, ids::centerSwitch, "Center SW", values.centerSwitch, onOff, onOffIn);
    addBoolParameter (layout, ids::delaySwitch, "DLY SW", values.delaySwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::delaySpeed, "DLY Ips", values.delaySpeed, 0.0f, 2.0f, 1.0f, 1.0f, false, echoSpeed, echoSpeedIn);
    addFloatParameter (layout, ids::delayFeedback, "DLY FB", values.delayFeedback, 0.0f, 100.0f, 0.1f, 1.0f, false, placesText (1), number);
    // The value counts hundredths of a second: the top of 10 means 0.1 s, and the step of 0.01 is
    // 0.1 ms. The user echo's offset size is derived from the same constant, so range and storage
    // grow together.
    addFloatParameter (layout, ids::delayOffset, "DLY Offset", values.delayOffset, 0.0f, maxDelayOffset, 0.01f, 1.0f, false, placesText (2), number);
    addFloatParameter (layout, ids::delayBlend, "DLY Blend", values.delayBlend, 0.0f, 100.0f, 0.1f, 1.0f, false, placesText (1), number);
    addFloatParameter (layout, ids::delayLowPass, "DLY LP", values.delayLowPass, 500.0f, 21000.0f, 0.1f, 1.0f, false, freq, kilo);
    addFloatParameter (layout, ids::delayHighPass, "DLY HP", values.delayHighPass, 1.0f, 2000.0f, 0.1f, 1.0f, false, freq, kilo);
    // The skew works outwards from the middle, so 0 dB sits at half travel and the control is
    // finer around it. At three quarters of the travel the distance from the middle is 0.5, which
    // becomes 0.5^(1/0.8), about 0.42, giving about 7.57 dB rather than the linear 9.
    addFloatParameter (layout, ids::input, "Input", values.input, -18.0f, 18.0f, 0.01f, 0.8f, true, truncated, number);
    addFloatParameter (layout, ids::output, "Output", values.output, -18.0f, 18.0f, 0.01f, 0.8f, true, truncated, number);
    // A skew of 2 spreads the upper part of the range: a quarter of the travel gives 100 *
    // 0.25^(1/2) = 50, and half of it about 70.7, snapped to 71 by the step of 1.
    addFloatParameter (
        layout, ids::hiss, "Hiss", values.hiss, 0.0f, 100.0f, 1.0f, 2.0f, false,
        hissText, hissIn);

    // Hiss Dim keeps its value in the process-wide flag, so a later instance starts from it.
    std::atomic<float> hissDimDefault { hissDimEnabled.load() };
    // The local atomic exists because addBoolParameter takes its default from one. It is read
    // during the call and no reference to it is kept, so it may go out of scope afterwards.
    addBoolParameter (layout, ids::hissDim, "Hiss Dim", hissDimDefault, onOff, onOffIn);

    addBoolParameter (layout, ids::shelfPosition, "SHLF Pos SW", values.shelfPosition, onOff, onOffIn);
    addBoolParameter (layout, ids::lowShelfSwitch, "LS SW", values.lowShelfSwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::lowShelfGain, "LS Gain", values.lowShelfGain, -10.0f, 10.0f, 0.01f, 1.0f, false, truncated, number);
    addBoolParameter (layout, ids::highShelfSwitch, "HS SW", values.highShelfSwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::highShelfGain, "HS Gain", values.highShelfGain, -10.0f, 10.0f, 0.01f, 1.0f, false, truncated, number);
    addBoolParameter (layout, ids::tapeSpeed, "IPS SW", values.tapeSpeed, ipsTexts.first, ipsTexts.second);
    addBoolParameter (layout, ids::tapeFormula, "Formula SW", values.tapeFormula, formulaTexts.first, formulaTexts.second);
    addBoolParameter (layout, ids::tapeMode, "Tape SW", values.tapeMode, tapeTexts.first, tapeTexts.second);
    addBoolParameter (layout, ids::lofiSwitch, "Lo-fi SW", values.lofiSwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::lofiRange, "Lo-fi Range", values.lofiRange, -10.0f, 10.0f, 0.1f, 1.0f, false, placesText (1), number);
    addBoolParameter (layout, ids::lowBiasSwitch, "Bias LO SW", values.lowBiasSwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::lowBias, "Bias LO Range", values.lowBias, -10.0f, 10.0f, 0.1f, 1.0f, false, placesText (1), number);
    addBoolParameter (layout, ids::highBiasSwitch, "Bias HI SW", values.highBiasSwitch, onOff, onOffIn);
    addFloatParameter (layout, ids::highBias, "Bias HI Range", values.highBias, -10.0f, 10.0f, 0.1f, 1.0f, false, placesText (1), number);
    addBoolParameter (layout, ids::modulationSwitch, "Modulation SW", values.modulationSwitch, onOff, onOffIn);
    addBoolParameter (layout, ids::modulationMode, "Mod. Mode", values.modulationMode, modeTexts.first, modeTexts.second);
    addFloatParameter (layout, ids::wow, "Wow", values.wow, 0.0f, 100.0f, 0.1f, 1.0f, false, placesText (1), number);
    addFloatParameter (layout, ids::flutter, "Flutter", values.flutter, 0.0f, 100.0f, 0.1f, 1.0f, false, placesText (1), number);
    addBoolParameter (layout, ids::flange, "Flange SW", values.flange, onOff, onOffIn);

    return layout;
}

void PluginProcessor::addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                        const juce::String& id, const juce::String& name,
                                        const std::atomic<float>& valueMember, ToText toText, FromText fromText)
{
    // The loops that add and remove listeners and collect defaults go by this list, so a parameter
    // added to the layout without it would be left out of them.
    parameterIDs.add (id);
    // The text functions work on floats, so the bool is passed as 1 or 0, and a parsed value other
    // than 0 counts as on.
    auto attributes = juce::AudioParameterBoolAttributes()
                          .withStringFromValueFunction ([toText] (bool v, int n) { return toText (v ? 1.0f : 0.0f, n); })
                          .withValueFromStringFunction ([fromText] (const juce::String& s) { return fromText (s) != 0.0f; });
    // The value member supplies the default here and is not bound to the parameter; later changes
    // reach it through parameterChanged. The name is translated but the id is not, since saved
    // states and lookups depend on it. The 1 is JUCE's version hint for the parameter.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 1 }, juce::translate (name),
                                                            valueMember.load() != 0.0f, attributes));
}

void PluginProcessor::addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                                         const juce::String& id, const juce::String& name,
                                         const std::atomic<float>& valueMember, float start, float end,
                                         float interval, float skew, bool symmetricSkew,
                                         ToText toText, FromText fromText)
{
    parameterIDs.add (id);
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel ({})
                          .withCategory (juce::AudioProcessorParameter::genericParameter)
                          .withStringFromValueFunction (std::move (toText))
                          .withValueFromStringFunction (std::move (fromText));
    // JUCE expects the default in the parameter's own range, not normalised, so the member's value
    // goes in unchanged, for example 50 for DLY Blend.
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, juce::translate (name),
                                                             juce::NormalisableRange<float> (start, end, interval, skew, symmetricSkew),
                                                             valueMember.load(), attributes));
}

float PluginProcessor::getPeakLevel (int side, int channel) { return meters.getPeakLevel (side, channel); }

float PluginProcessor::getVuLevel (int side, int channel)
{
    return meters.getVuLevel (side, channel, getMainBusNumOutputChannels());
}

double PluginProcessor::getBandLevelValue (int band) const noexcept
{
    // The range is checked on the signed value before the cast; as size_t, a band of -1 would turn
    // into a huge index.
    return band >= 0 && band < (int) bands.size() ? bands[(size_t) band].getLevelValue() : 0.0;
}

ChainView PluginProcessor::chainView() const noexcept
{
    // The entries are matched by position, so their order has to follow ChainView's. The view
    // refers to stages owned by this processor; filterStage can be dereferenced because the
    // constructor creates it.
    return { tapeSwitchState, internalParameters, values, bands, tapeEngine, wowFlutterUnits, userEcho,
             levelMorph, dimming, shelves, tapeHighShelf, biasLowShelves, biasHighShelves, tapeBias,
             lofi, stereoWidth, formulaTrims, pairTrims, hiss, *filterStage, limiter, meters };
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    // Handing the host this parameter lets it bypass by changing a value, and processInternal then
    // crossfades between the chain and the delayed dry signal.
    return parameters.getParameter (ids::bypass);
}

//==============================================================================
bool PluginProcessor::reportsModulationLatency() const noexcept
{
    // With the defaults (Modulation SW 1, Flange SW 0) this is true; switching the flange on makes
    // it false even with modulation on. The normal and the bypassed block path both pass this
    // answer to bypassPath, so they agree on whether the dry signal is delayed.
    return values.modulationSwitch.load() != 0.0f && values.flange.load() == 0.0f;
}

// Nothing is freed here: the stages and buffers keep their storage after the host stops.
void PluginProcessor::releaseResources() {}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Mono to mono and stereo to stereo are accepted. A mono input with a stereo output passes the
    // first test but fails the comparison of input and output.
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void PluginProcessor::beginBlock (int numSamples)
{
    // Settings changed since the last block reach the objects first, so a new echo blend starts
    // its glide with this block's advance.
    applyPendingSettings();

    // The dimming transition moves with the audio: the switch falls due within this block.
    if (dimming.beginBlock (numSamples))
        applyTapeSwitchesNow();
    // Relaxed order is enough, since readers use this as a single display value and infer nothing
    // about other data from it.
    dimGain.store (dimming.currentGain(), std::memory_order_relaxed);

    // The echoes read their blend once per block, at the end of the block they process.
    userEcho.getEcho().advanceBlend (numSamples);
    fixedEcho->advanceBlend (numSamples);

    // Stays false when there is no play head or when the play head has no position to give.
    bool playing = false;
    if (auto* playHead = getPlayHead())
        if (auto position = playHead->getPosition())
            playing = position->getIsPlaying();
    hostIsPlaying.store (playing, std::memory_order_relaxed);
}

void PluginProcessor::processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    // Set before any processing, so the settings work and the chain both run with denormals
    // flushed; the previous mode returns when the block ends.
    juce::ScopedNoDenormals noDenormals;
    // Called before the length test, so even an empty block takes over pending settings and
    // refreshes the play state.
    beginBlock (buffer.getNumSamples());

    if (buffer.getNumSamples() > 0)
        processInternal (buffer);
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    beginBlock (buffer.getNumSamples());

    if (buffer.getNumSamples() > 0)
    {
        // The result refers to floatPathBuffer, which the next conversion overwrites, so the block
        // is written back to the host before returning.
        auto& converted = convertToDouble (buffer);
        processInternal (converted);
        writeBackToFloat (converted, buffer);
    }
}

void PluginProcessor::processInternal (juce::AudioBuffer<double>& buffer)
{
    // The chain works in place, so the dry signal has to be copied before processChain overwrites
    // it.
    bypassPath.keepDry (buffer);
    // Sets this block's switch targets, which the chain and the bypass crossfade below read.
    beginSwitchFades (buffer.getNumSamples());

    if (ioRawInEnabled.load() == 0.0f)
    {
        // The arguments are buffer, channel and meter slot: slots 0 and 1 hold the input's left
        // and right, 2 and 3 the output's. This has to come before processChain, while the buffer
        // still holds the input.
        meters.updatePeak (buffer, 0, 0);
        meters.updatePeak (buffer, 1, 1);
    }

    // The chain keeps running on the input under Bypass, so switching Bypass off crosses back
    // into a chain that is already on the signal.
    processChain (buffer);

    // Comes after the chain because it crosses the chain's result in the buffer with the dry copy
    // taken by keepDry.
    bypassPath.process (buffer, switches[ChainSwitches::bypass], reportsModulationLatency());

    // The output meters show what leaves the plug-in.
    meters.updatePeak (buffer, 0, 2);
    meters.updatePeak (buffer, 1, 3);
    meters.updateVu (buffer, 0, 2, getMainBusNumOutputChannels());
    meters.updateVu (buffer, 1, 3, getMainBusNumOutputChannels());

    // Closes the block for the switches, so it has to follow their last use, which is the bypass
    // crossfade above.
    switches.endBlock();
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    // This path does not call beginBlock, so requested settings, the dimming and the echo blends
    // wait for the next normal block. The meters are not fed here either.
    if (buffer.getNumSamples() > 0)
        bypassPath.processBypassed (buffer, reportsModulationLatency());
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumSamples() <= 0)
        return;

    auto& converted = convertToDouble (buffer);
    bypassPath.processBypassed (converted, reportsModulationLatency());
    writeBackToFloat (converted, buffer);
}

//==============================================================================
juce::AudioBuffer<double>& PluginProcessor::convertToDouble (const juce::AudioBuffer<float>& source)
{
    const int channels = source.getNumChannels();
    const int samples = source.getNumSamples();

    // Within the prepared shape this reuses the storage; a larger block than prepared allocates
    // once, as a fallback.
    floatPathBuffer.setSize (channels, samples, false, false, true);

    // setSize was told neither to keep nor to clear the contents, so the storage may hold an
    // earlier block. The loop therefore writes every sample of every channel.
    for (int c = 0; c < channels; ++c)
    {
        const auto* in = source.getReadPointer (c);
        auto* out = floatPathBuffer.getWritePointer (c);
        // 0 + x, as the cleared-then-added conversion gives: -0 becomes +0.
        for (int i = 0; i < samples; ++i)
            out[i] = 0.0 + (double) in[i];
    }
    return floatPathBuffer;
}

void PluginProcessor::writeBackToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept
{
    // Taking the smaller shape keeps both reads and writes in bounds; destination samples beyond
    // it are left as they were.
    const int channels = juce::jmin (source.getNumChannels(), destination.getNumChannels());
    const int samples = juce::jmin (source.getNumSamples(), destination.getNumSamples());

    for (int c = 0; c < channels; ++c)
    {
        const auto* in = source.getReadPointer (c);
        auto* out = destination.getWritePointer (c);
        // The added zero has the same purpose as in convertToDouble. A result of -1e-60, for
        // example, underflows to -0 as a float and leaves as +0.
        for (int i = 0; i < samples; ++i)
            out[i] = 0.0f + (float) in[i];
    }
}

// Allocates its result, so it is not for the audio thread. Clearing first matters because
// addSample adds to what is there, and a new buffer's contents are not initialised.
juce::AudioBuffer<double> toDoubleBuffer (const juce::AudioBuffer<float>& source)
{
    juce::AudioBuffer<double> result (source.getNumChannels(), source.getNumSamples());
    result.clear();
    for (int i = 0; i < source.getNumSamples(); ++i)
        for (int c = 0; c < source.getNumChannels(); ++c)
            result.addSample (c, i, (double) source.getSample (c, i));
    return result;
}

// The counterpart for the other direction; each value is rounded to the nearest float, so a round
// trip through float loses the extra precision.
juce::AudioBuffer<float> toFloatBuffer (const juce::AudioBuffer<double>& source)
{
    juce::AudioBuffer<float> result (source.getNumChannels(), source.getNumSamples());
    result.clear();
    for (int i = 0; i < source.getNumSamples(); ++i)
        for (int c = 0; c < source.getNumChannels(); ++c)
            result.addSample (c, i, (float) source.getSample (c, i));
    return result;
}

//==============================================================================
void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Declared outside the locked scope, so the tree is copied under the lock while the slower
    // packing into a block happens after its release.
    std::unique_ptr<juce::XmlElement> xml;
    {
        const juce::ScopedLock sl (stateLock);
        xml = parameters.copyState().createXml();
    }

    // If no XML could be made, destData keeps whatever the caller had in it.
    if (xml != nullptr)
        destData = StateBlock::fromXml (*xml);
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The host's call has no way to report a refusal, so the result is dropped; callers that need
    // it use restoreState.
    restoreState (data, sizeInBytes);
}

bool PluginProcessor::restoreState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return false;

    // Everything is checked before the live tree is touched: a refused block changes nothing.
    // Nothing may escape into the host, not even a failed allocation while a block is read.
    juce::ValueTree tree;
    // The catch covers std::bad_alloc as well, since it derives from std::exception.
    try
    {
        const auto xml = StateBlock::toXml (data, (size_t) sizeInBytes);
        if (xml == nullptr)
            return false;

        // The block is checked against the same identifier the live tree was created with, and the
        // defaults are passed in the parameters' own ranges.
        tree = StateTree::fromBlockXml (*xml, juce::Identifier (ids::productCode), parameterDefaults());
    }
    catch (const std::exception&)
    {
        return false;
    }

    if (! tree.isValid())
        return false;

    // A restore is a replay: the tape switches change at once, nothing is marked modified.
    const ScopedReplay replay;
    // Taken after the parsing, so other state calls do not wait for it. replaceState calls
    // parameterChanged on this thread for values that change, which is why the replay mark is
    // already set and why that listener must not wait for another thread.
    const juce::ScopedLock sl (stateLock);
    parameters.replaceState (tree);
    return true;
}

juce::NamedValueSet PluginProcessor::parameterDefaults() const
{
    juce::NamedValueSet defaults;
    // getDefaultValue is normalised, so it is converted back: DLY Blend's 0.5 becomes 50, and
    // Input's 0.5 becomes 0 dB. An id without a parameter is left out.
    for (const auto& id : parameterIDs)
        if (auto* parameter = parameters.getParameter (id))
            defaults.set (id, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    return defaults;
}

void PluginProcessor::setStateValue (const juce::var& value, const juce::String& id, const juce::String& section)
{
    // The edit is made directly in the live tree, so the lock keeps a save or restore on another
    // thread from meeting it halfway.
    const juce::ScopedLock sl (stateLock);
    StateTree::setValue (parameters.state, value, id, section);
}

juce::var PluginProcessor::getStateValue (const juce::String& id, const juce::String& section)
{
    const juce::ScopedLock sl (stateLock);
    return StateTree::getValue (parameters.state, id, section);
}

//==============================================================================
juce::var PluginProcessor::getGlobalOption (const juce::String& id, const juce::String& section) const
{
    return getPresetStore().getGlobalOption (id, section);
}

bool PluginProcessor::setGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section,
                                       juce::uint64 ticket, const std::function<bool()>& shouldStop)
{
    return getPresetStore().setGlobalOption (value, id, section, ticket, shouldStop);
}

void PluginProcessor::queueGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section)
{
    // The true hands the job to the pool, which deletes it when it has finished. The job holds a
    // plain pointer to this processor, so the pool must not outlive it.
    threadPool.addJob (new SetGlobalOptionJob (this, value, id, section), true);
}

void PluginProcessor::loadDefaultPreset()
{
    // The state as constructed goes to the store, which uses it where the Default preset has to be
    // created or repaired.
    juce::MemoryBlock current;
    getStateInformation (current);

    const auto defaultState = getPresetStore().startUp (current);
    // An empty result leaves the parameter defaults in place. A block that restoreState refuses
    // has the same effect, because a refusal changes nothing.
    if (! defaultState.isEmpty())
        setStateInformation (defaultState.getData(), (int) defaultState.getSize());

    // Both snapshots hold the state the instance starts from, also when no Default preset could
    // be read, so the A/B comparison never switches to an empty state.
    getStateInformation (stateSnapshots[0]);
    stateSnapshots[1] = stateSnapshots[0];
    abSelection = 0;
}

bool PluginProcessor::setDefaultPresetValue (const juce::var& value, const juce::String& id, const juce::String& section)
{
    return getPresetStore().setDefaultPresetValue (value, id, section);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // JUCE's entry point for creating an instance; the wrapper that calls it takes ownership of
    // the object.
    return new PluginProcessor();
}
