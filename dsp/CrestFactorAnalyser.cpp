#include "CrestFactorAnalyser.h"

#include <algorithm>

void CrestFactorAnalyser::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    a = std::exp (-1.0 / (sampleRate * averagingTime));
    b = 1.0 - a;
}

void CrestFactorAnalyser::reset() noexcept
{
    attackOut = averageAttack = 0.0;
    releaseOut = averageRelease = initialRelease;
    peakState = rmsState = crestSquared = 0.0;
}

void CrestFactorAnalyser::process (const double* samples, int n) noexcept
{
    if (n <= 0 || samples == nullptr)
        return;

    // The followers start from the block's first sample instead of from silence.
    if (peakState == 0.0)
        peakState = samples[0];
    if (rmsState == 0.0)
        rmsState = samples[0];

    double sumAttack = 0.0, sumRelease = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double p = samples[i] * samples[i];
        peakState = std::max (a * peakState + b * p, p);
        rmsState = a * rmsState + b * p;

        const double ratio = peakState / rmsState;
        crestSquared = ratio > 0.0 ? ratio : 0.0;

        if (crestSquared > 0.0)
        {
            attackOut = 2.0 * maxAttack / crestSquared;
            releaseOut = 2.0 * maxRelease / crestSquared - attackOut;
            sumAttack += attackOut;
            sumRelease += releaseOut;
        }
    }

    averageAttack = sumAttack / n;
    averageRelease = sumRelease / n;
}
