#include "BWLimiter.h"

#include "SampleRate.h"

BWLimiter::BWLimiter() = default;

void BWLimiter::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = samplerate::usable (spec.sampleRate);

    compressor.prepare (spec);
    limiter.prepare (spec);
    update();
    reset();
}

void BWLimiter::update() noexcept
{
    // Relaxed: each detector's update() publishes its settings with a release store, which the
    // audio thread takes with an acquire. No locked instruction per setting (this runs with
    // every morph pass).
    constexpr auto relaxed = std::memory_order_relaxed;
    compressor.thresholdDb.store (compressorThresholdDb, relaxed);
    compressor.ratio.store (compressorRatio, relaxed);
    compressor.attackMs.store (compressorAttackMs, relaxed);
    compressor.releaseMs.store (compressorReleaseMs, relaxed);
    compressor.update();

    limiter.thresholdDb.store (thresholdDb.load (relaxed), relaxed);
    limiter.ratio.store (limiterRatio, relaxed);
    limiter.attackMs.store (limiterAttackMs, relaxed);
    limiter.releaseMs.store (releaseMs.load (relaxed), relaxed);
    limiter.update();
}

void BWLimiter::reset() noexcept
{
    compressor.reset();
    limiter.reset();
}

void BWLimiter::process (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::dsp::AudioBlock<double> block (buffer);
    const juce::dsp::ProcessContextReplacing<double> context (block);
    compressor.process (context);
    limiter.process (context);
}
