#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

#include "Rand15.h"
#include "stk/Noise.h"
#include "stk/StkContext.h"

/**
    Tape hiss: per channel, the positive half of white noise shaped by a fixed chain of shelves and
    peaks, scaled by the formula gain and by the Hiss level, and added to the block.

    The shaping chain of each channel, in order: high shelf 22 kHz (Q 0.45, +20.7 dB), low shelf
    19.546 Hz (Q 0.400005, +6.34 dB), peak 160.53 Hz (Q 0.2121, +21.25 dB), peak 5756.9 Hz (Q 0.707,
    +3.39 dB) and, while the extra shelf is on, high shelf 2 kHz (Q 0.707, +3 dB). Frequencies at or
    above 0.476 x the sample rate are made there, so the chain stays stable at every rate.

    The positive half of the noise has a mean (about -53 dBFS at Hiss 100 %, as loud as the hiss
    itself); a first-order high-pass at 3 Hz after the shaping takes that DC out, so the hiss
    never shifts the signal's offset (0.1 dB off at 20 Hz).

    The noise comes from the process-wide 15-bit generator: building the generator builds its two
    noise sources, each of which reseeds it from the clock. Channel 0 and channel 1 take alternate
    draws, sample by sample; process() claims a block's draws in one step.

    The level maps 0 ... 100 to -50 ... +15 dB (65 dB of range; 0 is quiet, not silent). With a
    formula gain of 0 the block passes unchanged.

    Threads: prepare() runs while nothing is processed (it makes the coefficients). The setters
    store relaxed atomics and may be called from any thread; process() reads them once per block on
    the audio thread and never allocates.
*/
class HissGenerator
{
public:
    explicit HissGenerator (StkContext& context);
    ~HissGenerator();

    /** Resets every shaping filter and the DC blockers and makes their coefficients for the given
        sample rate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Adds hiss to channels 0 and 1 (a mono buffer gets channel 0's hiss). Only in mode 0; in any
        other mode the block passes unchanged. */
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    /** Hiss level, 0 ... 100. */
    void setLevel (double newLevel) noexcept { level.store (newLevel, std::memory_order_relaxed); }
    /** Linear gain on the shaped noise. */
    void setFormulaGain (double gain) noexcept { formulaGain.store (gain, std::memory_order_relaxed); }
    /** Switches the fifth shaping filter (the 2 kHz shelf) in. */
    void setExtraHighShelf (bool on) noexcept { extraHighShelf.store (on, std::memory_order_relaxed); }
    /** 0 adds hiss; the construction mode 1 (and any other) adds nothing. */
    void setMode (int newMode) noexcept { mode.store (newMode, std::memory_order_relaxed); }

    double getLevel() const noexcept { return level.load (std::memory_order_relaxed); }
    double getFormulaGain() const noexcept { return formulaGain.load (std::memory_order_relaxed); }
    bool getExtraHighShelf() const noexcept { return extraHighShelf.load (std::memory_order_relaxed); }
    int getMode() const noexcept { return mode.load (std::memory_order_relaxed); }

    /** The level's gain: 10^((level x 0.65 - 50) / 20). */
    static double levelGain (double level) noexcept;

    /** Shaping filters per channel. */
    static constexpr int filtersPerChannel = 5;

private:
    /** One shaping filter's normalised coefficients (the same for both channels) and each
        channel's state, run as juce::dsp::IIR::Filter::processSample runs a second-order
        filter (transposed direct form II), inline. */
    struct ShapingStage
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        alignas (16) double state1[2] {};
        alignas (16) double state2[2] {};
    };

    template <int NumFilters>
    void shapeStereo (double* left, double* right, int numSamples, Rand15::Run& draws, double gain, double shapedGain) noexcept;
    template <int NumFilters>
    void shapeMono (double* data, int numSamples, Rand15::Run& draws, double gain, double shapedGain) noexcept;

    std::array<std::unique_ptr<stk::Noise>, 2> noise;
    std::array<ShapingStage, filtersPerChannel> shapingStages;

    /** The DC blocker of one channel: y = x - x1 + pole x y1. */
    struct DcBlocker
    {
        double previousInput = 0.0, previousOutput = 0.0;

        double process (double x, double pole) noexcept
        {
            const double y = x - previousInput + pole * previousOutput;
            previousInput = x;
            previousOutput = y;
            return y;
        }
    };
    std::array<DcBlocker, 2> dcBlockers;
    double dcBlockerPole = 0.0;
    std::atomic<double> level { 0.0 };
    std::atomic<int> mode { 1 };
    std::atomic<double> formulaGain { 0.0 };
    std::atomic<bool> extraHighShelf { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HissGenerator)
};
