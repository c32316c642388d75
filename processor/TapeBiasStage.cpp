#include "TapeBiasStage.h"

#include <cstring>

namespace
{
    // The tape-bias stage around its base frequency. Bias LO Range swings the bias peak's q by up
    // to this share of itself per step of 10 (while Bias LO SW is on).
    constexpr float lowBiasQSwing = 3.135f;
    // The peak's gain: peakGainTop - peakGainFloor (1.7) at the reference frequency, falling by
    // peakGainFall for every peakGainFallSpan Hz above it.
    constexpr float peakGainTop = 2.914f;
    constexpr float peakGainFloor = 1.214f;
    constexpr float peakGainFall = 0.486f;
    constexpr float peakGainFallSpan = 35.0f;
    constexpr float biasReferenceFrequency = 10.0f;
    // The high-pass sits at a fifth of the base frequency.
    constexpr float biasHighPassShare = 0.2f;
    // The two bias equalisers sit the golden ratio (as written) above and below the base; with the
    // peak bypassed the upper one rests at the golden ratio times the reference frequency.
    constexpr float biasEQSpread = 1.618f;
    constexpr float restingBiasEQFrequency = 16.18f;
}

TapeBiasStage::TapeBiasStage()
    : peak (std::make_unique<ModBiquad> (ModBiquad::peak)),
      highPass (std::make_unique<ModBiquad> (ModBiquad::highPass))
{
    for (auto& eq : eqs)
        eq = std::make_unique<TapeBiasEQ>();
}

void TapeBiasStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    peak->prepare (spec);
    peak->setQ (0.55, 0.55);
    highPass->prepare (spec);
    highPass->setQ (0.707, 0.707);
    for (auto& eq : eqs)
        eq->prepare (spec);
}

void TapeBiasStage::update (const Inputs& inputs)
{
    const bool peakBypassed = peak->isBypassed();
    const auto sameBits = [] (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; };
    if (inputsKnown && sameBits (inputs.base, lastInputs.base) && sameBits (inputs.amount, lastInputs.amount)
        && sameBits (inputs.lowBias, lastInputs.lowBias) && sameBits (inputs.lowBiasSwitch, lastInputs.lowBiasSwitch)
        && sameBits (inputs.leftOffset, lastInputs.leftOffset) && sameBits (inputs.rightOffset, lastInputs.rightOffset)
        && peakBypassed == lastPeakBypassed)
        return;
    lastInputs = inputs;
    lastPeakBypassed = peakBypassed;
    inputsKnown = true;

    const float sign = inputs.lowBias > 0.0f ? -1.0f : 1.0f;
    const float depth = inputs.lowBiasSwitch != 0.0f ? std::abs (inputs.lowBias) * lowBiasQSwing / 10.0f : 0.0f;
    const float q = juce::jlimit (0.001f, 100.0f, inputs.amount + inputs.amount * depth * sign);

    // update() computes the peaks from all four settings as they stand, and no block runs while
    // this does: one update after the four gives the peaks an update after each would leave.
    auto& companion = *eqs[1];
    companion.setFrequency (inputs.base / biasEQSpread);
    companion.setQRow (0.0f);
    companion.setAmount (0.0f);
    companion.setGainOffsetDb (-q / 20.0f);
    companion.update (0.0f, -1.0f);

    peak->setFrequency (inputs.base * (inputs.leftOffset + 1.0f), inputs.base * (inputs.rightOffset + 1.0f));
    const float peakGain = peakGainTop - ((inputs.base - biasReferenceFrequency) * peakGainFall / peakGainFallSpan + peakGainFloor);
    peak->setGain ((double) (peakGain * (inputs.leftOffset + 1.0f)), (double) (peakGain * (inputs.rightOffset + 1.0f)));

    highPass->setFrequency (biasHighPassShare * inputs.base * (inputs.leftOffset + 1.0f), biasHighPassShare * inputs.base * (inputs.rightOffset + 1.0f));

    eqs[0]->setFrequency (peakBypassed ? restingBiasEQFrequency : inputs.base * biasEQSpread);
    eqs[0]->update (0.0f, -1.0f);
}

void TapeBiasStage::setFiltersActive (bool active) noexcept
{
    peak->setBypassed (! active);
    highPass->setBypassed (! active);
}

void TapeBiasStage::process (juce::AudioBuffer<double>& work, float amount)
{
    peak->process (work);
    eqs[0]->process (work);
    if (! peak->isBypassed() && amount != 0.0f)
        eqs[1]->process (work);
    highPass->process (work);
}
