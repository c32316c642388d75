#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "API5500.h"
#include "BypassPath.h"
#include "ChainSwitches.h"
#include "ChainView.h"
#include "CrossFeedFilterStage.h"
#include "DimmingSequence.h"
#include "DryWetStage.h"
#include "DualDrive.h"
#include "GainRamp.h"
#include "GainReductionMeter.h"
#include "HissGenerator.h"
#include "InternalParameters.h"
#include "K_614.h"
#include "K_652.h"
#include "LatencyBuffer.h"
#include "LevelMorph.h"
#include "LimiterStage.h"
#include "LofiStage.h"
#include "MidSideStage.h"
#include "ModBiquad.h"
#include "ParameterTable.h"
#include "ParameterValues.h"
#include "PresetStore.h"
#include "ProcessorMeters.h"
#include "ScratchBuffer.h"
#include "ShelfStage.h"
#include "StereoWidthStage.h"
#include "SubProcessor.h"
#include "SwitchFade.h"
#include "TapeBiasStage.h"
#include "TapeEngine.h"
#include "TapeOutPath.h"
#include "UserEcho.h"
#include "VuMeterRamp.h"
#include "WowFlutterUnit.h"
#include "stk/StkContext.h"

/**
    The host-facing audio processor: one per plug-in instance.

    It declares the buses, owns the parameter tree and every DSP object, answers the host's
    questions, receives the audio blocks (single or double precision; the chain always runs in
    double) and keeps the values the editor polls.

    The work is spread over a few files: PluginProcessor.cpp (construction, host questions, the
    block entry points), ProcessorChain.cpp (the signal chain, a list of stages that are objects of
    their own where they hold state: ChainSwitches, LofiStage, ShelfStage, TapeBiasStage, UserEcho,
    MidSideStage and more), ProcessorPreparation.cpp and ProcessorParameters.cpp (parameter
    changes through ParameterTable, tape switches, latency, timers). The meters are ProcessorMeters.

    Threads: the host's audio thread runs processBlock, processBlockBypassed and, under host
    automation, parameterChanged. The message thread runs construction, destruction, the editor
    and every timer. prepareToPlay runs where the host calls it, never during a block.
    - parameterChanged stores atomics only. A setting made of several values, or one that an
      object the audio thread runs must take whole, is requested with a bit and applied by the
      audio thread at the start of its next block (by preparation when no block can run).
    - Work that needs the message thread (starting the dimming fade, queueing an option write,
      telling the host about a new latency) is done there at once when the caller is the message
      thread, otherwise flagged and done by the request timer. The audio thread never allocates,
      locks or starts a timer.
    - Meter values are written by the audio thread and read by the message thread through
      atomics; the VU ramps are moved by the message thread only (VuMeterRamp).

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
    /** setStateInformation that tells whether the block was taken; false when it was refused, and
        the state is then exactly as it was. */
    bool restoreState (const void* data, int sizeInBytes);

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    /** Parameter listener: stores the value and forwards what it drives (any thread; no lock, no
        allocation). Also receives the audio dimming setting ids::fxDim from the options menu. */
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void timerCallback (int timerID) override;
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

    /** Passes every parameter's current value through parameterChanged, in host order, as a
        replay: the tape switches change at once (no dimming transition) and nothing marks the
        preset as modified. Preparation, state restore and preset loading use it. */
    void replayAllParameters();

    /** Marks parameter changes on the calling thread as a replay while it lives (state restore,
        preset load): see replayAllParameters. */
    struct ScopedReplay
    {
        ScopedReplay() noexcept;
        ~ScopedReplay() noexcept;
    };

    //==============================================================================
    /** Fills wrapperTypeName and osName for the about box. */
    void refreshAboutInfo();

    /** Gives every tape-engine setting (indices 0 ... 64) its value from tapeEngineDefaults again;
        the options menu does this each time it opens. Any thread; the engine takes the values at
        its next block. */
    void resetTapeEngineSettings() noexcept;

    /** Fixes every random source the chain draws from (the tape engine's drift clock and jitter,
        and the calling thread's random generator that the morph and the hiss draw from on it), so
        two runs of one programme agree sample for sample. For renders that compare builds and
        for tests; message thread, never while a block runs. */
    void freezeRandomSources();

    /** The audio dimming transition's state when no option is stored: on. */
    int getFxDimDefault() const noexcept { return fxDimDefault; }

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

    /** True while the latency is reported: Modulation SW on and Flange SW off. */
    bool reportsModulationLatency() const noexcept;

    //==============================================================================
    /** Switches a control off (0) or on again for the editor's audition; the id is matched
        ignoring case against the 13 switchable controls. Any other id changes nothing. */
    void setParameterEnabled (const juce::String& id, int enabled);
    /** False only for a switchable control that is switched off. */
    bool isParameterEnabled (juce::String id) const;

    /** Sets the five bands' output-level displays straight to their resting values, with no
        glide left (the editor after a preset load or an A/B switch). Any thread: each band's
        audio thread applies it at its next block. */
    void resetBandLevels() noexcept
    {
        for (auto& band : bands)
            band.resetLevel();
    }

    /** Starts (1000 ms) or stops the timer that writes the preset's modified marker. The preset
        bar uses these rather than the timer itself, so the audio thread can see whether it runs
        without touching the timer list. */
    void startModifiedMarkerTimer();
    void stopModifiedMarkerTimer();

    //==============================================================================
    // Meters (dB). Readers: the editor on the message thread.
    /** Side 0 input, any other side output; channel 0 left, any other right. A pending peak is
        returned once, then the slot rests at the floor. */
    float getPeakLevel (int side, int channel);
    /** Side 0 input, 1 output; channel 0 left, 1 right (the left meter on a mono bus); anything
        else the floor. */
    float getVuLevel (int side, int channel);
    /** The held gain change of dynamic band 0 to 4 in dB (the meters' glow); 0 for other bands. */
    double getBandLevelValue (int band) const noexcept;
    /** The bandwidth limiter's gain reduction in dB (jumps up, falls over 2 s of audio). */
    double getBWLimiterGainReduction() const noexcept { return limiter.getShownDb(); }
    /** The output gain of the audio dimming transition at the end of the last block (1 when none
        runs). */
    float getDimGain() const noexcept { return dimGain.load (std::memory_order_relaxed); }
    /** Whether the host's transport played at the last block (false without a play head). */
    bool isHostPlaying() const noexcept { return hostIsPlaying.load (std::memory_order_relaxed); }

    /** A read-only view of the chain's stages and the settings they hold (see ChainView). */
    ChainView chainView() const noexcept;

    /** DLY Speed's index (0 ... 3) as the echo's delay time in seconds; 0 for an unknown index. */
    static float echoSpeedToSeconds (int index) noexcept;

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

    /** Timer ids of the processor. */
    enum TimerIds {
        modifiedMarkerTimer = 1, ///< writes the modified marker (preset bar)
        requestTimer = 2,        ///< carries out work the audio thread asked for
        vuTimer = 17             ///< moves the VU meters
    };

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

    /** Every parameter id with its default in the parameter's own range (state restores). */
    juce::NamedValueSet parameterDefaults() const;

    //==============================================================================
    // Block path (audio thread): PluginProcessor.cpp and ProcessorChain.cpp.
    /** The echoes' blend and the host's play state, at the start of every block. */
    void beginBlock (int numSamples);
    void processInternal (juce::AudioBuffer<double>& buffer);
    void processChain (juce::AudioBuffer<double>& buffer);
    // The tape block's three stretches, in chain order.
    /** Lo-fi equaliser, input trim, the five bands, the level morph, bias high shelves, tape
        engine, wow and flutter, and the two tape echoes. */
    void processBandsEngineAndEchoes (juce::AudioBuffer<double>& work, const juce::AudioBuffer<double>& sidechain);
    /** Bias low shelves, the tape-bias stage, the two saturators, the post-drive peak, the side
        gain's target and (in its early position) the stereo stage. */
    void processBiasDriveAndSideGain (juce::AudioBuffer<double>& work);
    /** Hiss, the formula trim after the tape block and the output trim. */
    void processHissAndTrims (juce::AudioBuffer<double>& work);
    void processWowAndFlutter (juce::AudioBuffer<double>& work);
    /** The targets of the switches that reconfigure the chain, at the start of a block. */
    void beginSwitchFades (int numSamples) noexcept;
    void processHiss (juce::AudioBuffer<double>& work);
    void setSideGainTarget();
    bool mainBusIsStereo() const noexcept;

    using TapeSwitch = ChainView::TapeSwitch;
    int tapeSwitch (TapeSwitch which) const noexcept { return tapeSwitchState[(size_t) which].load (std::memory_order_relaxed); }
    /** True while the tape block runs. Mind the texts: Tape SW off reads "THRU", the state in
        which the signal goes through the tape block; "ON" takes the tape block out. The chain
        asks this rather than comparing the switch with 0 or 1 at each place. */
    bool tapeBlockRuns() const noexcept { return tapeSwitch (TapeSwitch::tape) == 0; }

    /** Converts a float block into the preallocated double buffer (or a fresh one, once, when the
        host sends more than it prepared for). Same values as toDoubleBuffer. */
    juce::AudioBuffer<double>& convertToDouble (const juce::AudioBuffer<float>& source);
    void writeBackToFloat (const juce::AudioBuffer<double>& source, juce::AudioBuffer<float>& destination) noexcept;

    //==============================================================================
    // Preparation: ProcessorPreparation.cpp.
    juce::dsp::ProcessSpec processSpec() const noexcept;
    /** Every stage of the chain for the sample rate, block size and channels, with its fixed
        settings. */
    void prepareStages (const juce::dsp::ProcessSpec& spec);
    /** After the replay: the trims, the bands' first settings, the lo-fi cut-offs, the switches
        and the echoes start where the settings put them, with no glide. */
    void settleAfterReplay (const juce::dsp::ProcessSpec& spec);
    void prepareScratch (const juce::dsp::ProcessSpec& spec);
    void prepareTapeEchoes (const juce::dsp::ProcessSpec& spec);
    void prepareGainRamps();
    void prepareTapeBiasStage (const juce::dsp::ProcessSpec& spec);
    void preparePostDrivePeak (const juce::dsp::ProcessSpec& spec);
    void prepareEQs (const juce::dsp::ProcessSpec& spec);
    void readGlobalOptionsAtPreparation();


    //==============================================================================
    // Parameter changes: ProcessorParameters.cpp.
    /** Asks for the tape switches to be taken over (at the audio thread's next block start, or at
        once where no block can run). */
    void applyTapeSwitches();
    /** Takes Tape SW, Formula SW and IPS SW over into tapeSwitchState, restarts the morph's
        history and sets the trims and the tape shelf. Audio thread (or preparation). */
    void applyTapeSwitchesNow();
    void updateLatency();
    void updateTapeBiasEQs (float leftOffset, float rightOffset);
    /** The top of DLY Offset's range, in hundredths of a second. */
    static constexpr float maxDelayOffset = 10.0f;

    /** Marks the calling thread as preparing: the host may be told about the latency at once. */
    struct ScopedPreparation
    {
        ScopedPreparation() noexcept;
        ~ScopedPreparation() noexcept;
    };

    void requestSetting (std::uint32_t bits) noexcept;
    /** Applies every requested setting. Audio thread at block start, or preparation. */
    void applyPendingSettings();
    void applyEchoSettings (std::uint32_t bits);
    void applyModulationSettings (std::uint32_t bits);
    void applyFilterSettings (std::uint32_t bits);

    /** Work asked for from a thread that may not do it (queue a job, start a timer); done by the
        message thread's request timer. */
    void requestMessageThreadWork (std::uint32_t bits) noexcept;
    void runRequestedMessageThreadWork();
    void queueHissDimOptionWrite();
    enum MessageThreadWork : std::uint32_t {
        workHissDimOption = 1u << 1,
        workLatency = 1u << 2
    };

    /** Internal settings from the level morph (index 0 to 80) and the chain's limiter override. */
    void setInternalParameter (int index, float value);
    InternalParameters::Controls morphControls() const noexcept;
    void resendMorphControl (InternalParameterMap::MorphControl control) noexcept;
    float internalValue (int index) const noexcept { return internalParameters.getValue (index); }
    using StageSetting = InternalParameterMap::StageSetting;
    /** The value of a tape-stage setting the level morph sends (or the chain overrides). */
    float stageValue (StageSetting setting) const noexcept { return internalValue (InternalParameterMap::indexOf (setting)); }
    void setStageSetting (StageSetting setting, float value) { setInternalParameter (InternalParameterMap::indexOf (setting), value); }

    /** What the internal settings drive, on the processor's objects; also where the level morph
        hands its passes. */
    class InternalStages final : public InternalParameters::Stages,
                                 public LevelMorph::Receiver
    {
    public:
        explicit InternalStages (PluginProcessor& p) : owner (p) {}
        void receivePass (const LevelMorph::Setting* settings, int count) override;
        void updateLatency() override;
        void setBandParameter (int band, int setting, float value) override;
        void setSlowWowDepth (double percent) override;
        void setSlowWowRate (double percent) override;
        void setTapeEngineHarmonics (float value) override;
        void setFilterStageShaping (double drive, double levelDb) override;
        void setBiasFiltersActive (bool active) override;
        void updateTapeBiasEQs() override;
        void setLimiterThreshold (float thresholdDb) override;
        void setLimiterRelease (float releaseMs) override;
        void setSaturatorDrive (float drive) override;
        double randomFraction() override;

    private:
        PluginProcessor& owner;
    };

    //==============================================================================
    // The value members, effective values and enable flags the parameter listener keeps.
    ParameterValues values;

    // Guards the state tree against the host's state calls on other threads (no undo manager:
    // nothing in the program undoes, and a history would only grow).
    juce::CriticalSection stateLock;

    // The stage settings the level morph sends (indexes 65 to 80) with their dispatch.
    InternalParameters internalParameters;

    // Integer copies of Tape SW, Formula SW and IPS SW the chain runs with (applyTapeSwitchesNow),
    // in TapeSwitch order.
    std::array<std::atomic<int>, 3> tapeSwitchState {};

    juce::AudioProcessorValueTreeState parameters;

    // Written by preparation, read by timers and parameter changes on other threads.
    std::atomic<double> currentSampleRate { 44100.0 };
    std::atomic<int> currentBlockSize { 512 };
    std::atomic<int> currentNumChannels { 2 };
    juce::AudioBuffer<double> workBuffer;

    ProcessorMeters meters;

    std::unique_ptr<DryWetStage> outputMix;
    std::array<SubProcessor, 5> bands;
    TapeEngine tapeEngine;
    std::array<WowFlutterUnit, 2> wowFlutterUnits; // [0] Mod. Mode on ("Slow"), [1] off
    static constexpr float modulationLatencyMs = 1.1f;
    BypassPath bypassPath;   // the dry block under Bypass, at the latency
    TapeOutPath tapeOutPath; // the way round the tape block, at its latency
    StkContext dspContext;
    // The echo under DLY SW. Its line holds DLY Ips' longest time swung by full modulation depth,
    // its offsets DLY Offset's longest.
    UserEcho userEcho { dspContext, (float) (echoSpeedToSeconds (0) * (1.0 + stk::BBDelay::modulationSwing)),
                        (double) (maxDelayOffset / 100.0f) };
    std::unique_ptr<K_614> fixedEcho; // always in the chain
    ChainSwitches switches;           // the crossfaded switches that reconfigure the chain (audio thread)
    // The level trims around the tape block by (F, I), ramped (audio thread).
    std::array<GainRamp, 2> pairTrims;
    std::array<std::unique_ptr<GainRamp>, 2> gainRamps; // [0] Input, [1] Output
    StereoWidthStage stereoWidth;

    std::unique_ptr<CrossFeedFilterStage> filterStage;

    std::unique_ptr<MidSideStage> midSideStage;

    TapeBiasStage tapeBias;
    DualDrive dualDrive { dspContext };
    HissGenerator hiss { dspContext };
    ModBiquad postDrivePeak { ModBiquad::peak };
    LimiterStage limiter;

    LofiStage lofi;
    ShelfStage shelves;
    ModBiquad tapeHighShelf { ModBiquad::highShelf };
    ModBiquad biasLowShelves[2] { ModBiquad (ModBiquad::lowShelf), ModBiquad (ModBiquad::lowShelf) };
    ModBiquad biasHighShelves[2] { ModBiquad (ModBiquad::highShelf), ModBiquad (ModBiquad::highShelf) };

    LevelMorph levelMorph; // owns the level history
    InternalStages internalStages { *this };

    static constexpr int fxDimDefault = 1;
    std::atomic<float> dimGain { 1.0f }; // the sequence's gain at the end of the last block, for readers
    DimmingSequence dimming;             // audio thread
    std::atomic<bool> hostIsPlaying { false };
    std::array<std::unique_ptr<GainRamp>, 2> formulaTrims; // around the tape block

    std::atomic<std::uint32_t> pendingSettings { 0 };
    std::atomic<std::uint32_t> pendingMessageThreadWork { 0 };
    std::atomic<int> requestedLatency { 0 };

    // The message thread, recorded at construction: asking the message manager takes a lock.
    std::atomic<juce::Thread::ThreadID> messageThread { nullptr };
    bool isMessageThread() const noexcept;
    bool mayTalkToHostNow() const noexcept;
    std::atomic<bool> modifiedMarkerTimerRunning { false };

    // Per-block copies, sized in preparation.
    ScratchBuffer sidechainScratch;

    // Conversion buffer of the single-precision path, sized in prepareToPlay.
    juce::AudioBuffer<double> floatPathBuffer;

    juce::ThreadPool threadPool;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};

/** A new buffer of the other precision with the same shape, holding the source's values. */
juce::AudioBuffer<double> toDoubleBuffer (const juce::AudioBuffer<float>& source);
juce::AudioBuffer<float> toFloatBuffer (const juce::AudioBuffer<double>& source);
