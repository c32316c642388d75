#include "BandDetector.h"

#include "Decibels.h"

#include <cmath>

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
    follower.setAttackTime (attackMs.load (std::memory_order_relaxed));
    follower.setReleaseTime (releaseMs.load (std::memory_order_relaxed));
}

float BandDetector::curveDb (int curveMode, float envDb, float threshold, float curveRatio, float knee) noexcept
{
    const float diff = envDb - threshold;
    const float slope = 1.0f / curveRatio - 1.0f;
    const float h = knee * 0.5f;

    if (curveMode == compression)
    {
        if (diff > -h && diff <= h)
            return (diff + h) * (diff + h) * (slope * 0.5f) / knee;

        return diff > -h ? slope * diff : 0.0f;
    }

    if (curveMode == expansion)
    {
        if (diff >= -h && diff < h)
            return (diff - h) * (diff - h) * (slope * -0.5f) / knee;

        return diff < h ? slope * diff : 0.0f;
    }

    if (diff >= h)
        return 0.0f;

    if (diff >= -h)
        return (diff - h) * (diff - h) * (slope * -0.5f * steepFactor) / knee;

    return slope * steepFactor * diff;
}

double BandDetector::getGain (double detectorInput) noexcept
{
    if (settingsChanged.load (std::memory_order_relaxed) && settingsChanged.exchange (false, std::memory_order_acquire))
        applySettings();

    const double env = follower.processSample (detectorInput);
    const double envDb = env > 0.0 ? juce::jmax (20.0 * std::log10 (env), floorDb) : floorDb;
    const float g = curveDb (applied.mode, (float) envDb, applied.thresholdDb, applied.ratio, applied.kneeDb);
    lastGainDb.store (g, std::memory_order_relaxed);

    const double factor = decibels::gainOfDb ((double) g);

    if (applied.mode == compression)
        return factor;

    return (double) (1.0f / (float) factor);
}
