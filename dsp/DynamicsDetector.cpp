#include "DynamicsDetector.h"

#include "Decibels.h"

#include "SampleRate.h"

#include "RandomPercentage.h"

#include <array>
#include <cmath>
#include <cstring>

namespace
{
    double fromDb (double db) noexcept
    {
        return decibels::gainOfDb (db);
    }

    // The edges of the half-dB steps from -100 to +100 dB, 10^(k / 40), for k = -200 ... 200.
    constexpr int lowestStep = -200, highestStep = 200;
    const auto stepEdges = [] {
        std::array<double, highestStep - lowestStep + 1> edges {};
        for (int k = lowestStep; k <= highestStep; ++k)
            edges[(size_t) (k - lowestStep)] = std::pow (10.0, k / 40.0);
        return edges;
    }();
    // Spans of envelope values keep this far (relative, about 1e-10 dB) inside the edges: far
    // more than the library's logarithm and the table can be off.
    constexpr double edgeClearance = 1.0e-11;

    /** floor (y) for |y| below 2^31. */
    int floorOf (double y) noexcept
    {
        const auto t = (int) y;
        return y < (double) t ? t - 1 : t;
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

    const double coefficients[2] { envelope.getReleaseCoefficient(), envelope.getAttackCoefficient() };
    const int levelType = envelope.getLevelType();
    const auto gainOf = [threshold, inverse, power] (double env) {
        return env < threshold ? 1.0 : juce::jmin (std::pow (env * inverse, power), maxGain);
    };

    // Two channels share one loop, each with its state in a register, so that the processor
    // overlaps their envelope chains; any further channel runs on its own afterwards.
    size_t c = 0;
    if (channels >= 2 && n > 0)
    {
        const double* inLeft = input.getChannelPointer (0);
        const double* inRight = input.getChannelPointer (1);
        double* outLeft = output.getChannelPointer (0);
        double* outRight = output.getChannelPointer (1);
        double left = envelope.getState (0), right = envelope.getState (1);
        double gain = 1.0;

        for (size_t i = 0; i < n; ++i)
        {
            const double x = inLeft[i], y = inRight[i];
            left = EnvelopeTimes::stepWith (coefficients, left, EnvelopeTimes::levelOf (x, levelType));
            right = EnvelopeTimes::stepWith (coefficients, right, EnvelopeTimes::levelOf (y, levelType));
            outLeft[i] = gainOf (EnvelopeTimes::outputOf (left, levelType)) * x;
            gain = gainOf (EnvelopeTimes::outputOf (right, levelType));
            outRight[i] = gain * y;
        }

        envelope.setState (0, left);
        envelope.setState (1, right);
        gainOut = (float) gain;
        c = 2;
    }

    for (; c < channels; ++c)
    {
        const double* in = input.getChannelPointer (c);
        double* out = output.getChannelPointer (c);

        for (size_t i = 0; i < n; ++i)
        {
            const double x = in[i];
            const double gain = gainOf (envelope.processSample ((int) c, x));
            gainOut = (float) gain;
            out[i] = gain * x;
        }
    }

    lastSampleGain = gainOut;
    lastGain.store (gainOut, std::memory_order_relaxed);
}

DynamicsDetector::EnvelopeLevel DynamicsDetector::levelOfEnvelope (double env, int channel) noexcept
{
    const auto& s = applied;
    auto* span = channel < numLevelSpans ? &levelSpans[channel] : nullptr;

    const bool kneeOn = s.ratio > 1.0 && s.kneeDb > 0.0;
    const double kneeLow = s.thresholdDb - s.kneeDb / 2.0;
    const double kneeHigh = s.thresholdDb + s.kneeDb / 2.0;

    const auto levelOf = [&] (double envDb) {
        return EnvelopeLevel { std::round (envDb), envDb > crossingFloorDb, kneeOn && kneeLow < envDb && envDb < kneeHigh };
    };
    const auto keep = [&] (double lowestEnv, double highestEnv, const EnvelopeLevel& level) {
        if (span != nullptr)
            *span = { lowestEnv, highestEnv, s.thresholdDb, s.kneeDb, s.ratio, level };
        return level;
    };

    // Every decision on the level compares it with a multiple of 0.5 dB (the rounding to whole
    // dB, the crossing floor, the dB floor) or with an edge of the knee. Where none of those lies
    // within the estimate's margin, the estimate decides as the library's logarithm would.
    const double estimate = decibels::estimateDb (env);
    const double margin = decibels::estimateMargin (estimate);
    const double low = estimate - margin, high = estimate + margin;
    const auto within = [low, high] (double edge) { return low <= edge && edge <= high; };

    // Below the floor every value (down to 0) gives the floor.
    if (high < decibels::floorDb)
        return keep (std::numeric_limits<double>::lowest(), stepEdges.front() * (1.0 - edgeClearance), levelOf (decibels::floorDb));

    if (low > decibels::floorDb && high < (double) highestStep / 2.0 && floorOf (2.0 * low) == floorOf (2.0 * high)
        && ! (kneeOn && (within (kneeLow) || within (kneeHigh))))
    {
        // The level lies strictly within (step / 2, (step + 1) / 2) dB, on one side of each knee
        // edge, and so does every value of that step away from its edges, unless a knee edge
        // lies within the step.
        const int step = floorOf (2.0 * low);
        const int whole = step >= -1 ? (step + 1) / 2 : -(-step / 2);
        const EnvelopeLevel level { (double) whole, step >= (int) (2.0 * crossingFloorDb),
                                    kneeOn && kneeLow < estimate && estimate < kneeHigh };
        const double stepLow = step / 2.0, stepHigh = (step + 1) / 2.0;
        const auto inStep = [stepLow, stepHigh] (double edge) { return stepLow <= edge && edge <= stepHigh; };
        if (kneeOn && (inStep (kneeLow) || inStep (kneeHigh)))
            return level;

        return keep (stepEdges[(size_t) (step - lowestStep)] * (1.0 + edgeClearance),
                     stepEdges[(size_t) (step + 1 - lowestStep)] * (1.0 - edgeClearance),
                     level);
    }

    return levelOf (decibels::dbOfGain (env));
}

double DynamicsDetector::computeGain (double env, bool inKnee) const noexcept
{
    const auto& s = applied;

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

void DynamicsDetector::detectCrossing (const EnvelopeLevel& envelopeLevel, float gainDb) noexcept
{
    const auto& s = applied;
    const double level = envelopeLevel.wholeDb;

    const auto jitterScale = [gainDb] {
        const double reduced = juce::jmax ((double) gainDb, -jitterReductionDb);
        return juce::jlimit (0.0, 1.0, (reduced + jitterReductionDb) / jitterReductionDb);
    };

    if (level > lastLevelDb && crossingState == 0 && envelopeLevel.aboveCrossingFloor)
    {
        crossingState = 1;

        if (s.randomRelease && ! envelope.autoRelease)
        {
            const double r = randomPercentage (releaseJitterPercent * jitterScale() + minJitterPercent);
            envelope.setReleaseTime ((1.0 - r) * s.releaseMs);
        }
    }
    else if (level < lastLevelDb && crossingState == 1 && envelopeLevel.aboveCrossingFloor)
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
