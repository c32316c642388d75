#include "TapeBiasEQ.h"

#include "Decibels.h"

#include <cstring>

namespace
{
    // The fixed lift at the bottom of the band: 11.2 Hz, Q 0.51, +0.07 dB.
    constexpr float fixedPeakFrequency = 11.2f;
    constexpr float fixedPeakQ = 0.51f;
    const float fixedPeakGain = (float) std::pow (10.0, 0.0035);

    // The deepest amount (the last curve entry).
    constexpr int lastCurveIndex = 12;
    // The Q curve stays near its start for small amounts and moves quickly toward the end.
    constexpr float qCurveExponent = 5.6f;
    // How far the companion rises at the deepest cut (1.0 to 1.2); single-precision 0.2.
    constexpr float companionLift = 0.20000005f;
}

TapeBiasEQ::TapeBiasEQ()
{
    for (auto& peak : peaks)
        peak = std::make_unique<ModBiquad> (ModBiquad::peak);
}

TapeBiasEQ::~TapeBiasEQ()
{
    // The fixed peak goes first, then the companion, then the main peak.
    for (int i = 2; i >= 0; --i)
        peaks[(size_t) i].reset();
}

void TapeBiasEQ::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto& peak : peaks)
        peak->prepare (spec);
    peaksSet = false;
    update (0.0f, -1.0f);
}

void TapeBiasEQ::update (float offsetLeft, float offsetRight) noexcept
{
    // Only update() writes the peaks' settings and it is a pure function of these inputs, so the
    // same inputs again (the level morph resends them every block) leave the peaks as they are.
    const UpdateInputs inputs { frequency.load (std::memory_order_relaxed), amount.load (std::memory_order_relaxed),
                                qRow.load (std::memory_order_relaxed), qOffset.load (std::memory_order_relaxed),
                                gainOffsetDb.load (std::memory_order_relaxed), offsetLeft, offsetRight };
    if (peaksSet && std::memcmp (&inputs, &lastInputs, sizeof (UpdateInputs)) == 0)
        return;
    lastInputs = inputs;
    peaksSet = true;

    const float L = 1.0f + offsetLeft;
    const float R = 1.0f + offsetRight;
    auto& mainPeak = *peaks[0];
    auto& companion = *peaks[1];
    auto& fixed = *peaks[2];

    fixed.setQ (fixedPeakQ, fixedPeakQ);
    fixed.setFrequency (fixedPeakFrequency, fixedPeakFrequency);
    fixed.setGain (fixedPeakGain, fixedPeakGain);

    const float f = inputs.frequency;
    mainPeak.setFrequency (f * L, f * R);
    companion.setFrequency (mainPeak.getFrequency (0), mainPeak.getFrequency (1));

    // The curves have entries for amounts 0 ... -12 and rows 0 ... 2 only.
    const float a = inputs.amount;
    const float k = std::isfinite (a) ? juce::jlimit (0.0f, (float) lastCurveIndex, -a) : 0.0f;
    const float t = juce::jlimit (0.0f, 1.0f, k / (float) lastCurveIndex);
    const float m = std::pow (t, qCurveExponent);

    const float gDb = cutGainDb[(int) k] + inputs.gainOffsetDb;
    const float g = decibels::gainOfDb (gDb);
    mainPeak.setGain (g * L, g * R);

    const float s = 1.0f + (gDb - cutGainDb[0]) * companionLift / (cutGainDb[lastCurveIndex] - cutGainDb[0]);
    companion.setGain (s * L, s * R);

    const float rowSetting = inputs.qRow;
    const float row = std::isfinite (rowSetting) ? juce::jlimit (0.0f, 2.0f, rowSetting) : 0.0f;
    const float qStart = cutQ[(int) (2.0f * row)], qEnd = cutQ[(int) (2.0f * row + 1.0f)];
    const float Q = (qEnd - qStart) * m + qStart + inputs.qOffset;
    mainPeak.setQ (Q * L, Q * R);
    companion.setQ (2.0f * mainPeak.getQ (0), 2.0f * mainPeak.getQ (1));
}

void TapeBiasEQ::process (juce::AudioBuffer<double>& buffer) noexcept
{
    peaks[2]->process (buffer);
    peaks[0]->process (buffer);
    if (amount.load (std::memory_order_relaxed) < 0.0f)
        peaks[1]->process (buffer);
}
