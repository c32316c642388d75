#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "BWLimiter.h"
#include "Decibels.h"
#include "DynamicsDetector.h"
#include "K_652.h"
#include "LastResult.h"
#include "ModBiquad.h"
#include "stk/StkContext.h"

/**
    The tape block: a compressor keyed by a filtered copy of the input, with saturation that
    follows its gain reduction, a brick-wall limiter in front, a small band enhancement, a tape
    saturator, an added-harmonics stage and a slow random drift of drive and band filters.

    A block passes: input gain; limiter; detection filtering; band enhancement; compression with
    gain-reduction-driven saturation; tape saturation and trim; random drift; dry/wet mix; added
    harmonics; output trim and gain. It runs at the host rate and adds no latency.

    Settings are a table of 64 indexed values (see Setting), set with setParameter(). The engine
    runs the one configuration of tapeEngineDefaults, which prepare() applies; only the harmonics
    amount (index 35) changes while the plug-in runs.

    Thread rules:
    - Construction, reset(), prepare() and setClock(): message thread, never while a block runs.
    - setParameter(): any thread, also while a block runs. The value is stored atomically and
      what it drives (filter coefficients, detector and saturator settings) is updated by the
      audio thread at the start of the next block, so one thread only ever writes the stages.
    - process(): audio thread; never allocates for blocks up to the prepared size, takes no lock.
*/
class TapeEngine
{
public:
    /** Setting indexes with an effect in this configuration. Indices 1, 2, 5, 6, 13, 22 to 24,
        39, 40, 42, 47 to 50, 58 and 61 are stored but drive nothing; 29, 41 and 64 and anything
        outside 0 ... 63 are ignored. */
    enum Setting {
        detectionHighPassFrequency = 0, ///< Hz; the high-pass is skipped below 10 Hz
        dryMix = 3,                     ///< share of the engine input in the output, 0 ... 1
        inputGainOff = 4,               ///< 0: the input gain applies
        detectorThreshold = 7,          ///< dB
        detectorRatio = 8,
        detectorAttack = 9,     ///< seconds (stored in double precision)
        detectorRelease = 10,   ///< seconds (stored in double precision)
        detectorRange = 11,     ///< deepest gain reduction, dB
        detectorKnee = 12,      ///< dB
        dynamicSaturation = 14, ///< > 0.5: saturation follows the gain reduction
        band0Amount = 15,
        band0Frequency = 16,
        band1Amount = 17,
        band1Frequency = 18,
        autoRelease = 19, ///< non-zero: release from the crest factor
        autoAttack = 20,  ///< non-zero: attack from the crest factor
        outputTrim = 21,  ///< dB
        band2Amount = 25,
        band2Frequency = 26,
        band3Amount = 27,
        band3Frequency = 28,
        band0Mode = 30, ///< 0 shelf on the target, 1 band-pass added to it
        band1Mode = 31,
        band2Mode = 32,
        band3Mode = 33,
        limiterThreshold = 34, ///< dB
        harmonicsAmount = 35,
        envelopeTimeBase = 36, ///< mapped to 100 + 90 x v, within 10 ... 1000
        limiterOff = 37,       ///< 0: the limiter runs
        detectorMode = 38,     ///< 1 downward expander, otherwise compressor
        band0Enable = 43,
        band1Enable = 44,
        band2Enable = 45,
        band3Enable = 46,
        tapeDrive = 51,
        attackScale = 52,         ///< automatic attack factor, mapped from -10 ... 10
        releaseScale = 53,        ///< automatic release factor, mapped from -10 ... 10
        inputGain = 54,           ///< dB
        outputGain = 55,          ///< dB
        chainOrder = 56,          ///< 0: mix, harmonics, trim and gain in that order
        detectionFilterType = 57, ///< 0: the detection signal passes the high-pass
        harmonicsPlacement = 59,  ///< 1: harmonics are added to the mixed output
        dcBlockMode = 60,         ///< 0: every saturator's DC tracker at 3 Hz
        randomAttack = 62,        ///< re-time the attack at falling level crossings
        randomRelease = 63        ///< re-time the release at rising level crossings
    };

    /** Size of the settings table (indices 0 ... 63). */
    static constexpr int numSettings = 64;
    /** Number of band groups (0, 1 on the work signal, 2, 3 on the detection signal). */
    static constexpr int numBands = 4;

    /** The millisecond counter that paces the drift. Differences are taken modulo 2^32, so a
        counter that wraps keeps the drift going. */
    using Clock = std::function<juce::uint32()>;

    TapeEngine();
    ~TapeEngine();

    /** Sets the saturator modes (dynamic: cubic, fold; tape: fold, cubic), re-arms the limiter
        (threshold from index 34, release 10 ms) and clears the detector's envelope. Call it before
        prepare(), as the processor does: prepare() relies on the modes it sets. Message thread. */
    void reset();

    /** Binds the engine to a sample rate, block size and channel count, prepares every stage,
        sizes the scratch buffers (allocates) and applies every entry of tapeEngineDefaults.
        Message thread, never while a block runs. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Stores a setting. What it drives is updated at the start of the next block (or at once by
        prepare() and applyPendingSettings()). Any thread; never blocks or allocates. */
    void setParameter (int index, float value) noexcept;

    /** Stores every entry of tapeEngineDefaults again (indices past the table get 0); taken at the
        next block, as setParameter() values are. Any thread; never blocks or allocates. */
    void setDefaultSettings() noexcept;

    /** The stored value of a setting (0 for an index that holds nothing). Any thread. */
    float getParameter (int index) const noexcept;

    /** Updates what the settings stored since the last block drive. process() does this first;
        call it directly only on the thread that processes, or while nothing processes. */
    void applyPendingSettings() noexcept;

    /** Processes the first numChannels channels of the block in place (further channels stay as
        they are; a block with fewer channels is processed on the channels it has). An empty block
        changes nothing. Audio thread. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Replaces the drift's millisecond counter; null restores the default, which counts the
        audio processed since preparation (samples / rate, in ms), so an offline bounce drifts as
        playback does. Message thread, before processing; tests drive the drift with it. */
    void setClock (Clock newClock);

    /** Reseeds the generator behind the jitter of the dynamic saturation (seeded randomly at
        construction), for reproducible runs. Not while a block runs. */
    void setRandomSeed (juce::int64 seed) noexcept { random.setSeed (seed); }

    //==============================================================================
    // Inspection (tests, meters). Read from the audio thread or while nothing processes.

    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    const StkContext& getContext() const noexcept { return context; }
    float getHarmonicsGain() const noexcept { return harmonicsGain; }
    const K_652& getDynamicSaturator (int i) const noexcept { return *dynamicSaturators[i & 1]; }
    const K_652& getTapeSaturator (int i) const noexcept { return *tapeSaturators[i & 1]; }
    const K_652& getHarmonicsSaturator (int i) const noexcept { return *harmonicsSaturators[i & 3]; }
    const BWLimiter& getLimiter() const noexcept { return *limiter; }
    const DynamicsDetector& getDetector() const noexcept { return *detector; }
    const ModBiquad& getDetectionHighPass() const noexcept { return *detectionHighPass; }
    const ModBiquad& getShelf (int group) const noexcept { return *bandFilters[group & 3].shelf; }
    const ModBiquad& getBandPass (int group) const noexcept { return *bandFilters[group & 3].bandPass; }
    float getCurrentDrift() const noexcept { return currentDrift; }
    float getAppliedDrift() const noexcept { return appliedDrift; }
    float getCurrentFilterDrift() const noexcept { return currentFilterDrift; }
    float getAppliedFilterDrift() const noexcept { return appliedFilterDrift; }

private:
    struct BandGroup
    {
        std::unique_ptr<ModBiquad> shelf;
        std::unique_ptr<ModBiquad> bandPass;
    };

    /** Values every block reads, taken from the settings once at its start. */
    struct BlockSettings
    {
        bool applyInputGain;
        double inputGain;
        bool limiterOn;
        bool detectionHighPassOn;
        bool dynamicSaturationOn;
        double tapeTrim;
        float dryShare;
        bool harmonicsOn;
        double outputTrim;
        double outputGain;
        bool autoAttackOn;
        bool autoReleaseOn;
        bool bandOn[numBands];
        float bandMode[numBands];
        float bandAmount[numBands];
    };

    static bool isStored (int index) noexcept;
    void markPending (int index) noexcept;
    void applySetting (int index) noexcept;
    /** The detector and envelope settings, for applySetting. */
    void applyDetectorSetting (int index, float value) noexcept;
    float setting (int index) const noexcept;
    void setBandFilter (int group) noexcept;
    void setBandOffsets (float offset) noexcept;
    void prepareFilters();
    void setTapeDrive (double x) noexcept;
    void setHarmonicsAmount (float x) noexcept;
    void setDetectorAttackFromSetting() noexcept;
    void setDetectorReleaseFromSetting() noexcept;

    BlockSettings readBlockSettings() noexcept;
    void sizeScratch (int numChannels, int numSamples);
    void processChain (int numChannels, int numSamples, const BlockSettings& block) noexcept;
    void processLimiter() noexcept;
    void processBands (int numChannels, int numSamples, const BlockSettings& block) noexcept;
    void processDynamics (int numChannels, int numSamples, const BlockSettings& block) noexcept;
    void processTapeSaturation (int numChannels, int numSamples, const BlockSettings& block) noexcept;
    void applyDrift() noexcept;
    void processHarmonics (int numChannels, int numSamples) noexcept;

    //==============================================================================
    StkContext context;
    juce::AudioBuffer<double> detectionBuffer;
    std::atomic<float> settings[numSettings];
    // Attack and release times are kept in double precision.
    std::atomic<double> detectorAttackSeconds { 0.0 };
    std::atomic<double> detectorReleaseSeconds { 0.0 };
    juce::AudioBuffer<double> workBuffer;
    std::unique_ptr<K_652> dynamicSaturators[2];
    std::unique_ptr<K_652> tapeSaturators[2];
    std::unique_ptr<BWLimiter> limiter;
    BandGroup bandFilters[numBands];
    float shelfQ[numBands] { 0.907f, 0.707f, 0.707f, 0.707f };
    float bandPassQ[numBands] { 0.4f, 0.4f, 0.4f, 0.4f };
    juce::Random random;
    std::unique_ptr<DynamicsDetector> detector;
    float currentDrift = -1.0f;
    float appliedDrift = -1.0f;
    juce::uint32 appliedDriftTime = 0;
    float currentFilterDrift = -1.0f;
    float appliedFilterDrift = -1.0f;
    juce::uint32 appliedFilterDriftTime = 0;
    juce::AudioBuffer<double> harmonicsBuffers[2];
    std::unique_ptr<K_652> harmonicsSaturators[4];
    float harmonicsGain = 1.0f;
    std::unique_ptr<ModBiquad> detectionHighPass;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    // Scratch of the block: the engine's input after the input gain, the band copies and the
    // mono sum of the detection signal. Sized in prepare().
    juce::AudioBuffer<double> engineInput;
    juce::AudioBuffer<double> bandCopies[numBands];
    juce::AudioBuffer<double> monoBuffer;
    // The input gain, tape trim, output trim and output gain of the blocks.
    // A level's gain (10^(dB / 20), 0 at the floor) for the input gain, the tape trim and the
    // output trim and gain, which mostly stay as they were.
    LastResult<float, decibels::gainOfDbDivided> blockGains[4];

    // Settings stored but not yet applied to the stages, one bit per index.
    std::atomic<std::uint64_t> pendingSettings { 0 };
    // The drift has not been applied yet: the first block applies it whatever the clock reads.
    bool driftPending = true;
    bool filterDriftPending = true;
    Clock clock;
    juce::uint64 processedSamples = 0; // since preparation: the default clock
    juce::uint32 processedMilliseconds() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapeEngine)
};
