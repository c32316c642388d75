#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "LatencyBuffer.h"
#include "PresetStore.h"

/**
    The host-facing audio processor: one per plug-in instance.

    It declares the buses, owns the parameter tree and every DSP object, answers the host's
    questions, receives the audio blocks (single or double precision; the chain always runs in
    double) and keeps the values the editor polls.

    Threads: the host's audio thread runs processBlock, processBlockBypassed and, under host
    automation, parameterChanged. The message thread runs construction, destruction, the editor
    and every timer. prepareToPlay runs where the host calls it, never during a block.

    The state tree (the parameter tree's ValueTree with its "PARAM" and "EXTRA" children) is
    guarded by stateLock: the host's state calls (on the host's threads), the state values (message
    thread) and the Default preset's load all take it. The audio thread never does, and nothing
    that runs inside the lock (parameterChanged, through a restore) may wait for another thread.
*/
class PluginProcessor : public juce::AudioProcessor,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::MultiTimer,
                        public juce::AudioProcessorParameter::Listener
{
public:
    PluginProcessor();
    ~PluginProcessor() override;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<double>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool supportsDoublePrecisionProcessing() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorParameter* getBypassParameter() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    /** Fills wrapperTypeName and osName for the about box. */
    void refreshAboutInfo();

    juce::AudioProcessorValueTreeState& getParameterState() noexcept { return parameters; }

    //==============================================================================
    // State values, global options and the Default preset. Section is "EXTRA" for every caller.

    /** Sets "value" on every child of the state tree whose type is section and whose "id" is id
        (both ignoring case), or appends a new entry (id, then value) after the last child.
        Message thread; takes the state lock; never from the audio thread. */
    void setStateValue (const juce::var& value, const juce::String& id, const juce::String& section);

    /** The value of the first matching entry (ignoring case), a void var when it has none, or the
        text "Invalid Tree!!" (0 as a number) when the tree has no such entry or no child of type
        section at all. Message thread; takes the state lock. */
    juce::var getStateValue (const juce::String& id, const juce::String& section);

    /** A global option as stored in the Default preset file: a text var, or -1 (int) when the file
        or the entry is missing or invalid. On/off options hold state + 1. Reads the file on every
        call, takes no lock; message thread or the preparation thread, never the audio thread. */
    juce::var getGlobalOption (const juce::String& id, const juce::String& section) const;

    /** Writes a global option into every preset file that has an entry of section (see
        PresetStore::setGlobalOption for ticket and shouldStop). Blocking file work: runs inside
        SetGlobalOptionJob on threadPool; false when a write failed or the folder was busy. */
    bool setGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section,
                          juce::uint64 ticket = 0, const std::function<bool()>& shouldStop = {});

    /** Queues a SetGlobalOptionJob on threadPool and returns at once. Message thread only (it
        allocates); the audio thread raises a flag instead (Hiss Dim). */
    void queueGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section);

    /** The start-up sequence (called by the constructor): the preset folder is listed, the
        "Default" preset created (or repaired) from the current state, every file ordered and
        stamped, then the Default preset loaded as the state. Both stateSnapshots receive the
        resulting state and abSelection becomes 0. Message thread. */
    void loadDefaultPreset();

    /** Sets one entry in the Default preset file (window width, panel expansions). False when
        there is no valid Default preset or the write failed. Message thread; blocks while another
        pass over the preset folder runs. */
    bool setDefaultPresetValue (const juce::var& value, const juce::String& id, const juce::String& section);

    /** The preset folder's store (listing, ordering, stamping, the checked write). */
    PresetStore getPresetStore() const { return PresetStore (presetFolder); }

    /** The lock that guards the state tree. Editor code that reads or edits
        getParameterState().state directly (not through the calls above) holds it meanwhile.
        Never on the audio thread; never wait for another thread while holding it. */
    juce::CriticalSection& getStateLock() noexcept { return stateLock; }

    /** The pool that runs SetGlobalOptionJob ("Pool", three workers). */
    juce::ThreadPool& getThreadPool() noexcept { return threadPool; }

    /** The latency reported to the host: int(0.0011 x rate) while Modulation SW is on and Flange SW
        off, otherwise 0. */
    bool reportsModulationLatency() const noexcept;

    //==============================================================================
    // Values the editor reads and writes directly.
    juce::StringArray parameterIDs;

    float editorHeight = 100.0f;
    juce::String wrapperTypeName, osName;
    juce::File presetFolder;
    std::atomic<bool> modifiedPending { false };
    std::array<juce::MemoryBlock, 2> stateSnapshots;
    int abSelection = 0;
    std::atomic<bool> stateChanged { false };
    std::atomic<bool> presetLoading { false };

private:
    //==============================================================================
    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    using ToText = std::function<juce::String (float, int)>;
    using FromText = std::function<float (const juce::String&)>;

    void addBoolParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                           const juce::String& id, const juce::String& name, const std::atomic<float>& valueMember,
                           ToText toText, FromText fromText);
    void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                            const juce::String& id, const juce::String& name, const std::atomic<float>& valueMember,
                            float start, float end, float interval, float skew, bool symmetricSkew,
                            ToText toText, FromText fromText);

    /** The value member that mirrors a host parameter, or null (Hiss Dim has none). */
    std::atomic<float>* valueMemberFor (const juce::String& parameterID) noexcept;

    /** Every parameter id with its default in the parameter's own range (state restores). */
    juce::NamedValueSet parameterDefaults() const;

    void processInternal (juce::AudioBuffer<double>& buffer);
    void processChain (juce::AudioBuffer<double>& buffer);
    void updateLatency();

    /** Converts a float block into the preallocated double buffer (or a fresh one, once, when the
        host sends more than it prepared for). Same values as toDoubleBuffer. */
    juce::AudioBuffer<double>& convertToDouble (const juce::AudioBuffer<float>& source);
    void writeBackToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept;

    //==============================================================================
    // Value members: one per host parameter except Hiss Dim (whose value lives in hissDimEnabled).
    std::atomic<float> infoDumpValue { 0.0f }, bypassValue { 0.0f }, polarityValue { 0.0f },
        stageFocusValue { 2.0f }, centerSwitchValue { 0.0f }, delaySwitchValue { 0.0f },
        delaySpeedValue { 0.0f }, delayFeedbackValue { 0.0f }, delayOffsetValue { 0.0f },
        delayBlendValue { 50.0f }, delayLowPassValue { 21000.0f }, delayHighPassValue { 1.0f },
        inputValue { 0.0f }, outputValue { 0.0f }, hissValue { 0.0f }, shelfPositionValue { 0.0f },
        lowShelfSwitchValue { 1.0f }, lowShelfGainValue { 0.0f }, highShelfSwitchValue { 1.0f },
        highShelfGainValue { 0.0f }, tapeSpeedValue { 0.0f }, tapeFormulaValue { 0.0f },
        tapeModeValue { 0.0f }, lofiSwitchValue { 0.0f }, lofiRangeValue { 0.0f },
        lowBiasSwitchValue { 1.0f }, lowBiasValue { 0.0f }, highBiasSwitchValue { 1.0f },
        highBiasValue { 0.0f }, modulationSwitchValue { 1.0f }, modulationModeValue { 1.0f },
        wowValue { 10.0f }, flutterValue { 10.0f }, flangeValue { 0.0f };

    // Guards the state tree against the host's state calls on other threads (no undo manager:
    // nothing in the program undoes, and a history would only grow).
    juce::CriticalSection stateLock;
    juce::AudioProcessorValueTreeState parameters;

    juce::AudioBuffer<double> dryBuffer;
    double currentSampleRate = 44100.0;
    int currentBlockSize = 512;
    int currentNumChannels = 2;
    juce::AudioBuffer<double> workBuffer;

    float modulationLatencyMs = 1.1f;
    std::unique_ptr<LatencyBuffer> bypassDelay;

    bool hostIsPlaying = false;

    // Conversion buffer of the single-precision path, sized in prepareToPlay.
    juce::AudioBuffer<double> floatPathBuffer;

    // Raised by parameterChanged (any thread, also the audio thread) when Hiss Dim changed; the
    // message-thread timer turns it into an option write, since queueing a job allocates.
    std::atomic<bool> hissDimOptionPending { false };

    juce::ThreadPool threadPool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

/** A new buffer of the other precision with the same shape, holding the source's values. */
juce::AudioBuffer<double> toDoubleBuffer (const juce::AudioBuffer<float>& source);
juce::AudioBuffer<float> toFloatBuffer (const juce::AudioBuffer<double>& source);
