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
    compressor.thresholdDb = compressorThresholdDb;
    compressor.ratio = compressorRatio;
    compressor.attackMs = compressorAttackMs;
    compressor.releaseMs = compressorReleaseMs;
    compressor.update();

    limiter.thresholdDb = thresholdDb.load();
    limiter.ratio = limiterRatio;
    limiter.attackMs = limiterAttackMs;
    limiter.releaseMs = releaseMs.load();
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
