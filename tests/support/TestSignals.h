#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <functional>

/** Signals to feed stages and the measurements tests make on what comes out. */
namespace testsignals
{
/** A sine of the given amplitude into every channel of a new buffer. */
juce::AudioBuffer<double> sine (double frequency, double sampleRate, int numSamples,
                                int numChannels = 2, double amplitude = 1.0, double phase = 0.0);

/** Zeros with one sample of `amplitude` at `position` in every channel. */
juce::AudioBuffer<double> impulse (int numSamples, int numChannels = 1, int position = 0, double amplitude = 1.0);

/** The same value in every sample of every channel. */
juce::AudioBuffer<double> constant (int numSamples, int numChannels, double value);

/** White noise from a fixed seed in [-amplitude, amplitude]. */
juce::AudioBuffer<double> noise (int numSamples, int numChannels, double amplitude, juce::int64 seed = 1);

/** Pink noise (-3 dB per octave, white noise from a fixed seed through a fixed filter), peak
        about `amplitude`. */
juce::AudioBuffer<double> pinkNoise (int numSamples, int numChannels, double amplitude, juce::int64 seed = 1);

/** The delay of `output` against `input` (channel 0, over [start, start + length)), 0 ... maxLag
        samples: the centre of the main peak of the cross-correlation of the two signals' first
        differences (the correlation-weighted mean of the lags around the largest value, down to
        half of it). For a fixed delay that is the
        delay; for a delay that swings it is the centre of the swing. */
double delayOf (const juce::AudioBuffer<double>& input, const juce::AudioBuffer<double>& output,
                int start, int length, int maxLag);

/** Hard material for finiteness checks: 1500-sample stretches of full-scale noise, noise 40 dB
        over full scale, silence and denormal-range noise, in turn. */
juce::AudioBuffer<double> stressSignal (int numSamples, int numChannels, juce::int64 seed);

/** RMS of one channel over [start, start + length) (length -1: to the end). */
double rms (const juce::AudioBuffer<double>& buffer, int channel, int start = 0, int length = -1);
/** Largest absolute value of one channel over the range. */
double peak (const juce::AudioBuffer<double>& buffer, int channel, int start = 0, int length = -1);
/** Amplitude of the component at `frequency` in the range (a single-bin DFT). */
double amplitudeAt (const juce::AudioBuffer<double>& buffer, int channel, double frequency,
                    double sampleRate, int start = 0, int length = -1);

double toDb (double gain);
double fromDb (double db);

/** Largest absolute difference between two buffers over the channels and samples both have. */
double maxDifference (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b);

/** True when both buffers have the same shape and the same bits in every sample. */
bool bitEqual (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b);

/** True when every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<double>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);

/**
        Gain in dB of a linear-in-steady-state process at one frequency: feeds `seconds` of sine
        through `process` (called on blocks of blockSize) and measures the last quarter.
    */
double gainDbAt (double frequency, double sampleRate,
                 const std::function<void (juce::AudioBuffer<double>&)>& process,
                 double seconds = 1.0, int blockSize = 512, int numChannels = 2, double amplitude = 0.1);

/** Runs `process` over `buffer` in blocks of `blockSize` (the last block may be shorter). */
void processInBlocks (juce::AudioBuffer<double>& buffer, int blockSize,
                      const std::function<void (juce::AudioBuffer<double>&)>& process);
}
