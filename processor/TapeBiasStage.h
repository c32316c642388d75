#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

#include "ModBiquad.h"
#include "TapeBiasEQ.h"

/**
    The tape-bias stage: a bias peak at the base frequency, two bias equalisers the golden ratio
    above and below it (the lower one only while the peak runs and the amount is not 0) and a
    high-pass at a fifth of it. Bias LO Range moves the lower equaliser's level through the peak's q.

    Threads: construction and prepare() run in preparation; update(), setFiltersActive() and
    process() run on the audio thread (or in preparation) and never allocate.
*/
class TapeBiasStage
{
public:
    TapeBiasStage();

    void prepare (const juce::dsp::ProcessSpec& spec);

    /** Everything the stage's filters are computed from. */
    struct Inputs
    {
        float base;          ///< the base frequency, Hz
        float amount;        ///< the bias amount
        float lowBias;       ///< Bias LO Range, 0 while the control is switched off
        float lowBiasSwitch; ///< Bias LO SW
        float leftOffset, rightOffset;
    };
    /** Sets every filter from the inputs; nothing when they are what the filters were last set
        from (the level morph asks for this in every block of a whole zone). */
    void update (const Inputs& inputs);

    /** The peak and the high-pass run, or are bypassed. */
    void setFiltersActive (bool active) noexcept;
    bool isPeakBypassed() const noexcept { return peak->isBypassed(); }

    /** amount: the bias amount as it stands (0 leaves the lower equaliser out). */
    void process (juce::AudioBuffer<double>& work, float amount);

    const ModBiquad& getPeak() const noexcept { return *peak; }
    const ModBiquad& getHighPass() const noexcept { return *highPass; }
    /** 0: the upper equaliser, 1: the lower one. */
    const TapeBiasEQ& getEQ (int k) const noexcept { return *eqs[(size_t) k]; }

private:
    std::unique_ptr<ModBiquad> peak;
    std::array<std::unique_ptr<TapeBiasEQ>, 2> eqs;
    std::unique_ptr<ModBiquad> highPass;

    // What the filters were last set from (none before the first update): update() is the only
    // writer of their settings.
    Inputs lastInputs {};
    bool lastPeakBypassed = false;
    bool inputsKnown = false;

    JUCE_DECLARE_NON_COPYABLE (TapeBiasStage)
};
