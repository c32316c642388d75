#pragma once

#include <memory>

#include "K_652.h"

/**
    Two cubic saturators in series that share one drive control of 0 to 2: the first stage takes the
    part up to 1, the second the part above 1 (0.4 drives (0.4, 0), 1.5 drives (1, 0.5)).

    Threads as for K_652: setDrive() from any thread, prepare() while nothing is processed,
    process() on the audio thread.
*/
class DualDrive
{
public:
    explicit DualDrive (StkContext& context);

    /** Prepares both stages, puts them in cubic mode with 15 Hz DC trackers (which also becomes the
        class-wide K_652 DC frequency) and sets both drives to 0. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Splits a drive of 0 ... 2 over the two stages. */
    void setDrive (float x) noexcept;

    /** For each channel and sample: stage 1, then stage 2. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    K_652& getStage1() noexcept { return *stage1; }
    K_652& getStage2() noexcept { return *stage2; }

private:
    StkContext& context;
    // The DC trackers' cutoff of both stages, in Hz.
    float dcFrequency = 15.0f;
    // Declared in this order so that stage 2 is destroyed first.
    std::unique_ptr<K_652> stage1, stage2;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DualDrive)
};
