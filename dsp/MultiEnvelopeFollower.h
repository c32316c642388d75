#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "CrestFactorAnalyser.h"
#include "EnvelopeFollower.h"

/**
    The multichannel envelope at the start of a DynamicsDetector: an EnvelopeFollower with one
    double state per channel, timeBase 100 (times are ten times slower than time constants in ms)
    and peak level by default. Its attack and release can instead come from the crest factor of
    the signal (autoAttack, autoRelease; the owner runs `crest` and sets the times).

    Thread rules: prepare() allocates (preparation only); everything else runs on the audio thread.
*/
class MultiEnvelopeFollower
{
public:
    MultiEnvelopeFollower() noexcept;

    /** Takes the sample rate, prepares the crest analyser, recomputes the coefficients and sizes
        the per-channel state (all 0). May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    /** expFactor from timeBase and the sample rate; both coefficients recomputed. */
    void updateTimeConstants() noexcept;

    /** Times in ms; the coefficient is recomputed with the current expFactor. */
    void setAttackTime (double ms) noexcept;
    void setReleaseTime (double ms) noexcept;
    void setLevelType (int newLevelType) noexcept { levelType = newLevelType; }
    /** Sets timeBase (100 by default; 1000 makes times time constants in ms) and recomputes
        both coefficients. */
    void setTimeBase (float newTimeBase) noexcept;
    float getTimeBase() const noexcept { return timeBase; }

    /** Zeroes every channel state. */
    void reset() noexcept;

    /** One step of a channel's envelope. A channel beyond the prepared count has no state and
        reads 0. */
    double processSample (int channel, double x) noexcept
    {
        if ((size_t) channel >= state.size())
            return 0.0;

        const double v = levelType == EnvelopeFollower::rmsLevel ? x * x : std::abs (x);
        double& s = state[(size_t) channel];
        const double c = v > s ? attackCoefficient : releaseCoefficient;
        s = (s - v) * c + v;
        return levelType == EnvelopeFollower::rmsLevel ? std::sqrt (s) : s;
    }

    double getAttackTime() const noexcept { return attackTime; }
    double getReleaseTime() const noexcept { return releaseTime; }
    double getAttackCoefficient() const noexcept { return attackCoefficient; }
    double getReleaseCoefficient() const noexcept { return releaseCoefficient; }
    double getExpFactor() const noexcept { return expFactor; }
    int getNumChannels() const noexcept { return (int) state.size(); }
    double getState (int channel) const noexcept { return state[(size_t) channel]; }

    /** Attack and release taken from the crest factor (set by the owner, e.g. the tape engine). */
    bool autoAttack = false;
    bool autoRelease = false;
    /** The crest-factor analyser behind the automatic times. */
    CrestFactorAnalyser crest;
    /** Factors on the automatic attack and release times. */
    std::atomic<float> attackScale { 0.9f };
    std::atomic<float> releaseScale { 0.9f };

private:
    float timeBase = 100.0f;
    std::vector<double> state;
    double sampleRate = 44100.0;
    double expFactor = -0.142;
    double attackTime = 1.0;
    double releaseTime = 100.0;
    double attackCoefficient;
    double releaseCoefficient;
    int levelType = EnvelopeFollower::peakLevel;
};
