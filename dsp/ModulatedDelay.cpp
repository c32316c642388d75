/*
 * Sends audio through two gliding delay lines, an output gain and a feedback comb, then blends the
 * result with the dry input. Setting changes wait in the atomics until update() raises
 * settingsPending; process() then has applySettings() turn them into glide targets, and
 * processPiece() moves the depth, gain and feedback glides once per piece. prepare() has to come
 * first, since activeChannels is 0 until then and process() returns at once.
 */
#include "ModulatedDelay.h"

#include "SampleRate.h"

#include <cmath>

namespace
{
    // The comb's length walks toward its target by this many samples per block.
    constexpr int combStep = 10;

    double finiteOr (double value, double fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    double sine (double x) noexcept { return std::sin (x); }
}

ModulatedDelay::ModulatedDelay()
{
    const std::function<double (double)> generator (sine);
    lfo.initialise (generator);
}

void ModulatedDelay::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    prepareWith (newSpec, (int) samplerate::usable (newSpec.sampleRate));
}

void ModulatedDelay::prepareWith (const juce::dsp::ProcessSpec& newSpec, int combBufferLength)
{
    // The block size is at least 1 because process() steps by it, and a step of 0 would never end.
    spec = { samplerate::usable (newSpec.sampleRate),
             juce::jmax ((juce::uint32) 1, newSpec.maximumBlockSize),
             juce::jmax ((juce::uint32) 1, newSpec.numChannels) };
    activeChannels = juce::jmin ((int) spec.numChannels, maxChannels);

    const juce::dsp::ProcessSpec mono { spec.sampleRate, spec.maximumBlockSize, 1 };
    delayLeft.prepare (mono, delayCapacitySeconds);
    delayRight.prepare (mono, delayCapacitySeconds);
    delayCapacity = (int) (spec.sampleRate * delayCapacitySeconds) + 1;

    mixer.prepare ({ spec.sampleRate, spec.maximumBlockSize, (juce::uint32) activeChannels });
    lfo.prepare (spec);
    lfoBuffer.setSize (1, (int) spec.maximumBlockSize);

    const int length = juce::jmax (1, combBufferLength);
    feedbackBuffer.setSize (activeChannels, length);
    feedbackBuffer.clear();
    combSilent = true;
    combLength = combTargetLength = length;
    combWritePosition[0] = combWritePosition[1] = 0;

    startAtSettings();
}

void ModulatedDelay::startAtSettings()
{
    // Cleared before the settings are read, so an update() arriving meanwhile raises the flag
    // again and is applied by the next process().
    settingsPending.store (false, std::memory_order_relaxed);
    applySettings();
    // Comes after applySettings(), as reset() lands each glide on the target it has by then.
    reset();
}

void ModulatedDelay::reset()
{
    delayLeft.clear();
    delayRight.clear();
    lfo.reset();
    mixer.reset();

    depthGlide.reset (spec.sampleRate, shortGlideSeconds);
    for (auto& glide : feedbackGlides)
        glide.reset (spec.sampleRate, shortGlideSeconds);
    gainGlide.reset (spec.sampleRate, gainGlideSeconds);

    // The delay starts where it is asked to be, not gliding in from wherever it was.
    delayLeft.jumpToTarget();
    delayRight.jumpToTarget();
}

void ModulatedDelay::update() noexcept
{
    // Release pairs with the acquire in process(): members written before this call are visible
    // there, although they are loaded relaxed.
    settingsPending.store (true, std::memory_order_release);
}

void ModulatedDelay::setCombTargetLength (int length) noexcept
{
    combTargetLength = juce::jlimit (1, juce::jmax (1, feedbackBuffer.getNumSamples()), length);
}

void ModulatedDelay::setDelayGlideFactor (float factor) noexcept
{
    delayLeft.glideFactor = factor;
    delayRight.glideFactor = factor;
}

float ModulatedDelay::getCurrentDelaySamples (int channel) const noexcept
{
    return (channel == 1 ? delayRight : delayLeft).getCurrentDelaySamples();
}

void ModulatedDelay::applySettings() noexcept
{
    appliedCentreMs = (float) finiteOr (centreDelayMs.load (std::memory_order_relaxed), 0.0);
    const auto comb = (double) feedback.load (std::memory_order_relaxed);

    if (! bypassed.load (std::memory_order_relaxed))
    {
        lfo.setFrequency (finiteOr (rate.load (std::memory_order_relaxed), 0.0));
        depthGlide.setTargetValue (finiteOr (depth.load (std::memory_order_relaxed), 0.0));
        // finiteOr() goes first because jlimit() would let NaN through, as NaN fails both of its
        // comparisons.
        mixer.setWetMixProportion (juce::jlimit (0.0, 1.0, finiteOr (mix.load (std::memory_order_relaxed), 1.0)));
        // processPiece() overwrites these targets at each sample; here they give reset() the delay
        // to jump to.
        delayLeft.setDelayMs (appliedCentreMs);
        delayRight.setDelayMs (appliedCentreMs);
        gainGlide.setTargetValue (finiteOr (gain.load (std::memory_order_relaxed), 1.0));
    }
    else
    {
        lfo.setFrequency (0.0);
        depthGlide.setTargetValue (0.0);
        mixer.setWetMixProportion (0.0);
        delayLeft.setDelayMs (0.0f);
        delayRight.setDelayMs (0.0f);
        gainGlide.setTargetValue (1.0);
    }

    // Also set when bypassed: the comb sits in the wet path, which the mixer fades out.
    for (auto& glide : feedbackGlides)
        glide.setTargetValue (finiteOr (comb, 0.0));
}

void ModulatedDelay::process (juce::AudioBuffer<double>& buffer) noexcept
{
    juce::ScopedNoDenormals noDenormals;
    const int channels = juce::jmin (buffer.getNumChannels(), activeChannels);
    const int numSamples = buffer.getNumSamples();
    if (channels <= 0 || numSamples <= 0)
        return;

    if (settingsPending.load (std::memory_order_relaxed) && settingsPending.exchange (false, std::memory_order_acquire))
        applySettings();

    // With 256 prepared, 600 samples run as 256, 256 and 88, and the comb length may step three
    // times.
    const int pieceSize = (int) spec.maximumBlockSize;
    double* pointers[maxChannels] {};

    for (int start = 0; start < numSamples; start += pieceSize)
    {
        for (int c = 0; c < channels; ++c)
            pointers[c] = buffer.getWritePointer (c, start);

        processPiece (pointers, channels, juce::jmin (pieceSize, numSamples - start));
    }
}

void ModulatedDelay::processPiece (double* const* channels, int numChannels, int numSamples) noexcept
{
    const double d = depthGlide.skip (numSamples);

    juce::dsp::AudioBlock<double> block (channels, (size_t) numChannels, (size_t) numSamples);
    // Has to precede the delay loops, which overwrite these same samples in place.
    mixer.pushDrySamples (block);

    // The LFO advances by exactly the samples this piece holds, so the wobble keeps its rate and
    // its phase runs on when a host varies its block sizes.
    auto* lfoValues = lfoBuffer.getWritePointer (0);
    const int lfoLength = juce::jmin (numSamples, lfoBuffer.getNumSamples());
    // The oscillator adds to what the block holds, so old values must go.
    juce::FloatVectorOperations::clear (lfoValues, lfoLength);
    juce::dsp::AudioBlock<double> lfoBlock (lfoBuffer);
    auto lfoPiece = lfoBlock.getSubBlock (0, (size_t) lfoLength);
    lfo.process (juce::dsp::ProcessContextReplacing<double> (lfoPiece));
    juce::FloatVectorOperations::multiply (lfoValues, (double) (float) d, lfoLength);

    const float centre = appliedCentreMs;
    if (numChannels == 2)
    {
        // The two lines are independent, so they may run sample by sample side by side.
        double* left = channels[0];
        double* right = channels[1];
        for (int i = 0; i < numSamples; ++i)
        {
            // A centre of 7 ms and a depth of 0.5 swing between 3.5 and 10.5 ms.
            const float ms = centre * (float) lfoValues[i] + centre;
            delayLeft.setDelayMs (ms);
            delayRight.setDelayMs (ms);
            FractionalDelay::processPair (delayLeft, left[i], delayRight, right[i]);
        }
    }
    else
    {
        double* x = channels[0];
        for (int i = 0; i < numSamples; ++i)
        {
            delayLeft.setDelayMs (centre * (float) lfoValues[i] + centre);
            delayLeft.process (x[i]);
        }
    }

    const double g = gainGlide.skip (numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (channels[c], g, numSamples);

    // Both move even for mono, and before runComb(), which reads one gain for the whole piece.
    for (auto& glide : feedbackGlides)
        glide.skip (numSamples);

    runComb (channels, numChannels, numSamples);

    mixer.mixWetSamples (block);
}

void ModulatedDelay::runComb (double* const* channels, int numChannels, int numSamples) noexcept
{
    const int length = combLength;

    for (int c = 0; c < numChannels; ++c)
    {
        // The first nonzero gain ends the silent state until prepareWith() clears the buffer
        // again, since stored signal can still sound after the feedback returns to 0. The test
        // uses the same float rounding as the loop below.
        const auto g = (float) feedbackGlides[(size_t) c].getCurrentValue();
        combSilent = combSilent && g == 0.0f;
    }

    for (int c = 0; c < numChannels; ++c)
    {
        int w = combWritePosition[c];

        // The position moves on as if the loop had run: 47900 plus 256 samples at length 48000
        // gives 156. The 64-bit sum cannot overflow.
        if (combSilent)
        {
            // Only zeros are stored and zeros would be written: the signal passes unchanged.
            w = (int) (((juce::int64) w + numSamples) % length);
        }
        else
        {
            const auto g = (double) (float) feedbackGlides[(size_t) c].getCurrentValue();
            double* stored = feedbackBuffer.getWritePointer (c);
            double* x = channels[c];

            for (int i = 0; i < numSamples; ++i)
            {
                // The slot is read before it is overwritten, so each output returns one comb
                // length later times g: an impulse of 1 with g = 0.8 gives 1, 0.8, 0.64.
                const double y = stored[w] + x[i];
                x[i] = y;
                stored[w] = g * y;

                // After the comb has shrunk, w may start beyond the new length, though still
                // inside the buffer. With length 47990, w = 47995 steps to 47996 and wraps to 6.
                if (++w >= length)
                    w = w == length ? 0 : w % length;
            }
        }

        combWritePosition[c] = w;
    }

    // Compares whole steps of ten, so the length settles near a target off its grid instead of
    // hopping around it: from 48000 toward 47003 it stops at 47000.
    if ((int) ((float) combTargetLength / (float) combStep) != (int) ((float) combLength / (float) combStep))
    {
        const int step = combTargetLength > combLength ? combStep : -combStep;
        combLength = juce::jlimit (1, juce::jmax (1, feedbackBuffer.getNumSamples()), combLength + step);
    }
}
