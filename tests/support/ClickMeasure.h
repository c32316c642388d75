#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    How loud a change clicks: the peak of the output through an 8th-order 5 kHz Butterworth
    high-pass within a window after the change, in dB relative to the amplitude of the 1 kHz tone
    the output carries. A steady 1 kHz tone lies far below the high-pass's corner, so what passes
    is the spray of a step, a kink or a gap.
*/
namespace clickmeasure
{
constexpr double toneHz = 1000.0;
constexpr double cornerHz = 5000.0;
constexpr double windowSeconds = 0.4;
/** Clean controls measure about -52 dB or lower; a switch must stay at or below this. */
constexpr double limitDb = -50.0;

/** The whole buffer through the high-pass (one channel), from a settled filter at sample 0. */
juce::AudioBuffer<double> highPassed (const juce::AudioBuffer<double>& signal, int channel, double sampleRate);

/** The click of a change at `changeSample` (peak of the high-passed channel over the window),
        in dB re `toneAmplitude`. */
double clickDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate, int changeSample,
                double toneAmplitude, double window);

/** The click re the 1 kHz amplitude measured over the 0.1 s before the change. */
double clickDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate, int changeSample,
                double window = windowSeconds);

/** The lowest 5 ms RMS (dB) of one channel over [start, start + length), in windows moving
        by 1 ms. */
double lowestShortRmsDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate,
                         int start, int length);
}
