#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

#include "VuMeterRamp.h"

/**
    The processor's level meters (dB): four peak slots and four VU meters, 0 input left, 1 input
    right, 2 output left, 3 output right. A peak is the mean of the last few blocks' RMS levels.

    Threads: prepare() runs in preparation; the update calls on the audio thread; the readers and
    advanceVu() on the message thread (the editor, the VU timer). No locks: the slots are atomics,
    the histories belong to the audio thread and the VU ramps to the message thread.
*/
class ProcessorMeters
{
public:
    /** The level every meter rests at. */
    static constexpr float floorDb = -63.0f;

    ProcessorMeters();

    /** busChannels: the output bus's channels (a mono bus meters its one channel twice). */
    void prepare (const juce::dsp::ProcessSpec& spec, int busChannels);

    /** The block's level into peak slot 0 to 3, from channel 0 or 1 (0 on a mono bus). */
    void updatePeak (const juce::AudioBuffer<double>& buffer, int channel, int slot) noexcept;
    /** The block's magnitude on the channel into VU meter 0 to 3 (the floor for a missing channel). */
    void updateVu (const juce::AudioBuffer<double>& buffer, int channel, int meter, int busChannels) noexcept;

    /** Side 0 input, any other side output; channel 0 left, any other right. A pending peak is
        returned once, then the slot rests at the floor. */
    float getPeakLevel (int side, int channel) noexcept;
    /** Side 0 input, 1 output; channel 0 left, 1 right (the left meter on a mono bus); anything
        else the floor. */
    float getVuLevel (int side, int channel, int busChannels) noexcept;
    /** Moves the VU meters on by one 50 ms tick. */
    void advanceVu (double sampleRate) noexcept;

    /** How many blocks a peak is averaged over. */
    int getHistoryLength() const noexcept { return historyLength; }

private:
    std::array<std::atomic<double>, 4> peakLevels;
    std::array<std::atomic<double>, 4> peakLevelsShown;
    std::array<std::atomic<bool>, 4> peakPending;
    std::array<juce::Array<float>, 4> histories; // audio thread only
    int historyLength = 8;
    int numChannels = 2;
    std::array<VuMeterRamp, 4> vuLevels;

    JUCE_DECLARE_NON_COPYABLE (ProcessorMeters)
};
