#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <functional>
#include <memory>

#include "BWLimiter.h"
#include "DynamicsDetector.h"
#include "K_652.h"
#include "ModBiquad.h"
#include "stk/StkContext.h"

/**
    A plain, unoptimised tape engine for the tests: every step written out as it reads, every block
    copy made fresh, every band filter run, every transcendental computed, every setting applied at
    once. TapeEngine must produce the same output from the same random streams and clock.

    Not real-time safe (it allocates per block); test code only.
*/
class ReferenceTapeEngine
{
public:
    using Clock = std::function<juce::uint32()>;

    explicit ReferenceTapeEngine (Clock clockToUse);

    void reset();
    void prepare (const juce::dsp::ProcessSpec& spec);
    void setParameter (int index, float value);
    void process (juce::AudioBuffer<double>& buffer);
    void setRandomSeed (juce::int64 seed) { random.setSeed (seed); }

private:
    float s (int index) const { return settings[index]; }
    void setBandFilter (int g);
    void setTapeDrive (double x);
    void setHarmonicsAmount (float x);
    void processChain (juce::AudioBuffer<double>& io);
    void processDynamics (juce::AudioBuffer<double>& detection, juce::AudioBuffer<double>& work);
    void processTapeSaturation (juce::AudioBuffer<double>& work);
    void applyDrift();
    void processHarmonics (juce::AudioBuffer<double>& io);
    void detectorChanged();

    StkContext context;
    juce::AudioBuffer<double> detectionBuffer;
    float settings[64] {};
    double attackSeconds = 0.0, releaseSeconds = 0.0;
    std::unique_ptr<K_652> dynamicSaturators[2];
    std::unique_ptr<K_652> tapeSaturators[2];
    BWLimiter limiter;
    std::unique_ptr<ModBiquad> shelf[4], bandPass[4];
    const float shelfQ[4] { 0.907f, 0.707f, 0.707f, 0.707f };
    juce::Random random { 1 };
    DynamicsDetector detector;
    float appliedDrift = -1.0f, appliedFilterDrift = -1.0f;
    juce::uint32 appliedDriftTime = 0, appliedFilterDriftTime = 0;
    bool firstDrift = true, firstFilterDrift = true;
    std::unique_ptr<K_652> harmonicsSaturators[4];
    float harmonicsGain = 1.0f;
    ModBiquad detectionHighPass { ModBiquad::highPass };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    Clock clock;
};
