/*
 * Makes an echo on a copy of the block and blends it with the untouched input. The copy passes the
 * input gain, an offset delay and an echo line per channel, two ramped filters, the saturator, the
 * output gain and the clipper. Setters either forward to a stage, store a value read once per
 * block, or also raise a bit in pending, which process() and advanceBlend() take. The blend moves
 * only in advanceBlend(), which has to run before process() on each block, because process() just
 * reads it.
 */
#include "K_614.h"

#include "SampleRate.h"

#include <cmath>

#include "BiquadRecurrence.h"
#include "Lanes.h"

namespace
{
    // The offset delays are built small and sized for one second in prepare().
    constexpr unsigned long initialOffsetCapacity = 4095;
    constexpr double sqrt2 = 1.414213562373095;
    constexpr int maxChannels = 2;

    /** Second-order Butterworth low-pass by the bilinear transform: b0 b1 b2 a0 a1 a2. */
    std::array<double, 6> lowPassCoefficients (double hz, double rate) noexcept
    {
        // Needs hz above 0 and below half the rate, where the tangent is neither zero nor
        // unbounded; updateFilters() limits the cut-off first. At a quarter of the rate g is 1, so
        // l = 1 / 3.414 = 0.293, a1 = 0 and a2 = 0.172; the gain at DC is 4 x 0.293 / 1.172 = 1.
        const double g = 1.0 / std::tan (juce::MathConstants<double>::pi * hz / rate);
        const double h = g * sqrt2;
        const double l = 1.0 / (h + 1.0 + g * g);
        return { l, 2.0 * l, l, 1.0, 2.0 * l * (1.0 - g * g), (1.0 - h + g * g) * l };
    }

    /** Second-order Butterworth high-pass by the bilinear transform: b0 b1 b2 a0 a1 a2. */
    std::array<double, 6> highPassCoefficients (double hz, double rate) noexcept
    {
        // Uses the tangent itself where the low-pass uses its inverse. The numerator w, -2w, w
        // sums to zero, so DC is removed whatever the cut-off.
        const double u = std::tan (juce::MathConstants<double>::pi * hz / rate);
        const double v = u * sqrt2;
        const double w = 1.0 / (v + 1.0 + u * u);
        return { w, -2.0 * w, w, 1.0, 2.0 * w * (u * u - 1.0), (1.0 - v + u * u) * w };
    }
}

// A maximum offset that is zero, negative or not finite falls back to the default, since prepare()
// sizes the offset delays from it and applyOffsets() uses it as the upper limit.
K_614::K_614 (StkContext& context, float maximumEchoSeconds, double maximumOffsetSeconds)
    : leftEchoLine (context, maximumEchoSeconds),
      rightEchoLine (context, maximumEchoSeconds),
      leftOffsetDelay (context, 0.0, initialOffsetCapacity),
      rightOffsetDelay (context, 0.0, initialOffsetCapacity),
      inputGain (std::make_unique<GainRamp>()),
      outputGain (std::make_unique<GainRamp>()),
      saturator (std::make_unique<K_652> (context)),
      dryWet (std::make_unique<DryWetStage>()),
      clipper (std::make_unique<MClipper>()),
      maxOffsetSeconds (std::isfinite (maximumOffsetSeconds) && maximumOffsetSeconds > 0.0 ? maximumOffsetSeconds
                                                                                           : defaultMaxOffsetSeconds)
{
    // Second-order sections from the start, so that later coefficient swaps keep the order and
    // reuse the coefficient storage.
    lowPass.coefficients = lowPassCoefficients (lowPassCutoff.load(), spec.sampleRate);
    highPass.coefficients = highPassCoefficients (highPassCutoff.load(), spec.sampleRate);
}

void K_614::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    // At least one sample and one channel are kept for the stages prepared below, even when the
    // caller's spec holds zeros.
    spec = { samplerate::usable (newSpec.sampleRate),
             juce::jmax ((juce::uint32) 1, newSpec.maximumBlockSize),
             juce::jmax ((juce::uint32) 1, newSpec.numChannels) };
    activeChannels = juce::jmin ((int) spec.numChannels, maxChannels);
    const double fs = spec.sampleRate;
    const juce::dsp::ProcessSpec processed { fs, spec.maximumBlockSize, (juce::uint32) activeChannels };

    leftEchoLine.prepare (processed);
    rightEchoLine.prepare (processed);

    lowPass.reset();
    highPass.reset();
    // NaN equals nothing, so the next updateFilters() makes both coefficient sets even if the
    // cut-offs have not moved. They depend on the rate, which may have changed here.
    lowPassCutoffMade = highPassCutoffMade = std::numeric_limits<double>::quiet_NaN();

    // The echo lines carry only the echo; the blend is made by the dry/wet stage.
    leftEchoLine.setMix (1.0);
    rightEchoLine.setMix (1.0);

    // Value, target and waiting flag all return to fully wet, so a blend set before prepare() does
    // not survive it and has to be set again.
    blendRampLength = (int) std::floor (fs * blendRampSeconds);
    blend.reset (blendRampLength);
    blend.setCurrentAndTargetValue (1.0);
    blendTarget.store (1.0f, std::memory_order_relaxed);
    pending.fetch_and (~(std::uint32_t) newBlend, std::memory_order_relaxed);

    dryWet->prepare (processed);

    for (auto* line : { &leftOffsetDelay, &rightOffsetDelay })
    {
        line->prepare (processed);
        line->glide = true;
        line->setMaximumDelay ((unsigned long) juce::jmax (1.0, std::ceil (maxOffsetSeconds * fs)));
        line->clear();
    }
    // Offsets are stored in seconds, so times given earlier are converted again for the new rate.
    // They jump because the lines have just been emptied and hold nothing to glide through.
    if (offsetsGiven.load (std::memory_order_relaxed))
        applyOffsets (true);

    saturator->setMode (0);

    for (auto* glide : { &lowPassGlide, &highPassGlide })
    {
        glide->setSpeed (cutoffGlideSpeed);
        glide->prepare (processed);
        glide->setCurrentValue (cutoffStartHz);
    }

    clipper->prepare (processed);
    clipper->ceilingDb = clipCeilingDb;
    clipper->kneeDb = clipKneeDb;
}

void K_614::applyOffsets (bool jump)
{
    const double fs = spec.sampleRate;
    for (int c = 0; c < maxChannels; ++c)
    {
        auto& line = c == 0 ? leftOffsetDelay : rightOffsetDelay;
        const double seconds = (double) offsetSeconds[c].load (std::memory_order_relaxed);
        // At 48 kHz, 0.25 s becomes 12000 samples, and 0 s becomes 1, the shortest offset used.
        // The inner jmax keeps the upper limit from dropping below the lower one, as jlimit
        // requires.
        const double target = juce::jlimit (1.0, juce::jmax (1.0, fs * maxOffsetSeconds), seconds * fs);
        line.setDelayTarget (target);
        if (jump)
            line.setDelay (target);
    }
}

void K_614::updateFilters() noexcept
{
    const double fs = spec.sampleRate;
    const double highest = maxCutoffFraction * fs;

    // Once a glide has landed its cut-off repeats block after block: the coefficients (a pure
    // function of it and the rate) are then already in place.
    const double lp = lowPassGlide.process (lowPassCutoff.load (std::memory_order_relaxed));
    // The limits act on the glided value and not on the stored cut-off, so a setting too high for
    // this rate is kept and can take effect at a higher one.
    const double lpUsed = lp < minCutoffHz ? minCutoffHz : juce::jmin (lp, highest);
    if (! (lpUsed == lowPassCutoffMade))
    {
        lowPass.coefficients = lowPassCoefficients (lpUsed, fs);
        lowPassCutoffMade = lpUsed;
    }

    const double hp = highPassGlide.process (highPassCutoff.load (std::memory_order_relaxed));
    const double hpUsed = hp < minCutoffHz ? minCutoffHz : juce::jmin (hp, highest);
    if (! (hpUsed == highPassCutoffMade))
    {
        highPass.coefficients = highPassCoefficients (hpUsed, fs);
        highPassCutoffMade = hpUsed;
    }
}

void K_614::process (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int channels = juce::jmin (buffer.getNumChannels(), activeChannels);
    const int n = buffer.getNumSamples();
    // While resting, the buffer stays as it came in, and the delay lines, cut-off glides and gain
    // ramps stand still until the echo wakes.
    if (channels <= 0 || n <= 0 || isResting())
        return;

    bool settle = false;
    if (pending.load (std::memory_order_relaxed) != 0)
    {
        // Takes every request except newBlend, which is left for advanceBlend(). The acquire pairs
        // with the setters' release, so offsets stored before the flag was raised are visible
        // here.
        const auto bits = pending.fetch_and ((std::uint32_t) newBlend, std::memory_order_acquire);
        settle = (bits & settleMixing) != 0;
        if ((bits & newOffsets) != 0)
            applyOffsets ((bits & jumpOffsets) != 0);
        if ((bits & sin3dBRule) != 0)
            dryWet->setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
    }

    updateFilters();

    // The echo path runs in the dry/wet stage's wet buffer, which holds the block's copy.
    auto& work = dryWet->wetBuffer;
    // The last argument reuses the existing memory whenever the block fits in it, which keeps
    // allocation off the audio thread for such blocks.
    work.setSize (channels, n, false, false, true);
    // Clearing also flags the copy as silent, so the input gain only moves its ramp on.
    // getWritePointer() below drops the flag again, and the echo tail is processed as usual.
    if (buffer.hasBeenCleared())
        work.clear();
    else
        for (int c = 0; c < channels; ++c)
            work.copyFrom (c, 0, buffer, c, 0, n);

    inputGain->process (work);

    for (int c = 0; c < channels; ++c)
    {
        auto& offset = c == 0 ? leftOffsetDelay : rightOffsetDelay;
        auto& echo = c == 0 ? leftEchoLine : rightEchoLine;
        double* x = work.getWritePointer (c);
        // The offset sits ahead of the echo line and outside its feedback, so it shifts the whole
        // train of repeats once and does not lengthen the gap between them.
        for (int i = 0; i < n; ++i)
            x[i] = echo.tick (offset.tick (x[i]));
    }

    lowPass.process (work, channels, n);
    highPass.process (work, channels, n);

    saturator->process (work);
    outputGain->process (work);
    clipper->process (work);

    // One blend value serves the whole block. setBlend() does not limit its target, so the limit
    // is here: a blend of 1.2 gives a dry share of -0.2 and a wet proportion of 1.
    const auto dryShare = (float) (1.0 - blend.getCurrentValue());
    dryWet->setWetMixProportion ((double) juce::jlimit (0.0f, 1.0f, 1.0f - dryShare));
    // Settling follows the new proportion, so that the stage settles on this block's blend and not
    // on the previous one.
    if (settle)
        dryWet->settle();
    dryWet->process (buffer);
}

bool K_614::isResting() const noexcept
{
    // A blend of 0 is not enough: it may be about to rise, or the mixer may still be fading. Any
    // waiting request also keeps the echo awake, so that process() gets to take it.
    return restsWhenDry && blend.getCurrentValue() == 0.0 && ! blend.isSmoothing() && dryWet->isSettledDry()
        && pending.load (std::memory_order_relaxed) == 0;
}

void K_614::RampedBiquad::reset() noexcept
{
    // Makes the next block start directly on its own coefficients, with no ramp from those used
    // before the reset.
    fresh = true;
    for (auto& channel : state)
        channel[0] = channel[1] = 0.0;
}

void K_614::RampedBiquad::process (juce::AudioBuffer<double>& buffer, int numChannels, int numSamples) noexcept
{
    // The stored order is b0 b1 b2 a1 a2, already divided by a0.
    const double* raw = coefficients.getRawCoefficients();
    const std::array<double, 5> next { raw[0], raw[1], raw[2], raw[3], raw[4] };
    if (fresh)
        previous = next;
    fresh = false;

    const bool still = previous == next;
    std::array<double, 5> step {};
    // Relies on numSamples being above zero, which the early return in K_614::process() ensures.
    for (size_t k = 0; k < step.size(); ++k)
        step[k] = (next[k] - previous[k]) / numSamples;

    if (numChannels >= 2)
    {
        // previous is replaced only after this call, because the ramp inside starts from it.
        processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples, still, next, step);
        previous = next;
        return;
    }

    for (int c = 0; c < juce::jmin (numChannels, 2); ++c)
    {
        double* x = buffer.getWritePointer (c);
        double lv1 = state[c][0], lv2 = state[c][1];

        if (still)
        {
            const auto [b0, b1, b2, a1, a2] = next;
            for (int i = 0; i < numSamples; ++i)
            {
                const double input = x[i];
                const double output = (input * b0) + lv1;
                x[i] = output;
                // The order matters: lv1 needs the old lv2, so lv2 is overwritten last.
                lv1 = (input * b1) - (output * a1) + lv2;
                lv2 = (input * b2) - (output * a2);
            }
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // Counting from 1 puts the last sample on the new coefficients: from 0.2 to 0.3
                // over 4 samples gives 0.225, 0.25, 0.275, 0.3. Multiplying by t, not adding up
                // steps, keeps rounding errors from building up.
                const double t = (double) (i + 1);
                const double b0 = previous[0] + step[0] * t, b1 = previous[1] + step[1] * t,
                             b2 = previous[2] + step[2] * t, a1 = previous[3] + step[3] * t,
                             a2 = previous[4] + step[4] * t;
                const double input = x[i];
                const double output = (input * b0) + lv1;
                x[i] = output;
                lv1 = (input * b1) - (output * a1) + lv2;
                lv2 = (input * b2) - (output * a2);
            }
        }

        // Tiny leftovers are dropped between blocks, so the filter comes to rest after the input
        // falls silent.
        juce::dsp::util::snapToZero (lv1);
        juce::dsp::util::snapToZero (lv2);
        state[c][0] = lv1;
        state[c][1] = lv2;
    }

    previous = next;
}

void K_614::RampedBiquad::processStereo (double* left, double* right, int numSamples, bool still,
                                         const std::array<double, 5>& next, const std::array<double, 5>& step) noexcept
{
    // Both channels share every coefficient, so they run as the two lanes of one vector (left in
    // lane 0), each lane doing the single-channel loop's operations in the same order.
    BiquadRecurrence<2, DoubleLanes> filter;
    // state is indexed by channel first, while each vector holds one delay element for both
    // channels, so the values are transposed here and back again after the loop.
    filter.s[0] = DoubleLanes::of (state[0][0], state[1][0]);
    filter.s[1] = DoubleLanes::of (state[0][1], state[1][1]);
    const auto run = [&] (int i) { filter.step (DoubleLanes::of (left[i], right[i])).store (left + i, right + i); };

    if (still)
    {
        for (int k = 0; k < filter.numCoefficients; ++k)
            filter.c[k] = DoubleLanes::both (next[(size_t) k]);
        for (int i = 0; i < numSamples; ++i)
            run (i);
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const double t = (double) (i + 1);
            for (int k = 0; k < filter.numCoefficients; ++k)
                filter.c[k] = DoubleLanes::both (previous[(size_t) k] + step[(size_t) k] * t);
            run (i);
        }
    }

    alignas (16) double first[2], second[2];
    filter.s[0].store (first);
    filter.s[1].store (second);
    for (int c = 0; c < 2; ++c)
    {
        juce::dsp::util::snapToZero (first[c]);
        juce::dsp::util::snapToZero (second[c]);
        state[c][0] = first[c];
        state[c][1] = second[c];
    }
}

void K_614::advanceBlend (int numSamples) noexcept
{
    if ((pending.load (std::memory_order_relaxed) & newBlend) != 0)
    {
        // The flag is cleared before the target is read. A setBlend() arriving in between raises
        // it again and is picked up by the next call; the other order could lose that target.
        pending.fetch_and (~(std::uint32_t) newBlend, std::memory_order_acquire);
        blend.setTargetValue ((double) blendTarget.load (std::memory_order_relaxed));
    }

    // An echo that starts (again) mixes at its blend at once; process() settles its mixer.
    if ((pending.load (std::memory_order_relaxed) & settleMixing) != 0)
        blend.setCurrentAndTargetValue (blend.getTargetValue());

    if (numSamples > 0)
        blend.skip (numSamples);
}

void K_614::setBlend (float target) noexcept
{
    if (! std::isfinite (target))
        return;

    // The value is stored before the flag is released, so whoever sees the flag also sees this
    // target or a later one.
    blendTarget.store (target, std::memory_order_relaxed);
    pending.fetch_or (newBlend, std::memory_order_release);
}

void K_614::setDelayTimes (float leftSeconds, float rightSeconds) noexcept
{
    // A time that is not finite counts as 0, which applyOffsets() raises to one sample.
    offsetSeconds[0].store (std::isfinite (leftSeconds) ? leftSeconds : 0.0f, std::memory_order_relaxed);
    offsetSeconds[1].store (std::isfinite (rightSeconds) ? rightSeconds : 0.0f, std::memory_order_relaxed);

    // The first times given are where the offset delays start; later ones glide.
    const bool first = ! offsetsGiven.exchange (true, std::memory_order_relaxed);
    // Bits add up until process() takes them, so a second call before the first block keeps the
    // jump, and the lines start on the latest times.
    pending.fetch_or (first ? (newOffsets | jumpOffsets) : newOffsets, std::memory_order_release);
}

void K_614::setEchoDelayTimes (float leftSeconds, float rightSeconds) noexcept
{
    leftEchoLine.setDelayTime ((double) leftSeconds);
    rightEchoLine.setDelayTime ((double) rightSeconds);
}

void K_614::setFeedback (float amount) noexcept
{
    leftEchoLine.setFeedback ((double) amount);
    rightEchoLine.setFeedback ((double) amount);
}

void K_614::setEchoDrive (float amount) noexcept
{
    leftEchoLine.setDrive ((double) amount);
    rightEchoLine.setDrive ((double) amount);
}

void K_614::setModulationRate (float hz) noexcept
{
    leftEchoLine.setLfoFrequency (hz);
    rightEchoLine.setLfoFrequency (hz);
}

void K_614::setModulationDepth (float depth) noexcept
{
    leftEchoLine.setModDepth (depth);
    rightEchoLine.setModDepth (depth);
}

void K_614::setLowPassCutoff (float hz) noexcept
{
    // A value that is not finite leaves the last cut-off in force and never reaches the glide.
    if (std::isfinite (hz))
        lowPassCutoff.store ((double) hz, std::memory_order_relaxed);
}

void K_614::setHighPassCutoff (float hz) noexcept
{
    if (std::isfinite (hz))
        highPassCutoff.store ((double) hz, std::memory_order_relaxed);
}

// Both gains ramp across the next processed block; of several values set before it, the last one
// counts.
void K_614::setInputGain (float gain) noexcept { inputGain->setTargetGain (gain); }
void K_614::setOutputGain (float gain) noexcept { outputGain->setTargetGain (gain); }
void K_614::setSaturatorDrive (float drive) noexcept { saturator->setDrive (drive); }

void K_614::useSin3dBMixing() noexcept
{
    // The rule is changed by process() between blocks, so the mixer never sees it switch while
    // mixing.
    pending.fetch_or (sin3dBRule, std::memory_order_release);
}

void K_614::settleMix() noexcept
{
    pending.fetch_or (settleMixing, std::memory_order_release);
}

void K_614::setSmootherSnapScale (double scale) noexcept
{
    leftEchoLine.setSmootherSnapScale (scale);
    rightEchoLine.setSmootherSnapScale (scale);
}
