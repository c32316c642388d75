/*
 * Turns the audible side effect of a change into a number. One channel is copied and high-passed
 * from its first sample, then the peak after the change is set against the tone's amplitude, which
 * is either given or measured just before the change. A separate measure finds the quietest short
 * stretch of a range, which exposes dropouts.
 */
#include "ClickMeasure.h"

#include <juce_dsp/juce_dsp.h>

#include "TestSignals.h"

namespace clickmeasure
{
juce::AudioBuffer<double> highPassed (const juce::AudioBuffer<double>& signal, int channel, double sampleRate)
{
    const int n = signal.getNumSamples();
    juce::AudioBuffer<double> out (1, n);
    out.copyFrom (0, 0, signal, channel, 0, n);

    // Order 8 comes back as second-order sections. Each pass of the loop filters the previous
    // one's output in place, so together they form the whole filter.
    const auto sections = juce::dsp::FilterDesign<double>::designIIRHighpassHighOrderButterworthMethod (cornerHz, sampleRate, 8);
    for (const auto& coefficients : sections)
    {
        juce::dsp::IIR::Filter<double> filter (coefficients);
        filter.reset();
        auto* x = out.getWritePointer (0);
        for (int i = 0; i < n; ++i)
            x[i] = filter.processSample (x[i]);
    }
    return out;
}

double clickDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate, int changeSample,
                double toneAmplitude, double window)
{
    const auto filtered = highPassed (signal, channel, sampleRate);
    // The window is cut at the end of the signal: at 48 kHz, 0.4 s is 19200 samples, but a change
    // at 40000 of 48000 leaves 8000.
    const int length = juce::jmin ((int) (window * sampleRate), signal.getNumSamples() - changeSample);
    const double peak = testsignals::peak (filtered, 0, changeSample, length);
    return testsignals::toDb (peak / toneAmplitude);
}

double clickDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate, int changeSample, double window)
{
    // At 48 kHz this is 4800 samples, or 100 whole cycles of the tone. The change must lie at
    // least that far into the signal.
    const int length = (int) (0.1 * sampleRate);
    const double tone = testsignals::amplitudeAt (signal, channel, toneHz, sampleRate, changeSample - length, length);
    return clickDb (signal, channel, sampleRate, changeSample, tone, window);
}

double lowestShortRmsDb (const juce::AudioBuffer<double>& signal, int channel, double sampleRate, int start, int length)
{
    const int window = (int) (0.005 * sampleRate);
    // At 48 kHz the window is 240 samples and the hop 48. The minimum of 1 keeps the loop moving
    // at very low rates.
    const int hop = juce::jmax (1, (int) (0.001 * sampleRate));
    double lowest = 1.0e300;
    for (int i = start; i + window <= start + length; i += hop)
        lowest = juce::jmin (lowest, testsignals::rms (signal, channel, i, window));
    return testsignals::toDb (lowest);
}
}
