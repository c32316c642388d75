#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "CrestFactorAnalyser.h"
#include "EnvelopeFollower.h"

/**
    The multichannel envelope at the start of a DynamicsDetector: the times of EnvelopeTimes with
    one double state per channel, timeBase 100 (times are ten times slower than time constants in ms)
    and peak level by default. Its attack and release can instead come from the crest factor of
    the signal (autoAttack, autoRelease; the owner runs `crest` and sets the times).

    Thread rules: prepare() allocates (preparation only); everything else runs on the audio thread.
*/
class MultiEnvelopeFollower : public EnvelopeTimes
{
public:
    MultiEnvelopeFollower() noexcept : EnvelopeTimes (100.0f) {}

    /** Takes the sample rate, prepares the crest analyser, recomputes the coefficients and sizes
        the per-channel state (all 0). May allocate. */
    void prepare (const juce::dsp::ProcessSpec& spec);

    void setLevelType (int newLevelType) noexcept { levelType = newLevelType; }

    /** Zeroes every channel state. */
    void reset() noexcept;

    /** One step of a channel's envelope. A channel beyond the prepared count has no state and
        reads 0. */
    double processSample (int channel, double x) noexcept
    {
        if ((size_t) channel >= state.size())
            return 0.0;

        double& s = state[(size_t) channel];
        s = step (s, levelOf (x, levelType));
        return outputOf (s, levelType);
    }

    int getNumChannels() const noexcept { return (int) state.size(); }
    double getState (int channel) const noexcept { return state[(size_t) channel]; }
    /** For an owner that runs a block in its own loop, the state in a register (a prepared
        channel only). */
    void setState (int channel, double newState) noexcept { state[(size_t) channel] = newState; }
    int getLevelType() const noexcept { return levelType; }

    /** Attack and release taken from the crest factor (set by the owner, e.g. the tape engine). */
    bool autoAttack = false;
    bool autoRelease = false;

    /** The crest-factor analyser behind the automatic times. */
    CrestFactorAnalyser crest;

    /** Factors on the automatic attack and release times. */
    std::atomic<float> attackScale { 0.9f };
    std::atomic<float> releaseScale { 0.9f };

private:
    std::vector<double> state;
    int levelType = peakLevel;
};
