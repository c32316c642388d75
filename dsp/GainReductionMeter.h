#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/**
    The gain reduction a stage gives, for a meter: the drop in mean RMS level (dB, each level no
    lower than -100 dB) from a block before the stage to the same block after it. A larger
    reduction is shown at once; a smaller one is glided to linearly over two seconds of audio, so
    the meter jumps up and falls back slowly.

    Threads: prepare() runs while nothing is processed; measureInput() and measureOutput() run on
    the audio thread, once each per block, around the stage. getShownDb() may be read from any
    thread (the editor's meter).
*/
class GainReductionMeter
{
public:
    /** Sets the fall time for the rate and rests the meter at 0 dB. */
    void prepare (double sampleRate);

    /** Takes the block's level before the stage. */
    void measureInput (const juce::AudioBuffer<double>& block) noexcept;
    /** Takes the block's level after the stage and moves the meter on by its length. */
    void measureOutput (const juce::AudioBuffer<double>& block) noexcept;

    /** The reduction in dB after the last block (audio thread). */
    double getCurrentDb() const noexcept { return reduction.getCurrentValue(); }
    /** The same value, for readers on other threads. */
    double getShownDb() const noexcept { return shownDb.load (std::memory_order_relaxed); }

private:
    static float levelDb (const juce::AudioBuffer<double>& block) noexcept;

    static constexpr double fallSeconds = 2.0;

    float inputDb = -100.0f;
    juce::SmoothedValue<double, juce::ValueSmoothingTypes::Linear> reduction;
    std::atomic<double> shownDb { 0.0 };
};
