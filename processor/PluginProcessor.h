#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "LatencyBuffer.h"

/**
    The host-facing audio processor: one per plug-in instance.

    It declares the buses, owns the parameter tree and every DSP object, answers the host's
    questions, receives the audio blocks (single or double precision; the chain always runs in
    double) and keeps the values the editor polls.

    Threads: the host's audio thread runs processBlock, processBlockBypassed and, under host
    automation, parameterChanged. The message thread runs construction, destruction, the editor
    and every timer. prepareToPlay runs where the host calls it, never during a block.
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

    juce::ThreadPool threadPool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

/** A new buffer of the other precision with the same shape, holding the source's values. */
juce::AudioBuffer<double> toDoubleBuffer (const juce::AudioBuffer<float>& source);
juce::AudioBuffer<float> toFloatBuffer (const juce::AudioBuffer<double>& source);
