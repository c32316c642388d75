#include "BandDetector.h"

#include "Decibels.h"

#include <cmath>
#include <cstring>
#include <limits>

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

/**
    One detector's envelope over a block, in locals: each run of samples goes in two passes, the
    envelope of every sample first (a chain from sample to sample, with no branch), then the curve
    of the envelopes that need one (independent of one another). A compressor's envelope below
    its silent level gives g = 0, which adds nothing to the sum (the sum starts at +0 and never
    becomes -0): it is left out of the second pass.
*/
struct BandDetector::EnvelopeRun
{
    static constexpr int length = 64;

    // The coefficients live in the caller's array: an array indexed here would keep the whole run
    // in memory instead of in registers.
    const double* releaseThenAttack = nullptr;
    double silentBelow = 0.0;
    float state = 0.0f;
    int kept = 0;
    bool lastSilent = false;

    EnvelopeRun() = default;
    EnvelopeRun (const BandDetector& d, const double* coefficients) noexcept
        : releaseThenAttack (coefficients),
          silentBelow (d.applied.mode == compression ? d.applied.silentBelow : -std::numeric_limits<double>::infinity()),
          state (d.follower.getState())
    {
    }

    /** The envelope of the run's next sample, kept in `envelopes` unless it is silent. */
    template <bool rms>
    void follow (double x, double* envelopes) noexcept
    {
        const double next = EnvelopeTimes::stepWith (releaseThenAttack, (double) state, rms ? x * x : std::abs (x));
        state = (float) next;
        const double env = rms ? std::sqrt (next) : next;
        envelopes[kept] = env;
        lastSilent = env < silentBelow;
        kept += lastSilent ? 0 : 1;
    }
};

void BandDetector::addCurves (const double* envelopes, int kept, bool lastSilent, double& sum, float& g) const noexcept
{
    const auto& a = applied;
    float last = 0.0f;
    if (a.mode == compression)
    {
        for (int k = 0; k < kept; ++k)
        {
            last = curveOfDifference (compression, decibels::levelDbAsFloat (envelopes[k]) - a.thresholdDb, a.slope,
                                      a.halfKnee, a.kneeDb);
            sum += last <= decibels::floorDb ? (double) decibels::floorDb : (double) last;
        }
    }
    else
    {
        // The attenuation as the factor path gives it: 1 / (float) factor, then its logarithm.
        for (int k = 0; k < kept; ++k)
        {
            last = curveOfEnvelope (envelopes[k]);
            const double factor = decibels::gainOfDb ((double) last);
            const double gain = (double) (1.0f / (float) factor);
            sum += gain == 1.0 ? 0.0 : decibels::dbOfGain (gain);
        }
    }

    // g is that of the run's last sample: 0 when it was silent.
    if (lastSilent)
        g = 0.0f;
    else if (kept > 0)
        g = last;
}

template <bool rms>
double BandDetector::sumGainDbOf (const double* detectorInput, int numSamples) noexcept
{
    const double coefficients[2] { follower.getReleaseCoefficient(), follower.getAttackCoefficient() };
    EnvelopeRun run (*this, coefficients);
    double envelopes[EnvelopeRun::length];
    double sum = 0.0;
    float g = lastGainDb.load (std::memory_order_relaxed);

    for (int start = 0; start < numSamples; start += EnvelopeRun::length)
    {
        const int end = juce::jmin (numSamples, start + EnvelopeRun::length);
        for (int i = start; i < end; ++i)
            run.follow<rms> (detectorInput[i], envelopes);
        addCurves (envelopes, run.kept, run.lastSilent, sum, g);
        run.kept = 0;
    }

    follower.setState (run.state);
    lastGainDb.store (g, std::memory_order_relaxed);
    return sum;
}

double BandDetector::sumGainDb (const double* detectorInput, int numSamples) noexcept
{
    applyPendingSettings();
    return follower.getLevelType() == EnvelopeTimes::rmsLevel ? sumGainDbOf<true> (detectorInput, numSamples)
                                                              : sumGainDbOf<false> (detectorInput, numSamples);
}

namespace
{
    /** f (k) for k = 0 ... count - 1, each k a constant: every detector's run is then a set of
        plain locals the compiler can keep in registers, not an array indexed at run time. */
    template <int count, typename Function>
    void forEachDetector (Function&& f) noexcept
    {
        [&f] (auto... k) { (f (k), ...); }(std::integral_constant<int, 0> {}, std::integral_constant<int, 1> {},
                                           std::integral_constant<int, 2> {}, std::integral_constant<int, 3> {},
                                           std::integral_constant<int, 4> {}, std::integral_constant<int, 5> {},
                                           std::integral_constant<int, 6> {}, std::integral_constant<int, 7> {},
                                           std::integral_constant<int, 8> {}, std::integral_constant<int, 9> {});
    }
}

template <int count, bool rms>
void BandDetector::sumGainDbOfGroupOf (BandDetector* const* detectors, const double* const* inputs, double* sums,
                                       int numSamples) noexcept
{
    static_assert (count <= 10);
    double coefficients[count][2];
    double envelopes[count][EnvelopeRun::length];
    float gains[count];
    EnvelopeRun runs[count];
    const auto each = [] (auto&& f) {
        forEachDetector<count> ([&f] (auto k) {
            if constexpr (decltype (k)::value < count)
                f (k);
        });
    };

    each ([&] (auto k) {
        coefficients[k][0] = detectors[k]->follower.getReleaseCoefficient();
        coefficients[k][1] = detectors[k]->follower.getAttackCoefficient();
        gains[k] = detectors[k]->lastGainDb.load (std::memory_order_relaxed);
        sums[k] = 0.0;
        runs[k] = EnvelopeRun (*detectors[k], coefficients[k]);
    });

    for (int start = 0; start < numSamples; start += EnvelopeRun::length)
    {
        const int end = juce::jmin (numSamples, start + EnvelopeRun::length);
        for (int i = start; i < end; ++i)
            each ([&] (auto k) { runs[k].template follow<rms> (inputs[k][i], envelopes[k]); });

        each ([&] (auto k) {
            detectors[k]->addCurves (envelopes[k], runs[k].kept, runs[k].lastSilent, sums[k], gains[k]);
            runs[k].kept = 0;
        });
    }

    each ([&] (auto k) {
        detectors[k]->follower.setState (runs[k].state);
        detectors[k]->lastGainDb.store (gains[k], std::memory_order_relaxed);
    });
}

void BandDetector::sumGainDbOfGroup (BandDetector* const* detectors, const double* const* inputs, double* sums, int count,
                                     int numSamples) noexcept
{
    for (int k = 0; k < count; ++k)
        detectors[k]->applyPendingSettings();

    bool allRms = true, allPeak = true;
    for (int k = 0; k < count; ++k)
    {
        const bool rms = detectors[k]->follower.getLevelType() == EnvelopeTimes::rmsLevel;
        allRms = allRms && rms;
        allPeak = allPeak && ! rms;
    }

    int k = 0;
    if (allRms || allPeak)
    {
        const auto group = [&] (auto size) {
            constexpr int n = decltype (size)::value;
            if (allRms)
                sumGainDbOfGroupOf<n, true> (detectors + k, inputs + k, sums + k, numSamples);
            else
                sumGainDbOfGroupOf<n, false> (detectors + k, inputs + k, sums + k, numSamples);
            k += n;
        };
        // Five at a time keep their state mostly in registers and overlap enough; ten spill more
        // (more instructions, no faster).
        for (; k + 5 <= count;)
            group (std::integral_constant<int, 5> {});
        for (; k + 2 <= count;)
            group (std::integral_constant<int, 2> {});
    }
    for (; k < count; ++k)
        sums[k] = detectors[k]->sumGainDb (inputs[k], numSamples);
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
