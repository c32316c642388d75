// Parameter changes: the listener that keeps the value members equal to the parameters and
// forwards what they drive, the enable flags of the audition, the tape switches with their
// dimming transition, the latency report and the processor's timers.
//
// Threads: parameterChanged may run on any thread (host automation on the audio thread, the
// editor on the message thread, preparation). It stores atomics only; settings made of several
// values, and settings of objects the audio thread runs, are requested with a bit and applied by
// the audio thread at its next block start (or by preparation, when no block can run). Work that
// needs the message thread (a timer start, a job, a latency report) is done there directly or
// requested from the request timer.
#include "PluginProcessor.h"

#include "Decibels.h"

#include "ParameterIds.h"
#include "ProcessWideFlags.h"
#include "RandomPercentage.h"
#include "TapeBlockTrims.h"


namespace
{
    // Replays (construction, preparation, state restore, preset load) on this thread.
    thread_local int replayDepth = 0;
    // Preparation on this thread: the host may be told about the latency at once.
    thread_local int preparationDepth = 0;

    // The depth is counted per thread, so a replay on one thread does not make host automation
    // arriving on another thread at the same moment look like part of it.
    bool isReplaying() noexcept { return replayDepth > 0; }

    using decibels::gainOfDb;

    // The timer only polls a flag, so however many changes fall within one second, they lead to
    // one state write.
    constexpr int modifiedMarkerIntervalMs = 1000;

}

//==============================================================================
void PluginProcessor::parameterChanged (const juce::String& id, float v)
{
    // Replayed values are not edits, so they leave no mark. Nor does a change that comes while the
    // marker timer is stopped.
    if (modifiedMarkerTimerRunning.load() && ! isReplaying())
        modifiedPending.store (true);

    const auto* row = ParameterTable::find (id);
    if (row == nullptr)
        return;

    // The value is stored before any bit is requested below. applyPendingSettings() takes the bits
    // first and reads the values afterwards, so it finds this value or a newer one. With the order
    // reversed, the audio thread could consume the bit and apply the old value.
    if (row->value != nullptr)
        (values.*(row->value)).store (v);
    // The plain member keeps the parameter's value while its enable flag is off, and only the
    // effective one drops to 0. A value of 40 with the flag off is held as 40 and 0, so enabling
    // it again needs no new value from the host.
    if (row->effective != nullptr)
        (values.*(row->effective)).store (values.isEnabled (row->enableSlot) ? v : 0.0f);
    // Only the target moves here; the ramp object glides to it. The enable flag plays no part in
    // these gains.
    if (row->ramp != ParameterTable::noRamp)
        gainRamps[(size_t) row->ramp]->setTargetGain (gainOfDb (v));
    if (row->pending != 0)
        requestSetting (row->pending);
    // The new value is already stored, so when the morph sends the affected settings again,
    // morphControls() reads the current one.
    if (row->morph.has_value())
        resendMorphControl (*row->morph);
    // This works from the value members, not from v, so it has to come after the stores above.
    if (row->updatesLatency)
        updateLatency();

    switch (row->handling)
    {
        // applyTapeSwitches() only requests the switch, so even the immediate path takes effect
        // when the pending settings are next applied.
        case ParameterTable::Handling::tapeSwitch:
            // Replays switch at once; live changes fade around the switch when the option is on.
            // The fade is counted in processed audio, so a bounce switches where playback would.
            if (isReplaying() || values.fxDim.load() == 0.0f)
                applyTapeSwitches();
            else
                requestSetting (ParameterTable::pendingDimTransition);
            break;

        // The flag is stored before the request because on the message thread the request runs at
        // once, and the option write reads the flag.
        case ParameterTable::Handling::hissDim:
            hissDimEnabled.store (v);
            requestMessageThreadWork (workHissDimOption);
            break;

        case ParameterTable::Handling::none:
            break;
    }
}

// A depth rather than a flag lets scopes nest: an inner replay that ends does not end the outer
// one.
PluginProcessor::ScopedReplay::ScopedReplay() noexcept { ++replayDepth; }
PluginProcessor::ScopedReplay::~ScopedReplay() noexcept { --replayDepth; }

PluginProcessor::ScopedPreparation::ScopedPreparation() noexcept { ++preparationDepth; }
PluginProcessor::ScopedPreparation::~ScopedPreparation() noexcept { --preparationDepth; }

// Sends the current value of each listed parameter through parameterChanged(), as if it had just
// changed, skipping ids that have no raw value. Settings that go by pending bits are only
// requested here. The objects follow once applyPendingSettings() runs, which preparation calls
// right after the replay.
void PluginProcessor::replayAllParameters()
{
    const ScopedReplay replay;
    for (const auto& id : parameterIDs)
        if (auto* value = parameters.getRawParameterValue (id))
            parameterChanged (id, value->load());
}

//==============================================================================
void PluginProcessor::setParameterEnabled (const juce::String& id, int enabled)
{
    // The flag is stored first, then the unchanged value is sent again: parameterChanged() reads
    // the flag to work out the effective value, and the requested settings read it when they are
    // applied. A switchable row must have a value member, since it is read here without a test.
    const auto* row = ParameterTable::findSwitchable (id);
    if (row == nullptr)
        return;

    values.enabled[(size_t) row->enableSlot].store (enabled);
    parameterChanged (row->id, (values.*(row->value)).load());
}

// An id without a switchable row counts as enabled, so callers need not know which parameters can
// be switched.
bool PluginProcessor::isParameterEnabled (juce::String id) const
{
    const auto* row = ParameterTable::findSwitchable (id);
    return row == nullptr || values.isEnabled (row->enableSlot);
}

//==============================================================================
void PluginProcessor::requestSetting (std::uint32_t bits) noexcept
{
    // Or-ing merges requests from several threads, and a setting requested many times between two
    // blocks is applied once, with its latest value.
    pendingSettings.fetch_or (bits, std::memory_order_acq_rel);
}

void PluginProcessor::applyPendingSettings()
{
    // All bits are taken and cleared in one step before any value is read. A change that arrives
    // during the work below sets its bit again and is applied at the next call, so none is lost.
    const auto bits = pendingSettings.exchange (0, std::memory_order_acq_rel);
    if (bits == 0)
        return;

    applyEchoSettings (bits);
    applyModulationSettings (bits);
    applyFilterSettings (bits);

    if ((bits & ParameterTable::pendingTapeBias) != 0)
        updateTapeBiasEQs (0.0f, -1.0f);
    if ((bits & ParameterTable::pendingTapeSwitches) != 0)
        applyTapeSwitchesNow();
    // This only starts the transition. tapeSwitchState keeps the old positions until
    // applyTapeSwitchesNow() runs.
    if ((bits & ParameterTable::pendingDimTransition) != 0)
        dimming.start();
}

// Each setting has its own bit, so one change leaves the others untouched. A disabled parameter
// falls back to a fixed value: 0 for feedback and offset, the default for blend and the two
// cut-offs.
void PluginProcessor::applyEchoSettings (std::uint32_t bits)
{
    auto& echo = userEcho.getEcho();

    if ((bits & ParameterTable::pendingEchoSpeed) != 0)
    {
        const float seconds = echoSpeedToSeconds ((int) values.delaySpeed.load());
        echo.setEchoDelayTimes (seconds, seconds);
    }
    // The factor 0.7 caps the feedback: 100 % gives 0.7 and 50 % gives 0.35.
    if ((bits & ParameterTable::pendingEchoFeedback) != 0)
        echo.setFeedback (values.isEnabled (ParameterValues::delayFeedbackSlot) ? values.delayFeedback.load() / 100.0f * 0.7f : 0.0f);
    if ((bits & ParameterTable::pendingEchoOffset) != 0)
    {
        // The percentage is read as hundredths of a second: an offset of 25 gives 0.25 s on both
        // channels.
        const float seconds = values.isEnabled (ParameterValues::delayOffsetSlot) ? values.delayOffset.load() / 100.0f : 0.0f;
        echo.setDelayTimes (seconds, seconds);
    }
    if ((bits & ParameterTable::pendingEchoBlend) != 0)
        echo.setBlend (values.isEnabled (ParameterValues::delayBlendSlot) ? values.delayBlend.load() / 100.0f : ParameterValues::defaultDelayBlend / 100.0f);
    if ((bits & ParameterTable::pendingEchoLowPass) != 0)
        echo.setLowPassCutoff (values.isEnabled (ParameterValues::delayLowPassSlot) ? values.delayLowPass.load() : ParameterValues::defaultDelayLowPass);
    if ((bits & ParameterTable::pendingEchoHighPass) != 0)
        echo.setHighPassCutoff (values.isEnabled (ParameterValues::delayHighPassSlot) ? values.delayHighPass.load() : ParameterValues::defaultDelayHighPass);
}

void PluginProcessor::applyModulationSettings (std::uint32_t bits)
{
    if ((bits & ParameterTable::pendingModulation) != 0)
    {
        const bool bypassed = values.modulationSwitch.load() == 0.0f;
        // The mix is halved with the flange on. updateLatency() tests the same value and reports
        // no latency in that case, so the two must stay in step.
        const double mix = values.flange.load() == 0.0f ? 1.0 : 0.5;
        for (auto& unit : wowFlutterUnits)
        {
            unit.bypassed = bypassed;
            unit.mix = mix;
            // The qualified call runs ModulatedDelay's own update(); the plain call after it runs
            // the unit's.
            unit.ModulatedDelay::update();
            unit.update();
        }
    }

    if ((bits & ParameterTable::pendingWideWow) != 0)
    {
        // This unit follows the wow and flutter parameters directly. Unit 0 gets its depth and
        // rate through setSlowWowDepth() and setSlowWowRate() below.
        auto& unit = wowFlutterUnits[1];
        unit.depthPercent = values.effectiveWow.load();
        unit.ratePercent = values.effectiveFlutter.load();
        unit.update();
    }
}

void PluginProcessor::applyFilterSettings (std::uint32_t bits)
{
    if ((bits & ParameterTable::pendingLowShelf) != 0)
    {
        // The control's -10 to 10 maps to -6 to 6 dB: 5 gives 15 * 12 / 20 - 6 = 3 dB, and 0 gives
        // 0 dB. Disabled, the gain is 1.
        const float v = values.lowShelfGain.load();
        const double g = values.isEnabled (ParameterValues::lowShelfGainSlot) ? (double) gainOfDb ((v + 10.0f) * 12.0f / 20.0f - 6.0f) : 1.0;
        shelves.setLowGain (g);
    }
    if ((bits & ParameterTable::pendingHighShelf) != 0)
    {
        // The same mapping with a wider span, -6.9 to 6.9 dB: 5 gives 15 * 13.8 / 20 - 6.9 = 3.45
        // dB.
        const float v = values.highShelfGain.load();
        const double g = values.isEnabled (ParameterValues::highShelfGainSlot) ? (double) gainOfDb ((v + 10.0f) * 13.8f / 20.0f - 6.9f) : 1.0;
        shelves.setHighGain (g);
    }
    if ((bits & ParameterTable::pendingLofi) != 0)
    {
        lofi.setRange (values.isEnabled (ParameterValues::lofiRangeSlot) ? values.lofiRange.load() : 0.0f);
    }
    if ((bits & ParameterTable::pendingBiasLowShelves) != 0)
    {
        // The effective value is already 0 when the parameter is disabled, which gives 0 dB, so no
        // enable test is needed here. A value of 10 gives 1 dB on the first shelf and 1.5 dB on
        // the second.
        const float e = values.effectiveLowBias.load();
        const double g0 = (double) gainOfDb (e / 10.0f);
        const double g1 = (double) gainOfDb (1.5f * e / 10.0f);
        biasLowShelves[0].setGain (g0, g0);
        biasLowShelves[1].setGain (g1, g1);
    }
    if ((bits & ParameterTable::pendingBiasHighShelves) != 0)
    {
        const double g = (double) gainOfDb (1.5f * values.effectiveHighBias.load() / 10.0f);
        for (auto& shelf : biasHighShelves)
            shelf.setGain (g, g);
    }
}

//==============================================================================
void PluginProcessor::applyTapeSwitches()
{
    // Only a request, because the switch state, the trims and the shelf belong to the code that
    // runs the blocks.
    requestSetting (ParameterTable::pendingTapeSwitches);
}

void PluginProcessor::applyTapeSwitchesNow()
{
    // In TapeSwitch order: tape, formula, speed.
    const std::atomic<float>* switches[] = { &values.tapeMode, &values.tapeFormula, &values.tapeSpeed };
    for (size_t k = 0; k < 3; ++k)
    {
        const float value = switches[k]->load();
        if (value != (float) tapeSwitchState[k].load())
            tapeSwitchState[k].store ((int) value);
    }

    // Requested on every call, also when all three switches kept their positions.
    levelMorph.requestHistoryReset();

    const float speed = values.tapeSpeed.load();
    // Speed 1 selects the 30 ips trims and 0 the 15 ips ones; another value leaves the targets
    // alone. Setting targets lets the trims glide during playback, while settleAfterReplay() jumps
    // to them before the first block.
    if (speed == 1.0f)
    {
        formulaTrims[0]->setTargetGain (tapeblocktrims::padGain (true));
        formulaTrims[1]->setTargetGain (tapeblocktrims::makeUpGain (true));
    }
    else if (speed == 0.0f)
    {
        formulaTrims[0]->setTargetGain (tapeblocktrims::padGain (false));
        formulaTrims[1]->setTargetGain (tapeblocktrims::makeUpGain (false));
    }

    // The 456 formula at 15 ips has a touch more top.
    const bool brightFormula = tapeSwitch (TapeSwitch::formula) == 0 && tapeSwitch (TapeSwitch::speed) == 0;
    // As an amplitude ratio, 1.01601 is about 0.14 dB. The test reads tapeSwitchState, so the loop
    // above must have stored the new positions first.
    const double shelfGain = brightFormula ? 1.01601 : 1.0;
    tapeHighShelf.setGain (shelfGain, shelfGain);
}

void PluginProcessor::updateLatency()
{
    // The product is cut to whole samples: 5 ms at 44100 Hz would be 220.5 and count as 220. With
    // the flange on or the modulation switch at 0, the latency is 0.
    int samples = 0;
    if (values.flange.load() == 0.0f)
        samples = (int) ((double) (values.modulationSwitch.load() * modulationLatencyMs / 1000.0f) * currentSampleRate.load());

    // The morph's band-on settings ask for this check in every pass of a whole zone: a plain
    // load finds the latency unchanged without a locked exchange.
    if (requestedLatency.load (std::memory_order_relaxed) == samples || requestedLatency.exchange (samples) == samples)
        return;

    // Telling the host locks and may allocate: never from the audio thread.
    if (mayTalkToHostNow())
    {
        setLatencySamples (samples);
        // A change that raced with this one leaves its value for the message thread to report.
        if (requestedLatency.load() != samples)
            requestMessageThreadWork (workLatency);
    }
    else
    {
        // The bit carries no number. Whoever runs the work reads requestedLatency then, so several
        // changes in a row are reported once, with the last value.
        requestMessageThreadWork (workLatency);
    }
}

// The offsets are per channel. Preparation, the pending bias setting and the morph all pass 0 for
// the left and -1 for the right; a caller with other offsets would have its result replaced at the
// next of those updates.
void PluginProcessor::updateTapeBiasEQs (float leftOffset, float rightOffset)
{
    tapeBias.update ({ stageValue (StageSetting::biasFrequency), stageValue (StageSetting::biasAmount),
                       values.effectiveLowBias.load(), values.lowBiasSwitch.load(), leftOffset, rightOffset });
}

// Each step halves the time, and an index outside 0 to 2 gives 0 s.
float PluginProcessor::echoSpeedToSeconds (int index) noexcept
{
    switch (index)
    {
        case 0: return 0.25f;
        case 1: return 0.125f;
        case 2: return 0.0625f;
        default: return 0.0f;
    }
}

//==============================================================================
void PluginProcessor::startModifiedMarkerTimer()
{
    modifiedMarkerTimerRunning.store (true);
    startTimer (modifiedMarkerTimer, modifiedMarkerIntervalMs);
}

void PluginProcessor::stopModifiedMarkerTimer()
{
    // A mark still pending when the timer stops is not cleared; it is written once the timer runs
    // again.
    stopTimer (modifiedMarkerTimer);
    modifiedMarkerTimerRunning.store (false);
}

// Only compares thread ids, without a lock, so the audio thread can ask. Until a message thread is
// known the answer is no, and work is queued rather than run in place.
bool PluginProcessor::isMessageThread() const noexcept
{
    const auto thread = messageThread.load (std::memory_order_relaxed);
    return thread != nullptr && thread == juce::Thread::getCurrentThreadId();
}

bool PluginProcessor::mayTalkToHostNow() const noexcept
{
    return preparationDepth > 0 || isMessageThread();
}

void PluginProcessor::requestMessageThreadWork (std::uint32_t bits) noexcept
{
    // On the message thread the work runs before this returns, together with anything other
    // threads have queued. From elsewhere it waits for the request timer.
    pendingMessageThreadWork.fetch_or (bits, std::memory_order_acq_rel);
    if (isMessageThread())
        runRequestedMessageThreadWork();
}

void PluginProcessor::runRequestedMessageThreadWork()
{
    // The bits are cleared before the work starts, so a request made meanwhile survives for the
    // next run.
    const auto work = pendingMessageThreadWork.exchange (0, std::memory_order_acq_rel);

    if ((work & workHissDimOption) != 0)
        queueHissDimOptionWrite();
    if ((work & workLatency) != 0)
        setLatencySamples (requestedLatency.load());
}

void PluginProcessor::queueHissDimOptionWrite()
{
    // Options are stored as state + 1.
    queueGlobalOption ((double) hissDimEnabled.load() + 1.0, ids::hissDim, ids::extraSection);
}

void PluginProcessor::timerCallback (int timerID)
{
    switch (timerID)
    {
        case modifiedMarkerTimer:
            if (modifiedPending.load())
            {
                setStateValue (1, ids::redDotState, ids::extraSection);
                modifiedPending.store (false);
            }
            break;

        case requestTimer:
            runRequestedMessageThreadWork();
            break;

        // prepareToPlay() starts this timer at 50 ms, so the meters advance on the timer's thread
        // rather than with the blocks.
        case vuTimer:
            meters.advanceVu (currentSampleRate.load());
            break;

        default:
            break;
    }
}

//==============================================================================
InternalParameters::Controls PluginProcessor::morphControls() const noexcept
{
    // Each member is loaded on its own, so a change that lands midway can give a mix of old and
    // new values. parameterChanged() asks the morph to resend for parameters tied to it, and that
    // later pass reads the new value.
    InternalParameters::Controls controls;
    controls.stageFocus = values.stageFocus.load();
    controls.centerSwitch = values.centerSwitch.load() != 0.0f;
    controls.effectiveWow = values.effectiveWow.load();
    controls.effectiveFlutter = values.effectiveFlutter.load();
    controls.lofiSwitch = values.lofiSwitch.load() != 0.0f;
    controls.highBiasSwitch = values.highBiasSwitch.load() != 0.0f;
    controls.effectiveHighBias = values.effectiveHighBias.load();
    return controls;
}

void PluginProcessor::setInternalParameter (int index, float value)
{
    // Band settings (65 of the 81 a morph pass may send) never read the controls: no need to
    // load them for those.
    if (InternalParameterMap::isBandIndex (index))
        InternalParameters::setBandParameter (index, value, internalStages);
    else
        internalParameters.setInternalParameter (index, value, morphControls(), internalStages);
}

void PluginProcessor::resendMorphControl (InternalParameterMap::MorphControl control) noexcept
{
    levelMorph.resendIndexesFor (control);
}

// Passing *this on makes the setters below the destination for the settings of the pass.
void PluginProcessor::InternalStages::receivePass (const LevelMorph::Setting* settings, int count)
{
    // The controls are read once for the whole pass: no setting of a pass changes them.
    owner.internalParameters.setInternalParameters (settings, count, owner.morphControls(), *this);
}

void PluginProcessor::InternalStages::updateLatency() { owner.updateLatency(); }

void PluginProcessor::InternalStages::setBandParameter (int band, int setting, float value)
{
    // Rejects negative indexes as well as those past the last band, so a setting for a band that
    // does not exist is ignored.
    if (juce::isPositiveAndBelow (band, (int) owner.bands.size()))
        owner.bands[(size_t) band].setParameter (setting, value);
}

void PluginProcessor::InternalStages::setSlowWowDepth (double percent)
{
    // Writing the field is not enough by itself: update() has to follow, as in
    // applyModulationSettings().
    owner.wowFlutterUnits[0].depthPercent = (float) percent;
    owner.wowFlutterUnits[0].update();
}

void PluginProcessor::InternalStages::setSlowWowRate (double percent)
{
    owner.wowFlutterUnits[0].ratePercent = (float) percent;
    owner.wowFlutterUnits[0].update();
}

void PluginProcessor::InternalStages::setTapeEngineHarmonics (float value)
{
    owner.tapeEngine.setParameter (TapeEngine::harmonicsAmount, value);
}

void PluginProcessor::InternalStages::setFilterStageShaping (double drive, double levelDb)
{
    owner.filterStage->setShaping (drive, levelDb);
}

void PluginProcessor::InternalStages::setBiasFiltersActive (bool active)
{
    owner.tapeBias.setFiltersActive (active);
}

// Uses the same offsets as the pending bias setting, so the curves do not depend on which of the
// two paths asked for them.
void PluginProcessor::InternalStages::updateTapeBiasEQs() { owner.updateTapeBiasEQs (0.0f, -1.0f); }

void PluginProcessor::InternalStages::setLimiterThreshold (float thresholdDb)
{
    owner.limiter.setThreshold (thresholdDb);
}

void PluginProcessor::InternalStages::setLimiterRelease (float releaseMs)
{
    owner.limiter.setRelease (releaseMs);
}

void PluginProcessor::InternalStages::setSaturatorDrive (float drive) { owner.dualDrive.setDrive (drive); }

double PluginProcessor::InternalStages::randomFraction() { return randomPercentage (100.0); }
