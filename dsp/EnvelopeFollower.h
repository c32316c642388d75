#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/**
    The time and coefficient half of a ballistic envelope, shared by EnvelopeFollower and
    MultiEnvelopeFollower: attack and release times and their coefficients.

    Coefficients: c (t) = exp (expFactor / t), 0 for t < 0.001 ms, with
    expFactor = -2 pi x timeBase / sampleRate. With timeBase 1000 a time t is the time constant in
    milliseconds; 100 makes every time ten times slower.

    The step, for a level v (the square of the input for RMS, its magnitude for peak) and the
    state s: s' = (s - v) x c + v, with the attack coefficient while v > s, else the release one.
*/
class EnvelopeTimes
{
public:
    /** Level types. */
    enum LevelType { peakLevel = 0,
                     rmsLevel = 1 };

    explicit EnvelopeTimes (float initialTimeBase) noexcept;

    /** Takes the sample rate (samplerate::usable) and recomputes both coefficients. */
    void setSampleRate (double rate) noexcept;
    /** expFactor from timeBase and the sample rate; both coefficients recomputed. */
    void updateTimeConstants() noexcept;
    /** Times in ms; the coefficient is recomputed with the current expFactor. */
    void setAttackTime (double ms) noexcept;
    void setReleaseTime (double ms) noexcept;
    /** Sets timeBase and recomputes both coefficients. */
    void setTimeBase (float newTimeBase) noexcept;

    float getTimeBase() const noexcept { return timeBase; }
    double getAttackTime() const noexcept { return attackTime; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getExpFactor() const noexcept { return expFactor; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The level a sample feeds the envelope with, and the envelope's output of a state. */
    static double levelOf (double x, int levelType) noexcept { return levelType == rmsLevel ? x * x : std::abs (x); }
    static double outputOf (double state, int levelType) noexcept { return levelType == rmsLevel ? std::sqrt (state) : state; }

    /** One step of a state toward the level v. */
    double step (double s, double v) const noexcept
    {
        const double c = v > s ? attackCoefficient : releaseCoefficient;
        return (s - v) * c + v;
    }

    /** The coefficient of a time in ms for an expFactor. */
    static double coefficientFor (double expFactor, double ms) noexcept
    {
        return ms >= minTime ? std::exp (expFactor / ms) : 0.0;
    }

    /** Times below this (ms), or not a number, give an instant envelope. */
    static constexpr double minTime = 0.001;

private:
    float timeBase;
    double sampleRate = 44100.0;
    double expFactor = -0.142;
    double attackTime = 1.0;
    double releaseTime = 100.0;
    double attackCoefficient;
    double releaseCoefficient;
    // Both coefficients are coefficientFor (expFactor, their time): not yet after construction,
    // whose starting values are written directly.
    bool coefficientsMade = false;

    /** True when a coefficient made for timeInUse is already the one for ms. */
    bool holdsCoefficientFor (double ms, double timeInUse) const noexcept;
};

/**
    A one-channel ballistic envelope with attack and release times (EnvelopeTimes, timeBase 1000),
    following either the square of the input (RMS, the default: the square root is returned) or
    its absolute value (peak). The state is kept in single precision.

    Thread rules: one thread at a time (the band detectors use it on the audio thread, the meters
    on the message thread).
*/
class EnvelopeFollower : public EnvelopeTimes
{
public:
    EnvelopeFollower() noexcept : EnvelopeTimes (1000.0f) {}

    /** Takes the sample rate, recomputes both coefficients and zeroes the state. */
    void prepare (const juce::dsp::ProcessSpec& spec) noexcept
    {
        setSampleRate (spec.sampleRate);
        state = 0.0f;
    }

    /** rmsLevel (1) or any other value for peak. */
    void setLevelType (int newLevelType) noexcept { levelType = newLevelType; }

    /** Zeroes the state. */
    void reset() noexcept { state = 0.0f; }

    /** Sets the state to the mean level of a run of input, as if that level had been followed
        for long: an envelope that starts on a signal instead of rising to it from zero. Silence
        leaves the state at zero. */
    void startFrom (const double* x, int numSamples) noexcept
    {
        if (numSamples < 1)
            return;
        double sum = 0.0;
        for (int i = 0; i < numSamples; ++i)
            sum += levelOf (x[i], levelType);
        state = (float) (sum / numSamples);
    }

    /** One step: the envelope of the input so far. */
    double processSample (double x) noexcept
    {
        const double next = step ((double) state, levelOf (x, levelType));
        state = (float) next;
        return outputOf (next, levelType);
    }

    float getState() const noexcept { return state; }
    void setState (float newState) noexcept { state = newState; }
    int getLevelType() const noexcept { return levelType; }

private:
    float state = 0.0f;
    int levelType = rmsLevel;
};
