#include "DynamicsDetector.h"

#include "Decibels.h"

#include "SampleRate.h"

#include "RandomPercentage.h"

#include <cmath>
#include <cstring>

namespace
{
    double toDb (double gain) noexcept
    {
        return gain > 0.0 ? juce::jmax (20.0 * std::log10 (gain), DynamicsDetector::floorDb) : DynamicsDetector::floorDb;
    }

    double fromDb (double db) noexcept
    {
        return decibels::gainOfDb (db);
    }

    // Re-timing shortens a release by up to 10 % and an attack by up to 1 %, scaled by k (1 with
    // no gain reduction, 0 at 20 dB or more); the 0.01 % keeps a little jitter even then.
    constexpr double releaseJitterPercent = 9.99;
    constexpr double attackJitterPercent = 0.99;
    constexpr double minJitterPercent = 0.01;
    constexpr double jitterReductionDb = 20.0;
}

DynamicsDetector::DynamicsDetector()
{
    applySettings();
}

void DynamicsDetector::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = samplerate::usable (spec.sampleRate);

    envelope.prepare (spec);
    settingsChanged.store (false, std::memory_order_relaxed);
    applySettings();
}

void DynamicsDetector::update() noexcept
{
    settingsChanged.store (true, std::memory_order_release);
}

bool DynamicsDetector::sameSettings (const Settings& a, const Settings& b) noexcept
{
    // Bit for bit, so that the other zero or another NaN counts as a change.
    const auto same = [] (double x, double y) { return std::memcmp (&x, &y, sizeof (double)) == 0; };
    return same (a.thresholdDb, b.thresholdDb) && same (a.ratio, b.ratio) && same (a.attackMs, b.attackMs)
        && same (a.releaseMs, b.releaseMs) && same (a.kneeDb, b.kneeDb) && same (a.rangeDb, b.rangeDb)
        && a.mode == b.mode && a.randomAttack == b.randomAttack && a.randomRelease == b.randomRelease;
}

void DynamicsDetector::applySettings() noexcept
{
    Settings s;
    s.thresholdDb = thresholdDb.load (std::memory_order_relaxed);
    s.ratio = ratio.load (std::memory_order_relaxed);
    s.attackMs = attackMs.load (std::memory_order_relaxed);
    s.releaseMs = releaseMs.load (std::memory_order_relaxed);
    s.kneeDb = kneeDb.load (std::memory_order_relaxed);
    s.rangeDb = rangeDb.load (std::memory_order_relaxed);
    s.mode = mode.load (std::memory_order_relaxed);
    s.randomAttack = randomAttack.load (std::memory_order_relaxed);
    s.randomRelease = randomRelease.load (std::memory_order_relaxed);

    // What follows from the settings is a pure function of them: settings sent again unchanged
    // (the bandwidth limiter sends its fixed compressor's with every update) keep it as it is.
    if (! appliedOnce || ! sameSettings (s, applied))
    {
        s.thresholdLinear = std::pow (10.0, juce::jmax (s.thresholdDb, minThresholdDb) / 20.0);
        s.thresholdInverse = 1.0 / s.thresholdLinear;
        // A ratio at or below 0 has no meaning; it acts as 1 (no gain change).
        s.ratioInverse = s.ratio > 0.0 ? 1.0 / s.ratio : 1.0;
        s.floorGain = fromDb (-s.rangeDb);
        applied = s;
        appliedOnce = true;
    }

    // Always: the envelope's times may have been re-timed since (crossings, automatic times).
    envelope.setAttackTime (s.attackMs);
    envelope.setReleaseTime (s.releaseMs);
}

void DynamicsDetector::process (const juce::dsp::ProcessContextReplacing<double>& context) noexcept
{
    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();

    if (context.isBypassed)
    {
        if (context.usesSeparateInputAndOutputBlocks())
            output.copyFrom (input);
        return;
    }

    applyPendingSettings();

    const auto channels = juce::jmin (output.getNumChannels(), (size_t) envelope.getNumChannels());
    const auto n = output.getNumSamples();
    const double threshold = applied.thresholdLinear;
    const double inverse = applied.thresholdInverse;
    const double power = applied.ratioInverse - 1.0;
    float gainOut = lastGain.load (std::memory_order_relaxed);

    for (size_t c = 0; c < channels; ++c)
    {
        const double* in = input.getChannelPointer (c);
        double* out = output.getChannelPointer (c);

        for (size_t i = 0; i < n; ++i)
        {
            const double x = in[i];
            const double env = envelope.processSample ((int) c, x);
            const double gain = env < threshold ? 1.0 : juce::jmin (std::pow (env * inverse, power), maxGain);
            gainOut = (float) gain;
            out[i] = gain * x;
        }
    }

    lastSampleGain = gainOut;
    lastGain.store (gainOut, std::memory_order_relaxed);
}

double DynamicsDetector::computeGain (double env, double envDb) const noexcept
{
    const auto& s = applied;
    const bool inKnee = s.ratio > 1.0 && s.kneeDb > 0.0
        && s.thresholdDb - s.kneeDb / 2.0 < envDb && envDb < s.thresholdDb + s.kneeDb / 2.0;

    const float threshold = (float) s.thresholdDb;
    const float lo = (float) (s.thresholdDb - s.kneeDb / 2.0);
    const float hi = (float) (s.thresholdDb + s.kneeDb / 2.0);
    const float m = juce::jmin (0.0f, hi);

    if (s.mode == expanderMode)
    {
        const float power = (float) (1.0 - s.ratioInverse);

        if (inKnee)
        {
            const float kneePower = power * (threshold - lo) / (m - lo);
            const double hiLinear = fromDb (hi);
            return env < hiLinear ? std::pow (env / hiLinear, (double) kneePower) : 1.0;
        }

        return env < s.thresholdLinear ? std::pow (env * s.thresholdInverse, (double) power) : 1.0;
    }

    const float power = (float) (s.ratioInverse - 1.0);

    if (inKnee)
    {
        const float kneePower = power * (threshold - lo) / (m - lo);
        const double loLinear = fromDb (lo);
        // No level means no reduction (also where lo is below the dB floor and loLinear is 0).
        return env < loLinear || env <= 0.0 ? 1.0 : std::pow (env * (double) (1.0f / (float) loLinear), (double) kneePower);
    }

    return env < s.thresholdLinear ? 1.0 : std::pow (env * s.thresholdInverse, (double) power);
}

void DynamicsDetector::detectCrossing (double envDb, float gainDb) noexcept
{
    const auto& s = applied;
    const double level = std::round (envDb);

    const auto jitterScale = [gainDb] {
        const double reduced = juce::jmax ((double) gainDb, -jitterReductionDb);
        return juce::jlimit (0.0, 1.0, (reduced + jitterReductionDb) / jitterReductionDb);
    };

    if (level > lastLevelDb && crossingState == 0 && envDb > crossingFloorDb)
    {
        crossingState = 1;

        if (s.randomRelease && ! envelope.autoRelease)
        {
            const double r = randomPercentage (releaseJitterPercent * jitterScale() + minJitterPercent);
            envelope.setReleaseTime ((1.0 - r) * s.releaseMs);
        }
    }
    else if (level < lastLevelDb && crossingState == 1 && envDb > crossingFloorDb)
    {
        crossingState = 0;

        if (s.randomAttack && ! envelope.autoAttack)
        {
            const double r = randomPercentage (attackJitterPercent * jitterScale() + minJitterPercent);
            envelope.setAttackTime ((1.0 - r) * s.attackMs);
        }
    }

    lastLevelDb = level;
}

double DynamicsDetector::processSample (int channel, double detectorInput, double input, bool& floorHit) noexcept
{
    floorHit = false;
    if (channel < 0 || channel >= envelope.getNumChannels())
        return input;

    applyPendingSettings();

    const double env = envelope.processSample (channel, detectorInput);
    const double envDb = toDb (env);

    const float g = (float) juce::jmin (computeGain (env, envDb), maxGain);
    // Unity, the usual gain, is 0 dB exactly, and 0 dB gives back exactly 1: no logarithm and
    // no power for it.
    const float gainDb = g == 1.0f ? 0.0f : (float) toDb ((double) g);

    detectCrossing (envDb, gainDb);

    const double floor = -applied.rangeDb;
    double finalGain;

    if (floor > (double) gainDb)
    {
        floorHit = true;
        finalGain = applied.floorGain;
    }
    else
    {
        finalGain = gainDb == 0.0f ? 1.0 : fromDb ((double) gainDb);
    }

    lastSampleGain = (float) finalGain;
    lastGain.store (lastSampleGain, std::memory_order_relaxed);
    return finalGain * input;
}
