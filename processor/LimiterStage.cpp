/*
 * Runs a limiter between two meter readings of the same buffer.
 */
#include "LimiterStage.h"

LimiterStage::LimiterStage() : limiter (std::make_unique<BWLimiter>()) {}

void LimiterStage::prepare (const juce::dsp::ProcessSpec& spec, float thresholdDb)
{
    limiter->reset();
    limiter->thresholdDb.store ((double) thresholdDb);
    limiter->update();
    // Each preparation returns the release to 10 ms, so one set earlier through setRelease() must
    // be sent again.
    limiter->releaseMs.store (10.0);
    limiter->update();

    limiter->prepare (spec);
    meter.prepare (spec.sampleRate);
}

void LimiterStage::setThreshold (float thresholdDb) noexcept
{
    // Relaxed order is enough here, since update() follows on the same thread and sees the new
    // value.
    limiter->thresholdDb.store ((double) thresholdDb, std::memory_order_relaxed);
    limiter->update();
}

void LimiterStage::setRelease (float releaseMs) noexcept
{
    limiter->releaseMs.store ((double) releaseMs, std::memory_order_relaxed);
    limiter->update();
}

void LimiterStage::process (juce::AudioBuffer<double>& work)
{
    meter.measureInput (work);
    limiter->process (work);
    meter.measureOutput (work);
}
