#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>

/**
    A one-pole glide of one value toward a target, one step per call of process().

    Each step covers `factor` of the remaining distance, where factor = speed x 44100 / sampleRate,
    so a speed describes the glide at 44.1 kHz and the time constant in seconds is the same at
    every rate (the default speed 0.001 is about 1000 samples, 23 ms, at 44.1 kHz). Once the value
    is within snapScale x 1e-6 of its target it lands on it exactly.

    Thread rules: one thread at a time (prepared in preparation, processed on the audio thread).
    Call prepare() before the first process().
*/
class MSmoother
{
public:
    MSmoother() noexcept { updateFactor(); }

    /** Stores the ProcessSpec (only its sample rate is used) and recomputes the factor. */
    void prepare (const juce::dsp::ProcessSpec& newSpec) noexcept;

    /** A speed > 0 replaces the current one (clamped to 1e-6 ... 10); others are ignored. */
    void setSpeed (double newSpeed) noexcept;

    /** Jumps to a value: the next process() starts from it. */
    void setCurrentValue (double value) noexcept { current = value; }
    /** Takes the state that steps computed elsewhere (in a vector lane, with the same operations
        as process()) ended in: the value reached and the target they were given. */
    void takeSteps (double value, double t) noexcept
    {
        current = value;
        target = t;
    }

    /** One step toward t; returns the new current value. */
    double process (double t) noexcept
    {
        target = t;
        current = current + (t - current) * factor;

        if (std::abs (t - current) < snapScale * minSpeed)
            current = t;

        return current;
    }

    double getCurrentValue() const noexcept { return current; }
    double getTargetValue() const noexcept { return target; }
    double getSpeed() const noexcept { return speed; }
    double getFactor() const noexcept { return factor; }

    /** Snap distance in units of 1e-6; owners may widen it (the second echo's glides use 30). */
    double snapScale = 1.0;

    /** Lower and upper clamps of the speed; 1e-6 (as stored in single precision) is also the unit
        of the snap distance. */
    static constexpr double minSpeed = (double) 1.0e-6f;
    static constexpr double maxSpeed = 10.0;

private:
    void updateFactor() noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };
    double target = 0.0;
    double current = 0.0;
    double speed = 0.001;
    double factor = 0.0;
};
