/*
 * Runs audio blocks through a chain of limiter, band filters, gain control, saturation and added
 * harmonics, working in double precision. Two signals travel side by side: the audio itself and a
 * detection copy, which steers the gain reduction and is never heard. setParameter() stores
 * numbered settings and pushes them into the stages, while the processing methods read the same
 * settings back through s(). prepare() must come before process(), because it gives the stages
 * their sample rate and loads a default for the settings. Small random drift is applied once per
 * block on top of the stored settings, which it leaves unchanged.
 */
#include "ReferenceTapeEngine.h"

#include "RandomPercentage.h"
#include "TapeEngineDefaults.h"

#include <cmath>

namespace
{
    // At -100 dB or below the result is exact silence, not a tiny gain; -20 dB gives 0.1.
    float dbToGain (float db) { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }
    // Linear map from a -10..10 control to a time multiplier: -10 gives 0.045, 0 gives 0.9225 and
    // 10 gives 1.8. The input is not clamped.
    float scaleOf (float v) { return ((v + 10.0f) * 1.95f / 20.0f + 0.05f) * 0.9f; }
}

ReferenceTapeEngine::ReferenceTapeEngine (Clock clockToUse)
    : clock (std::move (clockToUse))
{
    for (auto& k : dynamicSaturators)
        k = std::make_unique<K_652> (context);
    for (auto& k : tapeSaturators)
        k = std::make_unique<K_652> (context);
    for (int g = 0; g < 4; ++g)
    {
        shelf[g] = std::make_unique<ModBiquad> (g % 2 == 0 ? 7 : 8);
        bandPass[g] = std::make_unique<ModBiquad> (5);
    }
    for (auto& k : harmonicsSaturators)
        k = std::make_unique<K_652> (context);
}

void ReferenceTapeEngine::reset()
{
    dynamicSaturators[0]->setMode (0);
    dynamicSaturators[1]->setMode (1);
    tapeSaturators[0]->setMode (1);
    tapeSaturators[1]->setMode (0);
    limiter.reset();
    limiter.thresholdDb = (double) s (34);
    limiter.update();
    limiter.releaseMs = 10.0;
    limiter.update();
    detector.envelope.reset();
}

// Replaces the stored settings with defaults, so values set before this call are lost and must be
// sent again afterwards.
void ReferenceTapeEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    context.setSampleRate (spec.sampleRate);
    context.rateDivisor = 1;
    harmonicsSaturators[0]->setMode (0);
    harmonicsSaturators[1]->setMode (0);
    harmonicsSaturators[2]->setMode (1);
    harmonicsSaturators[3]->setMode (1);
    detectionHighPass.prepare (spec);
    for (int g = 0; g < 4; ++g)
    {
        shelf[g]->prepare (spec);
        bandPass[g]->prepare (spec);
    }
    dynamicSaturators[0]->setDrive (0.01f);
    dynamicSaturators[1]->setDrive (0.01f);
    limiter.prepare (spec);
    detector.prepare (spec);
    // Runs last so the settings land on stages that already know the sample rate. Indices past the
    // end of the defaults table get 0, and setParameter() ignores the ones it does not accept,
    // such as 64.
    for (int i = 0; i <= 64; ++i)
        setParameter (i, i < tapeEngineDefaults.size() ? tapeEngineDefaults[i] : 0.0f);
}

// Must follow a write to the detector's own fields; update() comes first, then the pending
// settings are applied.
void ReferenceTapeEngine::detectorChanged()
{
    detector.update();
    detector.applyPendingSettings();
}

void ReferenceTapeEngine::setParameter (int index, float v)
{
    // Rejected indices are neither stored nor acted on.
    if (index < 0 || index > 63 || index == 29 || index == 41)
        return;

    // These two times are kept in seconds in their own members, so s (9) and s (10) do not see
    // them. The detector takes milliseconds, hence the factor of 1000 below.
    if (index == 9)
        attackSeconds = v;
    else if (index == 10)
        releaseSeconds = v;
    else
        settings[index] = v;

    switch (index)
    {
        case 0:
            detectionHighPass.setFrequency (v, v);
            detectionHighPass.setQ (0.5, 0.5);
            detectionHighPass.setGain (1.0, 1.0);
            break;
        case 7:
            detector.thresholdDb = v;
            detectorChanged();
            break;
        case 8:
            detector.ratio = v;
            detectorChanged();
            break;
        case 9:
            detector.attackMs = attackSeconds * 1000.0;
            detectorChanged();
            break;
        case 10:
            detector.releaseMs = releaseSeconds * 1000.0;
            detectorChanged();
            break;
        case 11:
            detector.rangeDb = v;
            detectorChanged();
            break;
        case 12:
            detector.kneeDb = v;
            detectorChanged();
            break;
        case 15:
        case 16: setBandFilter (0); break;
        case 17:
        case 18: setBandFilter (1); break;
        case 25:
        case 26: setBandFilter (2); break;
        case 27:
        case 28: setBandFilter (3); break;
        // Automatic release writes its own times in processDynamics(), so a change of this switch
        // hands the manual time to the detector again. Case 20 does the same for attack.
        case 19:
            detector.envelope.autoRelease = v != 0.0f;
            detector.releaseMs = releaseSeconds * 1000.0;
            detectorChanged();
            break;
        case 20:
            detector.envelope.autoAttack = v != 0.0f;
            detector.attackMs = attackSeconds * 1000.0;
            detectorChanged();
            break;
        case 34:
            limiter.thresholdDb = v;
            limiter.update();
            break;
        case 35:
            // The amount raises the harmonics drive while the gain falls by 2.5 dB per unit: an
            // amount of 2 gives -5 dB, about 0.56.
            setHarmonicsAmount (v);
            harmonicsGain = dbToGain (-2.5f * v);
            break;
        case 36:
            // Works out as 90 * v + 100, held within 10..1000: 0 gives 100, and 10 reaches the
            // upper limit.
            detector.envelope.setTimeBase (juce::jlimit (10.0f, 1000.0f, v * 900.0f / 10.0f + 100.0f));
            break;
        case 38:
            detector.mode = v == 1.0f ? 1 : 0;
            detectorChanged();
            break;
        case 51:
            // Order matters: setHarmonicsAmount() reads the tape drives back, so parameter 35 is
            // applied again once they have changed.
            setTapeDrive (v);
            setParameter (35, s (35));
            break;
        case 52: detector.envelope.attackScale = scaleOf (v); break;
        case 53: detector.envelope.releaseScale = scaleOf (v); break;
        case 60:
            if (v == 0.0f)
            {
                for (auto* k : { &dynamicSaturators[0], &dynamicSaturators[1], &tapeSaturators[0], &tapeSaturators[1],
                                 &harmonicsSaturators[0], &harmonicsSaturators[1], &harmonicsSaturators[2],
                                 &harmonicsSaturators[3] })
                    (*k)->setDCBlockFrequency (3.0f);
            }
            break;
        case 62:
            detector.randomAttack = v != 0.0f;
            detectorChanged();
            break;
        case 63:
            detector.randomRelease = v != 0.0f;
            detectorChanged();
            break;
        default: break;
    }
}

// Each band's frequency sits at the index right after its amount, so a change to either one
// refreshes both filters of the band.
void ReferenceTapeEngine::setBandFilter (int g)
{
    const int amountIndex[] { 15, 17, 25, 27 };
    const float a = s (amountIndex[g]);
    const float f = s (amountIndex[g] + 1);
    shelf[g]->setFrequency (f, f);
    shelf[g]->setQ (shelfQ[g], shelfQ[g]);
    // An amount of 0 gives the shelf a gain of 1. The band-pass stays at 1 because processChain()
    // scales its output by the amount.
    shelf[g]->setGain (1.0 + a, 1.0 + a);
    bandPass[g]->setFrequency (f, f);
    bandPass[g]->setQ (0.4f, 0.4f);
    bandPass[g]->setGain (1.0, 1.0);
}

// A setting of 50 gives drives of 0.05 and 0.04.
void ReferenceTapeEngine::setTapeDrive (double x)
{
    tapeSaturators[0]->setDrive ((float) (x * 0.1 / 100.0));
    tapeSaturators[1]->setDrive ((float) (x * 0.08 / 100.0));
}

// Saturators 0 and 2 copy the tape drives as a baseline; 1 and 3 get the same drives plus 0.22 *
// x. With x at 0.5 the extra drive is 0.11, and at 0 both pairs are driven alike. Call it after
// setTapeDrive().
void ReferenceTapeEngine::setHarmonicsAmount (float x)
{
    const float b1 = tapeSaturators[1]->getDrive();
    const float b0 = tapeSaturators[0]->getDrive();
    harmonicsSaturators[0]->setDrive (b1);
    harmonicsSaturators[2]->setDrive (b0);
    harmonicsSaturators[1]->setDrive (juce::jmap (150.0f * x, 0.0f, 150.0f, b1, b1 + 0.22f));
    harmonicsSaturators[3]->setDrive (juce::jmap (150.0f * x, 0.0f, 150.0f, b0, b0 + 0.22f));
}

void ReferenceTapeEngine::process (juce::AudioBuffer<double>& buffer)
{
    juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    const int channels = (int) spec.numChannels;
    if (n == 0)
        return;

    // Work is done on a copy sized by the prepared channel count, so the buffer must hold at least
    // that many channels. Further channels pass through untouched.
    juce::AudioBuffer<double> engineInput (channels, n);
    for (int c = 0; c < channels; ++c)
        engineInput.copyFrom (c, 0, buffer, c, 0, n);

    if (s (4) == 0.0f)
        engineInput.applyGain (dbToGain (s (54)));

    // Taken after the input gain, so that gain also moves the level the detector sees.
    detectionBuffer.makeCopyOf (engineInput);
    processChain (engineInput);

    for (int c = 0; c < channels; ++c)
        buffer.copyFrom (c, 0, engineInput, c, 0, n);
}

void ReferenceTapeEngine::processChain (juce::AudioBuffer<double>& io)
{
    const int n = io.getNumSamples();
    juce::AudioBuffer<double> work;
    work.makeCopyOf (io);

    if (s (37) == 0.0f)
    {
        juce::dsp::AudioBlock<double> block (work);
        juce::dsp::ProcessContextReplacing<double> replacing (block);
        limiter.compressor.process (replacing);
        limiter.limiter.process (replacing);
    }

    // Only the detection signal is high-passed, and a cutoff below 10 bypasses the filter.
    if (s (57) == 0.0f && s (0) >= 10.0f)
        detectionHighPass.process (detectionBuffer);

    // The copies are taken before a band is applied, so parallel bands do not feed one another.
    // Bands 0 and 1 belong to the audio, 2 and 3 to the detection signal.
    juce::AudioBuffer<double> copies[4];
    copies[0].makeCopyOf (work);
    copies[1].makeCopyOf (work);
    copies[2].makeCopyOf (detectionBuffer);
    copies[3].makeCopyOf (detectionBuffer);
    const int amountIndex[] { 15, 17, 25, 27 };

    // The band-passes run even for bands that are switched off, so they keep following the signal.
    for (int g = 0; g < 4; ++g)
    {
        bandPass[g]->process (copies[g]);
        copies[g].applyGain (s (amountIndex[g]));
    }

    for (int g = 0; g < 4; ++g)
    {
        if (s (43 + g) == 0.0f)
            continue;

        auto& target = g < 2 ? work : detectionBuffer;

        // At 1 the scaled band is added to the signal; at 0 the shelf filters it in place. Other
        // values leave the signal as it is.
        if (s (30 + g) == 1.0f)
            for (int c = 0; c < target.getNumChannels(); ++c)
                for (int i = 0; i < n; ++i)
                    target.setSample (c, i, target.getSample (c, i) + copies[g].getSample (c, i));
        else if (s (30 + g) == 0.0f)
            shelf[g]->process (target);
    }

    processDynamics (detectionBuffer, work);
    processTapeSaturation (work);
    // Comes after the filters, dynamics and tape stage, so those pick up new drift values in the
    // next block, while the harmonics stage below uses them in this one.
    applyDrift();

    // io still holds the input from before the limiter. A share of 0.25 mixes 75 % processed with
    // 25 % of that input.
    const float share = s (3);
    for (int c = 0; c < work.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            io.setSample (c, i, (double) (1.0f - share) * work.getSample (c, i) + (double) share * io.getSample (c, i));

    if (s (59) == 1.0f)
        processHarmonics (io);

    io.applyGain (dbToGain (s (21)));
    io.applyGain (dbToGain (s (55)));
}

void ReferenceTapeEngine::processDynamics (juce::AudioBuffer<double>& detection, juce::AudioBuffer<double>& work)
{
    auto& envelope = detector.envelope;
    envelope.autoAttack = s (20) != 0.0f;
    envelope.autoRelease = s (19) != 0.0f;
    const int n = work.getNumSamples();

    // Automatic times are derived once per block, before the sample loop, from the crest
    // measurement of the averaged detection channels. With a scale of 0.9225, an average attack of
    // 0.005 gives 9.225 ms.
    if (envelope.autoAttack || envelope.autoRelease)
    {
        juce::AudioBuffer<double> copy;
        copy.makeCopyOf (detection);
        juce::AudioBuffer<double> mono (1, n);
        mono.copyFrom (0, 0, copy, 0, 0, n);
        for (int c = 1; c < copy.getNumChannels(); ++c)
            mono.addFrom (0, 0, copy, c, 0, n);
        mono.applyGain (1.0f / (float) copy.getNumChannels());

        envelope.crest.process (mono.getReadPointer (0), n);
        if (envelope.autoAttack)
            envelope.setAttackTime ((double) envelope.attackScale.load() * envelope.crest.getAverageAttack() * 1000.0 * 2.0);
        if (envelope.autoRelease)
            envelope.setReleaseTime ((double) envelope.releaseScale.load() * envelope.crest.getAverageRelease() * 1000.0);
    }

    for (int c = 0; c < work.getNumChannels(); ++c)
    {
        for (int i = 0; i < n; ++i)
        {
            bool floorHit = false;
            double x = detector.processSample (c, detection.getSample (c, i), work.getSample (c, i), floorHit);
            const float g = detector.lastGain.load();
            // Gain reduction as a positive dB figure, at most 100; a gain of 0.5 gives about 6.
            // The zero check keeps log10 away from 0.
            const float gr = g <= 0.0f ? 100.0f : -juce::jmax (20.0f * std::log10 (g), -100.0f);

            if (s (14) > 0.5f)
            {
                // Saturation grows with gain reduction: 6 dB gives drives of 0.045 and 0.075, each
                // varied by up to 1 % with one shared random draw per sample. Both caps are
                // reached at 40 dB.
                const float m = juce::jmin (0.75f * gr, 30.0f);
                const float v = juce::jmin (1.25f * gr, 50.0f);
                const float t = (2.0f * random.nextFloat() - 1.0f) * 0.01f;
                dynamicSaturators[0]->setDrive ((t * m + m) / 100.0f);
                dynamicSaturators[1]->setDrive ((t * v + v) / 100.0f);
                dynamicSaturators[0]->tick (&x, c);
                dynamicSaturators[1]->tick (&x, c);
            }

            work.setSample (c, i, x);
        }
    }
}

void ReferenceTapeEngine::processTapeSaturation (juce::AudioBuffer<double>& work)
{
    auto& saturator = s (14) > 0.5f ? *tapeSaturators[1] : *tapeSaturators[0];
    for (int c = 0; c < work.getNumChannels(); ++c)
        for (int i = 0; i < work.getNumSamples(); ++i)
        {
            double x = work.getSample (c, i);
            saturator.tick (&x, c);
            work.setSample (c, i, x);
        }

    // Lowers the level slightly as the drive setting rises: 0.3 dB at 0, 0.65 dB at 50. It uses
    // the stored setting, not the drifted one.
    const float trim = dbToGain (-(0.7f * s (51) / 100.0f + 0.3f));
    for (int c = 0; c < (int) spec.numChannels; ++c)
        work.applyGain (c, 0, work.getNumSamples(), trim);
}

void ReferenceTapeEngine::applyDrift()
{
    auto& generator = getThreadRandom();
    const juce::uint32 now = clock();

    // d runs from -0.01 to 0.0099. It is drawn anew on each call and also sets the wait, so a
    // change needs between 1200 and about 1797 clock units since the last one. The unsigned
    // subtraction stays correct when the clock wraps.
    const float d = ((float) generator.nextInt (200) - 100.0f) / 100.0f / 100.0f;
    if (d != appliedDrift && (firstDrift || (float) (now - appliedDriftTime) >= (20.0f * d + 1.0f) * 1500.0f))
    {
        limiter.thresholdDb = (double) ((0.5f * d + 1.0f) * s (34));
        limiter.update();
        // Drift scales the stored settings, so it does not build up: d = -0.01 gives a factor of
        // 0.9985. Tape drive goes first because the harmonics drives are built from it.
        const float e = 1.0f + (float) (0.15 * (double) d);
        setTapeDrive ((double) (e * s (51)));
        setHarmonicsAmount (e * s (35));
        appliedDrift = d;
        appliedDriftTime = now;
        firstDrift = false;
    }

    const float g = ((float) generator.nextInt (200) - 100.0f) / 100.0f / 100.0f;
    // The filters drift on their own schedule, about every 30 clock units at the soonest, and
    // share one offset within 0.0015 of zero.
    const float l = 0.15f * g;
    if (g != appliedFilterDrift && (firstFilterDrift || (float) (now - appliedFilterDriftTime) >= (l + 1.0f) * 30.0f))
    {
        for (int k = 0; k < 4; ++k)
            for (auto* f : { shelf[k].get(), bandPass[k].get() })
            {
                f->setFrequencyOffsets (l, 0.0f);
                f->setQOffsets (l, 0.0f);
                f->setGainOffsets (l, 0.0f);
            }
        appliedFilterDrift = g;
        appliedFilterDriftTime = now;
        firstFilterDrift = false;
    }
}

// Saturates the same input twice, with raised and with baseline drives, and adds only the scaled
// difference to io. What both passes have in common cancels out.
void ReferenceTapeEngine::processHarmonics (juce::AudioBuffer<double>& io)
{
    juce::AudioBuffer<double> raised, base;
    raised.makeCopyOf (io);
    base.makeCopyOf (io);
    const int n = io.getNumSamples();

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < io.getNumChannels(); ++c)
        {
            harmonicsSaturators[1]->tick (raised.getWritePointer (c) + i, c);
            harmonicsSaturators[3]->tick (raised.getWritePointer (c) + i, c);
        }
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < io.getNumChannels(); ++c)
        {
            harmonicsSaturators[0]->tick (base.getWritePointer (c) + i, c);
            harmonicsSaturators[2]->tick (base.getWritePointer (c) + i, c);
        }

    for (int c = 0; c < io.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            raised.setSample (c, i, raised.getSample (c, i) - base.getSample (c, i));

    raised.applyGain (harmonicsGain);
    for (int c = 0; c < io.getNumChannels(); ++c)
        for (int i = 0; i < n; ++i)
            io.setSample (c, i, io.getSample (c, i) + raised.getSample (c, i));
}
