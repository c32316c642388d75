#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <limits>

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
    double getAttackCoefficient() const noexcept { return coefficients[attackIndex]; }
    double getReleaseCoefficient() const noexcept { return coefficients[releaseIndex]; }
    double getExpFactor() const noexcept { return expFactor; }
    double getSampleRate() const noexcept { return sampleRate; }

    /** The level a sample feeds the envelope with, and the envelope's output of a state. */
    static double levelOf (double x, int levelType) noexcept { return levelType == rmsLevel ? x * x : std::abs (x); }
    static double outputOf (double state, int levelType) noexcept { return levelType == rmsLevel ? std::sqrt (state) : state; }

    /** One step of a state toward the level v. */
    double step (double s, double v) const noexcept { return stepWith (coefficients, s, v); }

    /**
        One step with the release and the attack coefficient, in that order, held by the caller (a
        block loop keeps its own copy). The coefficient is picked by indexing with the comparison
        instead of by a branch: on a noisy signal the level rises above and falls below the state
        at random, which no branch predictor follows.
    */
    static double stepWith (const double* releaseThenAttack, double s, double v) noexcept
    {
        return (s - v) * releaseThenAttack[v > s ? 1 : 0] + v;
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
    // Release first, then attack: step() indexes them with whether the level rises.
    static constexpr int releaseIndex = 0, attackIndex = 1;
    double coefficients[2];
    // The expFactor each coefficient was last computed with (none at first): a time set again
    // with the same expFactor keeps its coefficient, without the exp().
    double attackCoefficientFactor = std::numeric_limits<double>::quiet_NaN();
    double releaseCoefficientFactor = std::numeric_limits<double>::quiet_NaN();

    /** The coefficient of a time for the current expFactor, recomputed only when one of the two
        differs from what it was last computed from. */
    void updateCoefficient (double& coefficient, double& time, double& factor, double ms) noexcept;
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
