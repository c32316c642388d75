#include "BandDetector.h"

#include "Decibels.h"

#include <cmath>
#include <cstring>

namespace
{
    // The envelope level below which the compressor is known to give exactly 0 dB sits this far
    // below the knee's lower edge: far more than the rounding of the curve's single-precision sums.
    constexpr double silenceMarginDb = 0.01;
}

BandDetector::BandDetector() noexcept
{
    applySettings();
}

void BandDetector::update() noexcept
{
    settingsChanged.store (true, std::memory_order_release);
}

void BandDetector::applySettings() noexcept
{
    applied.thresholdDb = (float) thresholdDb.load (std::memory_order_relaxed);
    // A ratio at or below 0 has no meaning; it acts as 1 (a flat curve).
    const double r = ratio.load (std::memory_order_relaxed);
    applied.ratio = r > 0.0 ? (float) r : 1.0f;
    applied.kneeDb = (float) kneeDb.load (std::memory_order_relaxed);
    applied.mode = mode.load (std::memory_order_relaxed);
    applied.slope = 1.0f / applied.ratio - 1.0f;
    applied.halfKnee = applied.kneeDb * 0.5f;

    // The compressor's curve is 0 up to the knee's lower edge. Where the dB floor could lift a
    // quiet envelope into the knee, no shortcut is taken.
    const double kneeFloorDb = (double) applied.thresholdDb - (double) (applied.kneeDb * 0.5f) - silenceMarginDb;
    if (applied.mode == compression && kneeFloorDb > decibels::floorDb + 1.0)
    {
        // Most updates move another setting than threshold or knee: keep the level then.
        if (! silentLevelKnown || std::memcmp (&kneeFloorDb, &silentLevelKneeFloorDb, sizeof (double)) != 0)
        {
            silentLevel = std::pow (10.0, kneeFloorDb / 20.0);
            silentLevelKneeFloorDb = kneeFloorDb;
            silentLevelKnown = true;
        }
        applied.silentBelow = silentLevel;
    }
    else
    {
        applied.silentBelow = 0.0;
    }
    follower.setAttackTime (attackMs.load (std::memory_order_relaxed));
    follower.setReleaseTime (releaseMs.load (std::memory_order_relaxed));
}

void BandDetector::applyPendingSettings() noexcept
{
    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
        applySettings();
}

float BandDetector::curveOfEnvelope (double env) const noexcept
{
    return curveOfDifference (applied.mode, decibels::levelDbAsFloat (env) - applied.thresholdDb, applied.slope, applied.halfKnee, applied.kneeDb);
}

double BandDetector::sumGainDb (const double* detectorInput, int numSamples) noexcept
{
    applyPendingSettings();

    double sum = 0.0;
    float g = lastGainDb.load (std::memory_order_relaxed);

    if (applied.mode == compression)
    {
        const double silentBelow = applied.silentBelow;
        for (int i = 0; i < numSamples; ++i)
        {
            const double env = follower.processSample (detectorInput[i]);
            g = env < silentBelow ? 0.0f : curveOfEnvelope (env);
            sum += g <= decibels::floorDb ? (double) decibels::floorDb : (double) g;
        }
    }
    else
    {
        // The attenuation as the factor path gives it: 1 / (float) factor, then its logarithm.
        for (int i = 0; i < numSamples; ++i)
        {
            g = curveOfEnvelope (follower.processSample (detectorInput[i]));
            const double factor = decibels::gainOfDb ((double) g);
            const double gain = (double) (1.0f / (float) factor);
            sum += gain == 1.0 ? 0.0 : decibels::dbOfGain (gain);
        }
    }

    lastGainDb.store (g, std::memory_order_relaxed);
    return sum;
}

void BandDetector::startEnvelopeFrom (const double* detectorInput, int numSamples) noexcept
{
    applyPendingSettings();

    const float before = follower.getState();
    follower.startFrom (detectorInput, numSamples);
    if (applied.mode == compression && follower.outputOf (follower.getState(), follower.getLevelType()) < applied.silentBelow)
        follower.setState (before);
}

double BandDetector::getGain (double detectorInput) noexcept
{
    applyPendingSettings();

    const float g = curveOfEnvelope (follower.processSample (detectorInput));
    lastGainDb.store (g, std::memory_order_relaxed);

    const double factor = decibels::gainOfDb ((double) g);

    if (applied.mode == compression)
        return factor;

    return (double) (1.0f / (float) factor);
}
