#pragma once

// The dynamics detectors as the benchmarks set them up: the hard-knee compressor at a threshold
// and ratio, and the tape engine's gain computer (its ratio, knee, range and random attack) at a
// threshold of the benchmark's choosing.
#include "DynamicsDetector.h"

namespace benchsetup
{
    inline void prepareCompressor (DynamicsDetector& d, const juce::dsp::ProcessSpec& spec, double thresholdDb, double ratio)
    {
        d.prepare (spec);
        d.thresholdDb = thresholdDb;
        d.ratio = ratio;
        d.update();
    }

    inline void prepareTapeGainComputer (DynamicsDetector& d, const juce::dsp::ProcessSpec& spec, double thresholdDb)
    {
        d.kneeDb = 0.04;
        d.rangeDb = 6.0;
        d.randomAttack = true;
        prepareCompressor (d, spec, thresholdDb, 4.11);
    }
}
