#include "BBDelay.h"

#include "../SampleRate.h"

#include "StkContext.h"

#include <cmath>
#include <limits>

namespace stk
{
namespace
{
    // Level into the compander and back out of it (0.3 as stored in single precision).
    constexpr double ioScale = 0.30000001192092896;
    // The compressor never divides by less than this envelope, plus a fixed offset.
    constexpr double envelopeFloor = 0.0001;
    constexpr double envelopeOffset = 0.01;
    // The feedback setting is a quarter of the control; the loop multiplies it back by 2.5.
    constexpr double feedbackStorageScale = 0.25;
    constexpr double feedbackLoopGain = 2.5;
    // The expander squares what the compressor took the root of, so at high feedback settings a
    // loud loop can grow without end. The loop never carries more than this (about 230 times the
    // level of a full-scale echo), so such a runaway stays finite.
    constexpr double feedbackSignalLimit = 100.0;
    // The saturation curve S (G) = G - k1 G^2 - k2 G^3 + k1 for the fixed curve amount 1.
    constexpr float saturationK1 = 0.125f;
    constexpr float saturationK2 = (float) (1.0 / 18.0);
    // Cutoffs of the output high-pass (DC and rumble) and of the delay-time smoother.
    constexpr double outputHighPassHz = 50.0;
    constexpr double delaySmootherHz = 2.0;
    // The compander envelopes were tuned at this rate and keep their coefficient at every rate.
    constexpr float envelopeDesignRate = 44100.0f;

    constexpr double antiAliasB[] = { 2.808162654240159e-05, 0.0032426018495955006, 0.012293584052552252,
                                      0.01781338547909389, 0.011916614276706006, 0.0035167456678036435,
                                      0.0003410959923962533, 6.65645917792087e-06 };
    constexpr double antiAliasA[] = { 1.0, 0.2700248547651125, -2.3521012158481653, -0.4762425278249445,
                                      1.8582518032024018, 0.3078982162978644, -0.4814563958537805,
                                      -0.07721597509005941 };
    constexpr double reconstruction1B[] = { 0.0005151601331843709, 0.030418215224448347, 0.06752981661722374,
                                            0.04770540623300939, 0.01033396947561468, 1.106873510238544e-05 };
    constexpr double reconstruction1A[] = { 1.0, -0.6330030906668338, -1.1645664309142019, 0.7652950860778727,
                                            0.3377612775125676, -0.14897208486870764 };
    constexpr double reconstruction2B[] = { 0.014402961508220614, 0.1237417037352146, 0.013226140504812323 };
    constexpr double reconstruction2A[] = { 1.0, -1.756724927511374, 0.9080592120760752 };

    template <typename T, std::size_t N>
    constexpr std::size_t countOf (const T (&)[N]) noexcept
    {
        return N;
    }

    float saturate (float g) noexcept
    {
        if (g > 1.0f)
            return 1.0f - saturationK1 - saturationK2;
        if (g < -1.0f)
            return -1.0f - saturationK1 + saturationK2;
        return g - saturationK1 * g * g - saturationK2 * g * g * g + saturationK1;
    }
}

BBDelay::BBDelay (StkContext& contextToUse, float maximumSeconds)
    : context (contextToUse),
      maxTime (std::isfinite (maximumSeconds) ? juce::jmax (0.001f, maximumSeconds) : defaultMaximumTime),
      delayLine (contextToUse, 0.0, 1),
      lfo (contextToUse),
      highPass (contextToUse),
      delayLowPass (contextToUse)
{
    reset();
}

void BBDelay::reset()
{
    drive.store (1.0, std::memory_order_relaxed);
    modDepth.store (0.0, std::memory_order_relaxed);
    lfoFrequency.store (1.0, std::memory_order_relaxed);
    lfo.reset();
    lfo.setFrequency (1.0);
    mix.store (0.5, std::memory_order_relaxed);
    feedback.store (0.2, std::memory_order_relaxed);

    maxDelaySamples = std::floor ((double) maxTime * sampleRate);
    delayLine.setMaximumDelay ((unsigned long) maxDelaySamples + 1);
    delayLine.setDelayTarget (maxDelaySamples);
    delayInUse = std::numeric_limits<double>::quiet_NaN();
    setFixedCoefficients();
    clearAudio();

    // Until a time is given the echo sits at its longest delay.
    delayTime.store ((double) maxTime, std::memory_order_relaxed);
    delayLowPass.y = (double) maxTime;
    highPass.setCutoff (outputHighPassHz);
    delayLowPass.setCutoff (delaySmootherHz);

    settingsGiven.store (0, std::memory_order_relaxed);
    pending.store (0, std::memory_order_relaxed);
}

void BBDelay::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = samplerate::usable (spec.sampleRate);
    maxDelaySamples = std::floor ((double) maxTime * sampleRate);
    delayLine.setMaximumDelay ((unsigned long) maxDelaySamples + 1);
    clearAudio();

    lfo.setFrequency (lfoFrequency.load (std::memory_order_relaxed));
    highPass.setCutoff (outputHighPassHz);
    delayLowPass.setCutoff (delaySmootherHz);

    for (auto* glide : { &depthGlide, &driveGlide, &feedbackGlide, &delayGlide })
    {
        glide->prepare (spec);
        glide->setSpeed (glideSpeed);
    }

    driveGlide.setCurrentValue (drive.load (std::memory_order_relaxed));
    feedbackGlide.setCurrentValue (feedback.load (std::memory_order_relaxed));
    const double time = delayTime.load (std::memory_order_relaxed);
    delayGlide.setCurrentValue (time);
    // The 2 Hz smoother starts at the delay in use, so the first echo does not sweep in from 0.
    delayLowPass.y = limitedTime (time);
    delayLine.setDelayTarget (juce::jlimit (1.0, juce::jmax (1.0, maxDelaySamples), delayLowPass.y * sampleRate));
    delayInUse = std::numeric_limits<double>::quiet_NaN();
}

void BBDelay::noteFirstValue (std::uint32_t bit) noexcept
{
    if ((settingsGiven.fetch_or (bit, std::memory_order_relaxed) & bit) == 0)
        pending.fetch_or (bit, std::memory_order_release);
}

void BBDelay::setDelayTime (double seconds) noexcept
{
    if (! std::isfinite (seconds))
        return;

    delayTime.store (seconds, std::memory_order_relaxed);
    noteFirstValue (snapDelay);
}

void BBDelay::setMix (double wetProportion) noexcept
{
    if (std::isfinite (wetProportion))
        mix.store (juce::jlimit (0.0, 1.0, wetProportion), std::memory_order_relaxed);
}

void BBDelay::setFeedback (double amount) noexcept
{
    const double a = std::isfinite (amount) ? juce::jlimit (0.0, 1.0, amount) : 0.0;
    feedback.store (a * feedbackStorageScale, std::memory_order_relaxed);
    noteFirstValue (snapFeedback);
}

void BBDelay::setDrive (double amount) noexcept
{
    const double a = std::isfinite (amount) ? juce::jlimit (0.0, 1.0, amount) : 0.0;
    drive.store (a, std::memory_order_relaxed);
    noteFirstValue (snapDrive);
}

void BBDelay::setModDepth (float depth) noexcept
{
    const double d = std::isfinite (depth) ? (double) juce::jmin (depth, 1.0f) : 0.0;
    modDepth.store (d, std::memory_order_relaxed);
    noteFirstValue (snapDepth);
}

void BBDelay::setLfoFrequency (float hz) noexcept
{
    if (! std::isfinite (hz))
        return;

    lfoFrequency.store ((double) hz, std::memory_order_relaxed);
    pending.fetch_or (newLfoRate, std::memory_order_release);
}

void BBDelay::setSmootherSnapScale (double scale) noexcept
{
    for (auto* glide : { &depthGlide, &driveGlide, &feedbackGlide, &delayGlide })
        glide->snapScale = scale;
}

void BBDelay::applyPending (std::uint32_t bits) noexcept
{
    if ((bits & snapDelay) != 0)
    {
        const double time = delayTime.load (std::memory_order_relaxed);
        delayGlide.setCurrentValue (time);
        delayLowPass.y = limitedTime (time);
    }
    if ((bits & snapFeedback) != 0)
        feedbackGlide.setCurrentValue (feedback.load (std::memory_order_relaxed));
    if ((bits & snapDrive) != 0)
        driveGlide.setCurrentValue (drive.load (std::memory_order_relaxed));
    if ((bits & snapDepth) != 0)
        depthGlide.setCurrentValue (modDepth.load (std::memory_order_relaxed));
    if ((bits & newLfoRate) != 0)
        lfo.setFrequency (lfoFrequency.load (std::memory_order_relaxed));
}

double BBDelay::tick (double x) noexcept
{
    if (pending.load (std::memory_order_relaxed) != 0)
        applyPending (pending.exchange (0, std::memory_order_acquire));

    const double t = limitedTime (delayGlide.process (delayTime.load (std::memory_order_relaxed)));
    const double xs = ioScale * x;

    const double env = envelopeIn.tick (std::abs (compressed));
    compressed = (0.5 * xs + feedbackSignal) / (juce::jmax (envelopeFloor, env) + envelopeOffset);
    const double pre = antiAlias.tick (compressed);

    const double lfoOut = lfo.tick();
    const double s = delayLowPass.process (t);

    const auto b = (float) driveGlide.process (drive.load (std::memory_order_relaxed));
    const auto g = (float) pre;
    const float y = saturate (g) * b + (1.0f - b) * g;

    const auto delaySamples = (float) (limitedTime (s) * sampleRate);
    const double m = depthGlide.process (modDepth.load (std::memory_order_relaxed));
    const auto d = (float) (m * (double) delaySamples * lfoOut * modulationSwing + (double) delaySamples);
    const double target = juce::jlimit (1.0, juce::jmax (1.0, maxDelaySamples), (double) d);
    // The line's read position moves on with every sample by itself; placing it again for the same
    // delay would land exactly there (a delay from a single-precision value subtracts exactly).
    if (! (target == delayInUse))
    {
        delayLine.setDelayTarget (target);
        delayInUse = target;
    }

    double o = delayLine.tick ((double) y);
    o = reconstruction1.tick (o);
    o = reconstruction2.tick (o);
    o = o * envelopeOut.tick (std::abs (o));

    const double hp = (double) highPass.process (o);
    feedbackSignal = juce::jlimit (-feedbackSignalLimit, feedbackSignalLimit,
                                   feedbackGlide.process (feedback.load (std::memory_order_relaxed)) * feedbackLoopGain * o);

    const double w = mix.load (std::memory_order_relaxed);
    return ((1.0 - w) * xs + w * hp) / ioScale;
}

void BBDelay::setFixedCoefficients()
{
    static_assert (countOf (antiAliasB) == 8 && countOf (antiAliasA) == 8);
    static_assert (countOf (reconstruction1B) == 6 && countOf (reconstruction1A) == 6);
    static_assert (countOf (reconstruction2B) == 3 && countOf (reconstruction2A) == 3);
    antiAlias.setCoefficients (antiAliasB, antiAliasA);
    reconstruction1.setCoefficients (reconstruction1B, reconstruction1A);
    reconstruction2.setCoefficients (reconstruction2B, reconstruction2A);

    // One-pole envelope followers with an 8.2 ms time constant at the design rate.
    const auto e = (double) (1.0f / envelopeDesignRate);
    const double g = e / (e + envelopeTimeConstant);
    const double envelopeB[] = { g, 0.0 };
    const double envelopeA[] = { 1.0, g - 1.0 };
    envelopeIn.setCoefficients (envelopeB, envelopeA);
    envelopeOut.setCoefficients (envelopeB, envelopeA);
}

void BBDelay::clearAudio() noexcept
{
    delayLine.clear();
    delayInUse = std::numeric_limits<double>::quiet_NaN();
    antiAlias.clear();
    reconstruction1.clear();
    reconstruction2.clear();
    envelopeIn.clear();
    envelopeOut.clear();

    compressed = 0.0;
    feedbackSignal = 0.0;
    highPass.y = 0.0f;
}
}
