#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>
#include <limits>

#include "LastResult.h"
#include "OnePoleLP.h"
#include "stk/StkContext.h"

/**
    The waveshaping saturator: out = (1 - d) x + shaper (d x), with the drive d in 0 ... 1.

    Two shapers: mode 0 runs a cubic soft clipper three times in a row (odd, saturating at
    +/-10^-0.2, slope about 2.13 at 0); mode 1 runs a nested sine fold whose DC is removed per
    channel by a one-pole tracker. The drive ramps linearly over 50 ms whenever it changes (once
    prepare() has given the ramps their length; before that, and in owners that never prepare, a new
    drive applies on the next sample).

    A new saturator leaves samples untouched until its first setDrive(). Only channels 0 and 1 are
    shaped; other channel numbers pass unchanged.

    Threads: setDrive(), setMode() and setDCBlockFrequency() may be called from any thread, also
    while the audio thread processes; they store atomics that the next sample picks up. prepare()
    runs while nothing is processed. tick(), processSample() and process() run on the audio thread
    and never allocate.
*/
class K_652
{
public:
    explicit K_652 (StkContext& context);
    virtual ~K_652() = default;

    /** Takes the rate (truncated to whole Hz), sets both DC-tracker poles from the class-wide DC
        frequency and gives both drive ramps a length of 50 ms, at 0. Mode, drive setting, tracker
        states and the active routine stay; the applied drive is 0 until the next setDrive(). */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Drive: values above 1e-4 give min (1, x), anything else (NaN too) 0. Starts a ramp from the
        applied drive on both channels and switches the saturator on. */
    void setDrive (float x) noexcept;
    /** The drive last set, after clamping. */
    float getDrive() const noexcept { return drive.load (std::memory_order_relaxed); }

    /** 0 selects the cubic shaper, 1 the fold; another value is stored but keeps the shaper.
        The same mode again does nothing. */
    void setMode (int m) noexcept;
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }

    /** Sets the class-wide DC-tracker frequency in Hz (read by every later prepare()) and this
        instance's two tracker poles from its context's rate. */
    void setDCBlockFrequency (float hz) noexcept;
    static float getDCBlockFrequency() noexcept { return dcBlockFrequency.load (std::memory_order_relaxed); }

    /** The per-sample entry: runs the current routine on one sample of a channel (0 left,
        1 right). Until the first setDrive() it leaves the sample as it is. */
    void tick (double* sample, int channel) noexcept
    {
        // The routine is the pass-through or the driven one: a test instead of a call through it.
        if (sampleRoutine.load (std::memory_order_relaxed) == &K_652::driven)
            processSample (sample, channel);
    }

    /** setDrive (x) and then tick (sample, channel), for an owner that drives the saturator
        sample by sample on the audio thread: the same samples and state, with no locked atomic
        step and no call through the routine's pointer. */
    void tickAtDrive (double* sample, int channel, float x) noexcept;

    /** Runs tick() over channels 0 and 1 of a buffer (further channels pass unchanged), the mode
        and the drive setting picked up once for the block. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** The driven routine: ramps the drive one step and shapes the sample. */
    void processSample (double* sample, int channel) noexcept;

    /** The shapers, for an already driven input. */
    double shapeCubic (double x, int channel) noexcept;
    double shapeFold (double x, int channel) noexcept;

    /** The drive applied to the last sample of a channel (0 or 1). */
    double getAppliedDrive (int channel) const noexcept { return driveRamp[channel == 1 ? 1 : 0].getCurrentValue(); }

    /** Output gains of the two shapers: 10^-0.2 and 10^0.2 in single precision. */
    static const float cubicOutputGain;
    static const float foldOutputGain;

    /** The fold's output for silence before DC removal: where the trackers start. */
    static constexpr double foldRestValue = -0.2590427;
    /** Drives at or below this count as off. */
    static constexpr float minDrive = 1.0e-4f;
    /** Length of the drive ramp in seconds. */
    static constexpr double driveRampSeconds = 0.05;

private:
    using SampleRoutine = void (*) (K_652&, double*, int);
    using Shaper = double (*) (K_652&, double, int);

    static void passThrough (K_652&, double*, int) noexcept {}
    static void driven (K_652& k, double* sample, int channel) noexcept { k.processSample (sample, channel); }
    static double cubic (K_652& k, double x, int channel) noexcept { return k.shapeCubic (x, channel); }
    static double fold (K_652& k, double x, int channel) noexcept { return k.shapeFold (x, channel); }

    /** Takes a new drive setting into a channel's ramp (audio thread). */
    void pickUpDrive (int channel) noexcept
    {
        const auto serial = driveSerial.load (std::memory_order_acquire);
        if (serial != appliedDriveSerial[channel])
        {
            appliedDriveSerial[channel] = serial;
            // The first sample after preparation starts at the drive already set, with no ramp
            // from 0: a signal that starts at once would otherwise swell for the ramp's length.
            if (startPending[channel])
                driveRamp[channel].setCurrentAndTargetValue (drive.load (std::memory_order_relaxed));
            else
                driveRamp[channel].setTargetValue (drive.load (std::memory_order_relaxed));
        }
        startPending[channel] = false;
    }

    /** The nested sine fold before DC removal. */
    static float foldOf (float x) noexcept;

    template <bool Fold>
    void processChannel (double* data, int numSamples, int channel) noexcept;

    std::atomic<float> drive { 0.5f };
    std::atomic<SampleRoutine> sampleRoutine { &K_652::passThrough };
    std::atomic<Shaper> shaper { &K_652::cubic };
    std::atomic<int> mode { 0 };
    OnePoleLP dcTracker[2];
    // Pole of both trackers; stored here so that another thread can set it while the audio thread runs.
    std::atomic<double> dcPole { 1.0 };
    int sampleRate = 44100;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> driveRamp[2];

    // Counts setDrive() calls, so each channel takes every new setting once (even a repeated value).
    std::atomic<std::uint32_t> driveSerial { 0 };
    std::uint32_t appliedDriveSerial[2] { 0, 0 };
    // The last fold input of each channel and what it folded to.
    LastResult<float, foldOf> lastFold[2];

    // Set by prepare(): the channel has not processed a sample since.
    bool startPending[2] { false, false };

    // Shared by every saturator in the process: whoever sets it last decides the cutoff of every
    // saturator prepared afterwards.
    static std::atomic<float> dcBlockFrequency;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K_652)
};
