/*
 * Runs a block through a limiter, band filters, a keyed dynamics stage and saturators, working on
 * scratch buffers. process() puts the gained input in engineInput, which stays as the dry signal,
 * and in detectionBuffer, which is filtered separately and keys the dynamics that run on
 * workBuffer. Settings travel from setParameter() through atomics and a bit mask to the next
 * process(), which applies the marked ones and then takes a snapshot for the block. prepare() must
 * come before process(), and reset() gives the dynamic and tape saturators their modes. A small
 * random drift is drawn once a block on top of the settings.
 */
#include "TapeEngine.h"

#include "Decibels.h"
#include "SampleRate.h"

#include "RandomPercentage.h"
#include "TapeEngineDefaults.h"

#include <cmath>
#include <limits>

namespace
{
    // The detection high-pass is left out below this frequency (Hz) and runs at this Q.
    constexpr float detectionHighPassMinimum = 10.0f;
    constexpr double detectionHighPassQ = 0.5;

    // Drive of both dynamic saturators from preparation until the first block sets them.
    constexpr float dynamicRestDrive = 0.01f;
    // The limiter's release, in ms.
    constexpr double limiterReleaseMs = 10.0;
    // Cutoff of every saturator's DC tracker, in Hz.
    constexpr float saturatorDCBlockFrequency = 3.0f;

    // Tape drive in percent per unit of the drive setting: the fold stage and the cubic stage.
    constexpr double tapeFoldDrivePercent = 0.1;
    constexpr double tapeCubicDrivePercent = 0.08;
    // The tape trim in dB is -(0.7 x drive / 100 + 0.3): more drive, more trim.
    constexpr float tapeTrimDbPerHundred = 0.7f;
    constexpr float tapeTrimBaseDb = 0.3f;

    // The raised harmonics drives sit this far above the tape drives per unit of the amount, and
    // the stage's output falls by this many dB per unit.
    constexpr float harmonicsDriveRange = 0.22f;
    // The scale cancels out in setHarmonicsAmount(), where jmap divides by it again: an amount of
    // 0.5 becomes 75 of 150 and raises both drives by half the range, 0.11.
    constexpr float harmonicsAmountScale = 150.0f;
    constexpr float harmonicsDbPerUnit = -2.5f;

    // Gain reduction (dB) drives the dynamic saturators: the cubic stage by 0.75 per dB up to
    // 30 %, the fold stage by 1.25 per dB up to 50 %, each jittered by up to +/-1 % per sample.
    constexpr float cubicDrivePerDb = 0.75f;
    constexpr float cubicDriveLimit = 30.0f;
    constexpr float foldDrivePerDb = 1.25f;
    // Both limits are reached at the same gain reduction, 40 dB: 0.75 x 40 = 30 and 1.25 x 40 =
    // 50.
    constexpr float foldDriveLimit = 50.0f;
    constexpr float driveJitter = 0.01f;

    // The drift draws whole steps of 0.0001 in [-0.01, 0.0099].
    constexpr int driftSteps = 200;
    // nextInt (200) gives 0 ... 199, so subtracting 100 leaves a range that reaches one step
    // further below zero than above it.
    constexpr float driftCentre = 100.0f;
    // A new drive drift waits (20 d + 1) x 1500 ms (1.2 ... 1.8 s); a filter drift (l + 1) x 30 ms.
    constexpr float driftIntervalSlope = 20.0f;
    constexpr float driftIntervalMs = 1500.0f;
    constexpr float filterDriftIntervalMs = 30.0f;
    // How strongly the drift moves the limiter threshold, the drives and the band filters.
    constexpr float limiterDriftDepth = 0.5f;
    constexpr double driveDriftDepth = 0.15;
    constexpr float filterDriftDepth = 0.15f;

    // Detector envelope time base: 100 + 90 per unit, kept within 10 ... 1000.
    constexpr float timeBasePerUnit = 900.0f / 10.0f;
    constexpr float timeBaseOffset = 100.0f;
    constexpr float timeBaseMinimum = 10.0f;
    // With 90 per unit the limits are met at settings of -1 (10) and 10 (1000); a setting of 0
    // gives 100.
    constexpr float timeBaseMaximum = 1000.0f;

    constexpr int amountIndex[TapeEngine::numBands] { TapeEngine::band0Amount, TapeEngine::band1Amount,
                                                      TapeEngine::band2Amount, TapeEngine::band3Amount };
    constexpr int frequencyIndex[TapeEngine::numBands] { TapeEngine::band0Frequency, TapeEngine::band1Frequency,
                                                         TapeEngine::band2Frequency, TapeEngine::band3Frequency };

    /** dB to gain in single precision, 10^(dB / 20); 0 at or below -100 dB. */
    float gainFromDb (float db) noexcept { return decibels::gainOfDbDivided (db); }

    /** The automatic attack and release factors from a setting in -10 ... 10. */
    float envelopeScale (float v) noexcept { return ((v + 10.0f) * 1.95f / 20.0f + 0.05f) * 0.9f; }

    /** Gain reduction in dB (0 or more) of a linear gain; 100 when there is no gain at all. */
    float gainReductionDb (float g) noexcept
    {
        // Unity is by far the most common gain; its reduction is exactly 0.
        if (g == 1.0f)
            return 0.0f;
        return -decibels::dbOfGain (g);
    }
}

//==============================================================================
TapeEngine::TapeEngine()
    : random (1)
{
    for (auto& s : settings)
        s.store (0.0f, std::memory_order_relaxed);

    for (auto& s : dynamicSaturators)
        s = std::make_unique<K_652> (context);
    for (auto& s : tapeSaturators)
        s = std::make_unique<K_652> (context);

    limiter = std::make_unique<BWLimiter>();

    for (int g = 0; g < numBands; ++g)
    {
        // Groups 0 and 1 work on the signal, 2 and 3 on the detection copy, so alternating the
        // type gives each of the two a low and a high shelf.
        bandFilters[g].shelf = std::make_unique<ModBiquad> (g % 2 == 0 ? ModBiquad::lowShelf : ModBiquad::highShelf);
        bandFilters[g].bandPass = std::make_unique<ModBiquad> (ModBiquad::bandPass);
    }

    // Replaces the fixed seed of the initialiser list, so the jitter does not run through the same
    // sequence in every engine.
    random.setSeedRandomly();
    detector = std::make_unique<DynamicsDetector>();

    for (auto& s : harmonicsSaturators)
        s = std::make_unique<K_652> (context);

    detectionHighPass = std::make_unique<ModBiquad> (ModBiquad::highPass);
    // An empty function selects the default clock, so applyDrift() has one to call from the start.
    setClock ({});
}

TapeEngine::~TapeEngine() = default;

//==============================================================================
void TapeEngine::reset()
{
    // Mode 0 is the cubic stage and mode 1 the fold stage, so the two arrays hold them in opposite
    // order: the dynamic pair has the cubic first, the tape pair the fold. processDynamics(),
    // setTapeDrive() and processTapeSaturation() rely on these positions.
    dynamicSaturators[0]->setMode (0);
    dynamicSaturators[1]->setMode (1);
    tapeSaturators[0]->setMode (1);
    tapeSaturators[1]->setMode (0);

    limiter->reset();
    // Starts from the plain setting; applyDrift() may scale the threshold later.
    limiter->thresholdDb = (double) setting (limiterThreshold);
    limiter->update();
    limiter->releaseMs = limiterReleaseMs;
    limiter->update();

    detector->reset();
}

// The quotient passes through a 64-bit integer because converting a double too large for 32 bits
// straight to uint32 is undefined, while narrowing an integer wraps. 48000 samples at 48 kHz give
// 1000, and the wrap comes after about 49.7 days of audio.
juce::uint32 TapeEngine::processedMilliseconds() const noexcept
{
    // Wraps like a millisecond counter; the drift takes differences in uint32.
    return (juce::uint32) (juce::uint64) (1000.0 * (double) processedSamples / spec.sampleRate);
}

void TapeEngine::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    processedSamples = 0;
    spec = newSpec;
    // Settled before anything reads spec: the rate goes on to the context, the filters, the
    // limiter and the detector, and it is the divisor in processedMilliseconds().
    spec.sampleRate = samplerate::usable (spec.sampleRate);

    context.setSampleRate (spec.sampleRate);
    context.rateDivisor = 1;

    // Stages 0 and 2 form the base pair, 1 and 3 the raised pair. Both pairs need the same modes
    // in the same order, or their difference in processHarmonics() would hold more than the effect
    // of the extra drive.
    harmonicsSaturators[0]->setMode (0);
    harmonicsSaturators[1]->setMode (0);
    harmonicsSaturators[2]->setMode (1);
    harmonicsSaturators[3]->setMode (1);

    prepareFilters();

    for (auto& s : dynamicSaturators)
        s->setDrive (dynamicRestDrive);

    limiter->prepare (spec);
    detector->prepare (spec);

    sizeScratch ((int) spec.numChannels, (int) spec.maximumBlockSize);

    // Preparation puts the defaults back over settings sent earlier, so a caller has to send its
    // own values afterwards. Applying them here means the first block finds the filters and drives
    // already set.
    setDefaultSettings();
    applyPendingSettings();
}

void TapeEngine::setDefaultSettings() noexcept
{
    // Going through setParameter() marks the stored settings as pending; an index past the end of
    // the default table gets 0.
    for (int i = 0; i <= numSettings; ++i)
        setParameter (i, i < tapeEngineDefaults.size() ? tapeEngineDefaults.getUnchecked (i) : 0.0f);
}

void TapeEngine::prepareFilters()
{
    detectionHighPass->prepare (spec);

    for (auto& group : bandFilters)
    {
        group.shelf->prepare (spec);
        group.bandPass->prepare (spec);
    }
}

// The buffers take the exact size of the block, not just enough room, because the filters, limiter
// and saturators are handed whole buffers and would otherwise run over stale samples. They are
// resized together, so engineInput's size speaks for the rest. Contents are not kept: a buffer
// must be filled before it is read.
void TapeEngine::sizeScratch (int numChannels, int numSamples)
{
    // Blocks of the same size as the one before leave every buffer as it is.
    if (numChannels == engineInput.getNumChannels() && numSamples == engineInput.getNumSamples())
        return;

    // Only a block larger than any before allocates (the prepared size never does).
    for (auto* b : { &engineInput, &workBuffer, &detectionBuffer })
        b->setSize (numChannels, numSamples, false, false, true);
    for (auto& b : bandCopies)
        b.setSize (numChannels, numSamples, false, false, true);
    for (auto& b : harmonicsBuffers)
        b.setSize (numChannels, numSamples, false, false, true);
    monoBuffer.setSize (1, numSamples, false, false, true);
}

//==============================================================================
bool TapeEngine::isStored (int index) noexcept
{
    // Indexes 29 and 41 are gaps: a write to them is dropped and a read gives 0.
    return index >= 0 && index < numSettings && index != 29 && index != 41;
}

void TapeEngine::setParameter (int index, float value) noexcept
{
    if (! isStored (index))
        return;

    // Attack and release are kept as doubles in variables of their own, so setting() must not be
    // used to read them.
    if (index == detectorAttack)
        detectorAttackSeconds.exchange ((double) value, std::memory_order_relaxed);
    else if (index == detectorRelease)
        detectorReleaseSeconds.exchange ((double) value, std::memory_order_relaxed);
    else
        settings[index].exchange (value, std::memory_order_relaxed);

    // The bit is set after the value is stored. In the other order the audio thread could clear
    // the bit, apply the old value and leave the new one waiting for another change.
    markPending (index);
}

float TapeEngine::getParameter (int index) const noexcept
{
    if (! isStored (index))
        return 0.0f;
    if (index == detectorAttack)
        return (float) detectorAttackSeconds.load (std::memory_order_relaxed);
    if (index == detectorRelease)
        return (float) detectorReleaseSeconds.load (std::memory_order_relaxed);
    return setting (index);
}

float TapeEngine::setting (int index) const noexcept
{
    return settings[index].load (std::memory_order_relaxed);
}

void TapeEngine::markPending (int index) noexcept
{
    // One bit per index in a 64-bit mask, so numSettings must not exceed 64. The release pairs
    // with the acquire in applyPendingSettings(), which makes the value stored before the bit
    // visible there.
    pendingSettings.fetch_or (std::uint64_t { 1 } << index, std::memory_order_release);
}

void TapeEngine::applyPendingSettings() noexcept
{
    // A plain load spares the usual block, with nothing changed, the atomic write of the exchange.
    // A bit that arrives just after it waits for the next block.
    if (pendingSettings.load (std::memory_order_relaxed) == 0)
        return;

    auto pending = pendingSettings.exchange (0, std::memory_order_acquire);

    // In index order, as a full replay of the table would apply them.
    for (int index = 0; pending != 0; ++index, pending >>= 1)
        if ((pending & 1) != 0)
            applySetting (index);

    // Detector settings take effect now, before this block's automatic times are set.
    detector->applyPendingSettings();
}

void TapeEngine::applySetting (int index) noexcept
{
    const float v = setting (index);

    switch (index)
    {
        case detectionHighPassFrequency:
            detectionHighPass->setFrequency (v, v);
            detectionHighPass->setQ (detectionHighPassQ, detectionHighPassQ);
            detectionHighPass->setGain (1.0, 1.0);
            break;

        case band0Amount:
        case band0Frequency: setBandFilter (0); break;
        case band1Amount:
        case band1Frequency: setBandFilter (1); break;
        case band2Amount:
        case band2Frequency: setBandFilter (2); break;
        case band3Amount:
        case band3Frequency: setBandFilter (3); break;

        case limiterThreshold:
            limiter->thresholdDb = (double) v;
            limiter->update();
            break;

        case harmonicsAmount:
            setHarmonicsAmount (v);
            harmonicsGain = gainFromDb (harmonicsDbPerUnit * v);
            break;

        case tapeDrive:
            setTapeDrive ((double) v);
            // setHarmonicsAmount() derives its drives from the tape saturators' current ones, so a
            // new tape drive has to be followed by the harmonics setting.
            applySetting (harmonicsAmount);
            break;

        case dcBlockMode:
            // Mode 0 sets the cutoff on the saturators of all three groups; any other value leaves
            // the cutoff as it stands.
            if (v == 0.0f)
            {
                for (auto* group : { dynamicSaturators, tapeSaturators })
                    for (int i = 0; i < 2; ++i)
                        group[i]->setDCBlockFrequency (saturatorDCBlockFrequency);
                for (auto& s : harmonicsSaturators)
                    s->setDCBlockFrequency (saturatorDCBlockFrequency);
            }
            break;

        default:
            applyDetectorSetting (index, v);
            break;
    }
}

void TapeEngine::applyDetectorSetting (int index, float v) noexcept
{
    auto& envelope = detector->envelope;

    switch (index)
    {
        case detectorThreshold:
            detector->thresholdDb = (double) v;
            detector->update();
            break;
        case detectorRatio:
            detector->ratio = (double) v;
            detector->update();
            break;
        case detectorAttack: setDetectorAttackFromSetting(); break;
        case detectorRelease: setDetectorReleaseFromSetting(); break;
        case detectorRange:
            detector->rangeDb = (double) v;
            detector->update();
            break;
        case detectorKnee:
            detector->kneeDb = (double) v;
            detector->update();
            break;
        case autoRelease:
            envelope.autoRelease = v != 0.0f;
            // The stored time is sent to the detector again on a flip because processDynamics()
            // writes its own times into the envelope while automatic release is on. Automatic
            // attack does the same.
            setDetectorReleaseFromSetting();
            break;
        case autoAttack:
            envelope.autoAttack = v != 0.0f;
            setDetectorAttackFromSetting();
            break;
        case envelopeTimeBase:
            envelope.setTimeBase (juce::jlimit (timeBaseMinimum, timeBaseMaximum, v * timeBasePerUnit + timeBaseOffset));
            break;
        case detectorMode:
            // The test is for exactly 1; any other value gives mode 0.
            detector->mode = v == 1.0f ? DynamicsDetector::expanderMode : 0;
            detector->update();
            break;

        // The scale runs from 0.045 at -10 through 0.9225 at 0 to 1.8 at 10, so the automatic
        // times never reach zero through the setting's range.
        case attackScale: envelope.attackScale = envelopeScale (v); break;
        case releaseScale: envelope.releaseScale = envelopeScale (v); break;

        case randomAttack:
            detector->randomAttack = v != 0.0f;
            detector->update();
            break;
        case randomRelease:
            detector->randomRelease = v != 0.0f;
            detector->update();
            break;

        default:
            // Read by each block, or no effect in this configuration.
            break;
    }
}

void TapeEngine::setDetectorAttackFromSetting() noexcept
{
    // The setting is in seconds and the detector takes milliseconds: 0.02 becomes 20.
    detector->attackMs = detectorAttackSeconds.load (std::memory_order_relaxed) * 1000.0;
    detector->update();
}

void TapeEngine::setDetectorReleaseFromSetting() noexcept
{
    detector->releaseMs = detectorReleaseSeconds.load (std::memory_order_relaxed) * 1000.0;
    detector->update();
}

void TapeEngine::setBandFilter (int group) noexcept
{
    const float f = setting (frequencyIndex[group]);
    const double a = (double) setting (amountIndex[group]);
    auto& band = bandFilters[group];

    band.shelf->setFrequency (f, f);
    band.shelf->setQ (shelfQ[group], shelfQ[group]);
    // The shelf takes the amount as an offset from unity: 0 leaves the signal alone, 0.5 gives a
    // gain of 1.5. The band-pass stays at gain 1 because processBands() scales its copy by the
    // amount.
    band.shelf->setGain (1.0 + a, 1.0 + a);

    band.bandPass->setFrequency (f, f);
    band.bandPass->setQ (bandPassQ[group], bandPassQ[group]);
    band.bandPass->setGain (1.0, 1.0);
}

// The same offset goes to the frequency, Q and gain of both filters in a group, whichever of them
// is in use, so a change of band mode finds the other one drifted alike.
void TapeEngine::setBandOffsets (float offset) noexcept
{
    for (auto& group : bandFilters)
    {
        for (auto* filter : { group.shelf.get(), group.bandPass.get() })
        {
            filter->setFrequencyOffsets (offset, 0.0f);
            filter->setQOffsets (offset, 0.0f);
            filter->setGainOffsets (offset, 0.0f);
        }
    }
}

void TapeEngine::setTapeDrive (double x) noexcept
{
    // A drive of 50 gives 50 x 0.1 / 100 = 0.05 for the fold stage and 0.04 for the cubic stage.
    tapeSaturators[0]->setDrive ((float) (x * tapeFoldDrivePercent / 100.0));
    tapeSaturators[1]->setDrive ((float) (x * tapeCubicDrivePercent / 100.0));
}

// Call after setTapeDrive(): the base drives are read back from the tape saturators. An amount of
// 0 makes the raised drives equal to the base ones. jmap does not clamp, so an amount above 1
// raises them beyond the range.
void TapeEngine::setHarmonicsAmount (float x) noexcept
{
    const float b1 = tapeSaturators[1]->getDrive();
    const float b0 = tapeSaturators[0]->getDrive();
    const float amount = harmonicsAmountScale * x;

    harmonicsSaturators[0]->setDrive (b1);
    harmonicsSaturators[2]->setDrive (b0);
    harmonicsSaturators[1]->setDrive (juce::jmap (amount, 0.0f, harmonicsAmountScale, b1, b1 + harmonicsDriveRange));
    harmonicsSaturators[3]->setDrive (juce::jmap (amount, 0.0f, harmonicsAmountScale, b0, b0 + harmonicsDriveRange));
}

// A supplied clock must count milliseconds and is called on the audio thread once a block, so it
// must not block. The default one captures this, which ties it to this engine object.
void TapeEngine::setClock (Clock newClock)
{
    // By default the drift counts the audio processed, so a bounce drifts as playback does.
    clock = newClock != nullptr ? std::move (newClock) : Clock ([this] { return processedMilliseconds(); });
}

//==============================================================================
TapeEngine::BlockSettings TapeEngine::readBlockSettings() noexcept
{
    // Read once a block, so a setting that changes while the block runs cannot switch a stage
    // halfway through the chain.
    BlockSettings b;
    b.applyInputGain = setting (inputGainOff) == 0.0f;
    b.inputGain = blockGains[0].of (setting (inputGain));
    b.limiterOn = setting (limiterOff) == 0.0f;
    b.detectionHighPassOn = setting (detectionFilterType) == 0.0f
        && setting (detectionHighPassFrequency) >= detectionHighPassMinimum;
    b.dynamicSaturationOn = setting (dynamicSaturation) > 0.5f;
    // A drive of 50 gives -(0.7 x 50 / 100 + 0.3) = -0.65 dB, a gain of about 0.928. At drive 0
    // the base trim of -0.3 dB remains.
    b.tapeTrim = blockGains[1].of (-(tapeTrimDbPerHundred * setting (tapeDrive) / 100.0f + tapeTrimBaseDb));
    b.dryShare = setting (dryMix);
    b.harmonicsOn = setting (harmonicsPlacement) == 1.0f;
    b.outputTrim = blockGains[2].of (setting (outputTrim));
    b.outputGain = blockGains[3].of (setting (outputGain));
    b.autoAttackOn = setting (autoAttack) != 0.0f;
    b.autoReleaseOn = setting (autoRelease) != 0.0f;

    for (int g = 0; g < numBands; ++g)
    {
        // The enable and mode indexes must follow one another in group order, unlike the amounts
        // and frequencies, which go through lookup tables.
        b.bandOn[g] = setting (band0Enable + g) != 0.0f;
        b.bandMode[g] = setting (band0Mode + g);
        b.bandAmount[g] = setting (amountIndex[g]);
    }
    return b;
}

void TapeEngine::process (juce::AudioBuffer<double>& buffer) noexcept
{
    const int n = buffer.getNumSamples();
    // Channels beyond the prepared count are left as they came in. An empty block returns before
    // the pending settings are taken, so these wait for the next one.
    const int channels = juce::jmin ((int) spec.numChannels, buffer.getNumChannels());
    if (n <= 0 || channels <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;
    applyPendingSettings();
    const auto block = readBlockSettings();
    sizeScratch (channels, n);

    for (int c = 0; c < channels; ++c)
    {
        const double* in = buffer.getReadPointer (c);
        double* io = engineInput.getWritePointer (c);

        if (block.applyInputGain)
            for (int i = 0; i < n; ++i)
                io[i] = in[i] * block.inputGain;
        else
            std::copy (in, in + n, io);

        // The detection copy is taken after the input gain, so that gain also shifts the level the
        // detector compares with its threshold.
        std::copy (io, io + n, detectionBuffer.getWritePointer (c));
    }

    processChain (channels, n, block);

    for (int c = 0; c < channels; ++c)
    {
        const double* io = engineInput.getReadPointer (c);
        double* out = buffer.getWritePointer (c);
        for (int i = 0; i < n; ++i)
            out[i] = io[i] * block.outputTrim * block.outputGain;
    }

    // Counted at the end of the block, so the default clock shows applyDrift() the time at which
    // the block began.
    processedSamples += (juce::uint64) n;
}

void TapeEngine::processChain (int numChannels, int numSamples, const BlockSettings& block) noexcept
{
    for (int c = 0; c < numChannels; ++c)
    {
        const double* io = engineInput.getReadPointer (c);
        std::copy (io, io + numSamples, workBuffer.getWritePointer (c));
    }

    if (block.limiterOn)
        processLimiter();

    if (block.detectionHighPassOn)
        detectionHighPass->process (detectionBuffer);

    // The bands come before the dynamics because groups 2 and 3 shape the detection signal that
    // keys them. The drift comes after the saturation, so its new threshold, tape drives and
    // filter offsets are heard from the next block on, while new harmonics drives already act in
    // this one.
    processBands (numChannels, numSamples, block);
    processDynamics (numChannels, numSamples, block);
    processTapeSaturation (numChannels, numSamples, block);
    applyDrift();

    // A dry share of 0.25 mixes 0.75 of the work signal with 0.25 of the input. The dry part has
    // the input gain but has not been through the limiter.
    const double dry = (double) block.dryShare;
    const double wet = (double) (1.0f - block.dryShare);

    for (int c = 0; c < numChannels; ++c)
    {
        const double* work = workBuffer.getReadPointer (c);
        double* io = engineInput.getWritePointer (c);

        // With no dry share the mix is the work signal itself.
        if (dry == 0.0)
            std::copy (work, work + numSamples, io);
        else
            for (int i = 0; i < numSamples; ++i)
                io[i] = wet * work[i] + dry * io[i];
    }

    if (block.harmonicsOn)
        processHarmonics (numChannels, numSamples);
}

void TapeEngine::processLimiter() noexcept
{
    // The compressor and then the limiter; no make-up gain.
    limiter->process (workBuffer);
}

void TapeEngine::processBands (int numChannels, int numSamples, const BlockSettings& block) noexcept
{
    juce::AudioBuffer<double>* targets[numBands] { &workBuffer, &workBuffer, &detectionBuffer, &detectionBuffer };
    bool added[numBands];

    // A band-pass copy is filtered only when it reaches the signal (its group is on, adds it and
    // has an amount): a discarded copy would change nothing. Every copy is taken before any group
    // runs.
    for (int g = 0; g < numBands; ++g)
    {
        added[g] = block.bandOn[g] && block.bandMode[g] == 1.0f && block.bandAmount[g] != 0.0f;

        if (added[g])
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const double* source = targets[g]->getReadPointer (c);
                std::copy (source, source + numSamples, bandCopies[g].getWritePointer (c));
            }
            bandFilters[g].bandPass->process (bandCopies[g]);
        }
    }

    // Groups run in order on a shared target. A shelf in group 1 therefore also filters what group
    // 0 added, whereas a copy for group 1 was taken before group 0 changed anything. A group in
    // mode 1 with amount 0, or in a mode other than 0 and 1, leaves its target alone.
    for (int g = 0; g < numBands; ++g)
    {
        if (! block.bandOn[g])
            continue;

        if (added[g])
        {
            const double a = (double) block.bandAmount[g];
            for (int c = 0; c < numChannels; ++c)
            {
                const double* band = bandCopies[g].getReadPointer (c);
                double* target = targets[g]->getWritePointer (c);
                for (int i = 0; i < numSamples; ++i)
                    target[i] += band[i] * a;
            }
        }
        else if (block.bandMode[g] == 0.0f)
        {
            bandFilters[g].shelf->process (*targets[g]);
        }
    }
}

void TapeEngine::processDynamics (int numChannels, int numSamples, const BlockSettings& block) noexcept
{
    auto& envelope = detector->envelope;
    envelope.autoAttack = block.autoAttackOn;
    envelope.autoRelease = block.autoReleaseOn;

    if (block.autoAttackOn || block.autoReleaseOn)
    {
        double* mono = monoBuffer.getWritePointer (0);
        const double* first = detectionBuffer.getReadPointer (0);
        std::copy (first, first + numSamples, mono);

        for (int c = 1; c < numChannels; ++c)
        {
            const double* d = detectionBuffer.getReadPointer (c);
            for (int i = 0; i < numSamples; ++i)
                mono[i] += d[i];
        }

        // The mean rather than the sum goes to the crest measurement: two channels are scaled by
        // 0.5, so identical channels measure the same as one.
        const double scale = (double) (1.0f / (float) numChannels);
        for (int i = 0; i < numSamples; ++i)
            mono[i] *= scale;

        envelope.crest.process (mono, numSamples);

        // Set before the sample loop, so one attack time serves the whole block. An average of
        // 0.01 with a scale of 0.9225 gives 0.9225 x 0.01 x 1000 x 2 = 18.45; the release formula
        // has no factor of 2.
        if (block.autoAttackOn)
            envelope.setAttackTime ((double) envelope.attackScale.load() * envelope.crest.getAverageAttack() * 1000.0 * 2.0);
        if (block.autoReleaseOn)
            envelope.setReleaseTime ((double) envelope.releaseScale.load() * envelope.crest.getAverageRelease() * 1000.0);
    }

    auto& cubic = *dynamicSaturators[0];
    auto& fold = *dynamicSaturators[1];

    // The jitter's generator steps inline, as juce::Random::nextFloat steps it, and its seed goes
    // back at the end of the block: nothing else draws from it meanwhile.
    auto seed = (juce::uint64) random.getSeed();
    const auto nextFloat = [&seed] {
        seed = (seed * 0x5deece66dULL + 11) & 0xffffffffffffULL;
        // The largest 32-bit values round up to 2^32 as a float, which makes the quotient exactly
        // 1. The next line pulls that case back below 1, so the result stays in [0, 1).
        const auto result = (float) (juce::uint32) (seed >> 16) / ((float) std::numeric_limits<juce::uint32>::max() + 1.0f);
        return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
    };

    // Channels run one after the other through the same two saturators, and the drive read by
    // getDrive() is not kept per channel: a channel starts with the drive the previous one ended
    // on. The jitter also runs on, so channels get different values.
    for (int c = 0; c < numChannels; ++c)
    {
        const double* detection = detectionBuffer.getReadPointer (c);
        double* work = workBuffer.getWritePointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            bool floorHit = false;
            double x = detector->processSample (c, detection[i], work[i], floorHit);

            if (block.dynamicSaturationOn)
            {
                const float gr = gainReductionDb (detector->getLastSampleGain());
                const float t = (2.0f * nextFloat() - 1.0f) * driveJitter;

                // Without gain reduction both drives are exactly +0 ((t x 0 + 0) / 100), the
                // usual case; the jitter is drawn all the same.
                if (gr == 0.0f)
                {
                    // One tick at 0 brings a cubic stage that was still driven back to rest; the
                    // samples after it can then skip the stage.
                    if (cubic.getDrive() != 0.0f)
                        cubic.tickAtDrive (&x, c, 0.0f);
                    fold.tickAtDrive (&x, c, 0.0f);
                    work[i] = x;
                    continue;
                }

                // For 8 dB of reduction m is 6 and v is 10. With t = 0.005 the cubic drive becomes
                // (0.03 + 6) / 100 = 0.0603 and the fold drive 0.1005, so the jitter is relative
                // to the drive.
                const float m = juce::jmin (cubicDrivePerDb * gr, cubicDriveLimit);
                const float v = juce::jmin (foldDrivePerDb * gr, foldDriveLimit);
                const float cubicDrive = (t * m + m) / 100.0f;

                // At drive 0 the cubic stage returns its input exactly, and its drives apply on
                // the very next sample (the engine gives them no ramp): while it rests at 0 it
                // can be left out.
                if (cubicDrive > K_652::minDrive || cubic.getDrive() != 0.0f)
                    cubic.tickAtDrive (&x, c, cubicDrive);

                // The fold stage is ticked on every sample while dynamic saturation is on, even at
                // drive 0; the shortcut above holds for the cubic stage alone.
                fold.tickAtDrive (&x, c, (t * v + v) / 100.0f);
            }

            work[i] = x;
        }
    }

    // Without this the next block would start from the old seed and repeat the same jitter.
    random.setSeed ((juce::int64) seed);
}

void TapeEngine::processTapeSaturation (int numChannels, int numSamples, const BlockSettings& block) noexcept
{
    // One tape stage runs per block: the cubic one with dynamic saturation on, the fold one
    // otherwise. The trim is the same for both and follows the drive setting, not its drift.
    auto& saturator = block.dynamicSaturationOn ? *tapeSaturators[1] : *tapeSaturators[0];
    saturator.process (workBuffer);

    const double trim = block.tapeTrim;
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::multiply (workBuffer.getWritePointer (c), trim, numSamples);
}

void TapeEngine::applyDrift() noexcept
{
    auto& generator = getThreadRandom();
    const auto nextDrift = [&generator] {
        return ((float) generator.nextInt (driftSteps) - driftCentre) / 100.0f / 100.0f;
    };

    const juce::uint32 now = clock();

    // A value is drawn every block but applied only if it differs from the last one applied and
    // its own interval has passed. At -0.01 that takes 1200 ms and at 0 it takes 1500 ms, so lower
    // draws get through sooner. The unsigned difference stays right when the counter wraps.
    const float d = nextDrift();
    currentDrift = d;

    if (d != appliedDrift
        && (driftPending || (float) (now - appliedDriftTime) >= (driftIntervalSlope * d + 1.0f) * driftIntervalMs))
    {
        // The drift scales the dB figure: with d = 0.008 a threshold of -10 dB moves to -10.04 dB,
        // and one of 0 dB does not move. It starts from the stored setting, so successive drifts
        // do not add up.
        limiter->thresholdDb = (double) ((limiterDriftDepth * d + 1.0f) * setting (limiterThreshold));
        limiter->update();

        // With d = 0.008, e is 1.0012 and a drive of 50 becomes 50.06. The tape drive is set first
        // because the harmonics drives build on it.
        const float e = 1.0f + (float) (driveDriftDepth * (double) d);
        setTapeDrive ((double) (e * setting (tapeDrive)));
        setHarmonicsAmount (e * setting (harmonicsAmount));

        appliedDrift = d;
        appliedDriftTime = now;
        driftPending = false;
    }

    const float g = nextDrift();
    currentFilterDrift = g;
    const float l = filterDriftDepth * g;

    // l stays within +/-0.0015, so the wait is 29.955 to 30.045 ms. With blocks longer than that,
    // nearly every block brings a new filter drift.
    if (g != appliedFilterDrift
        && (filterDriftPending || (float) (now - appliedFilterDriftTime) >= (l + 1.0f) * filterDriftIntervalMs))
    {
        setBandOffsets (l);
        appliedFilterDrift = g;
        appliedFilterDriftTime = now;
        filterDriftPending = false;
    }
}

// Both pairs start from the finished dry/wet mix and run cubic stage first, then fold stage. The
// input itself stays in engineInput, and the scaled difference is added to it.
void TapeEngine::processHarmonics (int numChannels, int numSamples) noexcept
{
    // Adds only what the extra drive changes: (raised pair - base pair) x harmonicsGain.
    auto& raised = harmonicsBuffers[0];
    auto& base = harmonicsBuffers[1];

    for (int c = 0; c < numChannels; ++c)
    {
        const double* io = engineInput.getReadPointer (c);
        std::copy (io, io + numSamples, raised.getWritePointer (c));
        std::copy (io, io + numSamples, base.getWritePointer (c));
    }

    harmonicsSaturators[1]->process (raised);
    harmonicsSaturators[3]->process (raised);
    harmonicsSaturators[0]->process (base);
    harmonicsSaturators[2]->process (base);

    // This gain comes from the harmonics setting without drift: an amount of 0.5 gives -1.25 dB,
    // about 0.866, which offsets part of the rise in drive.
    const double gain = (double) harmonicsGain;
    for (int c = 0; c < numChannels; ++c)
    {
        const double* r = raised.getReadPointer (c);
        const double* b = base.getReadPointer (c);
        double* io = engineInput.getWritePointer (c);
        for (int i = 0; i < numSamples; ++i)
            io[i] += (r[i] - b[i]) * gain;
    }
}
