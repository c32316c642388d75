#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/**
    A one-channel ballistic envelope with attack and release times, following either the square
    of the input (RMS, the default: the square root is returned) or its absolute value (peak).

    Coefficients: c (t) = exp (expFactor / t), 0 for t < 0.001 ms, with
    expFactor = -2 pi x timeBase / sampleRate. With timeBase 1000 a time t is the time constant in
    milliseconds.

    Thread rules: one thread at a time (the band detectors use it on the audio thread, the meters
    on the message thread).
*/
class EnvelopeFollower
{
public:
    /** Level types. */
    enum LevelType { peakLevel = 0, rmsLevel = 1 };

    EnvelopeFollower() noexcept;

    /** Takes the sample rate, recomputes both coefficients and zeroes the state. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept;

    /** expFactor from timeBase and the sample rate; both coefficients recomputed. */
    void updateTimeConstants() noexcept;

    /** Times in ms; the coefficient is recomputed with the current expFactor. */
    void setAttackTime (double ms) noexcept;
    void setReleaseTime (double ms) noexcept;

    /** timeBase 1000 makes times time constants in ms; 100 makes them ten times slower. */
    void setTimeBase (float newTimeBase) noexcept;
    /** rmsLevel (1) or any other value for peak. */
    void setLevelType (int newLevelType) noexcept { levelType = newLevelType; }

    /** Zeroes the state. */
    void reset() noexcept { state = 0.0f; }

    /** One step: the envelope of the input so far. */
    double processSample (double x) noexcept
    {
        const double v = levelType == rmsLevel ? x * x : std::abs (x);
        const double c = v > (double) state ? attackCoefficient : releaseCoefficient;
        const double next = ((double) state - v) * c + v;
        state = (float) next;
        return levelType == rmsLevel ? std::sqrt (next) : next;
    }

    double getAttackTime() const noexcept { return attackTime; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getExpFactor() const noexcept { return expFactor; }
    double getSampleRate() const noexcept { return sampleRate; }
    float getState() const noexcept { return state; }

    /** The coefficient of a time in ms for an expFactor. */
    static double coefficientFor (double expFactor, double ms) noexcept
    {
        return ms >= minTime ? std::exp (expFactor / ms) : 0.0;
    }

    /** Times below this (ms), or not a number, give an instant envelope. */
    static constexpr double minTime = 0.001;

private:
    float timeBase = 1000.0f;
    float state = 0.0f;
    double sampleRate = 44100.0;
    double expFactor = -0.142;
    double attackTime = 1.0;
    double releaseTime = 100.0;
    double attackCoefficient;
    double releaseCoefficient;
    int levelType = rmsLevel;
};
