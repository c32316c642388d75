#pragma once

#include <array>
#include <atomic>
#include <memory>

#include "CrossFeedFilterStage.h"
#include "DimmingSequence.h"
#include "GainRamp.h"
#include "HissGenerator.h"
#include "InternalParameters.h"
#include "LevelMorph.h"
#include "LimiterStage.h"
#include "LofiStage.h"
#include "ModBiquad.h"
#include "ParameterValues.h"
#include "ProcessorMeters.h"
#include "ShelfStage.h"
#include "StereoWidthStage.h"
#include "SubProcessor.h"
#include "TapeBiasStage.h"
#include "TapeEngine.h"
#include "UserEcho.h"
#include "WowFlutterUnit.h"

/**
    A read-only view of the chain a processor runs: the settings its stages hold, their meters and
    the tape switches it runs with, each through the stage's own const interface. Tests and tools
    look at the chain through it instead of reaching into the processor.

    The view refers to the processor's objects: it lives no longer than the processor, and what
    it reads is what the stages hold at the moment of reading. The values are atomics or are set
    by the audio thread; read them where no block runs (or accept a block's worth of lag).
*/
struct ChainView
{
    /** The slots of tapeSwitches: the integer copies of Tape SW, Formula SW and IPS SW. */
    enum class TapeSwitch { tape = 0,
                            formula = 1,
                            speed = 2 };

    /** Tape SW, Formula SW and IPS SW as the chain runs with them (0 "456" / "15" / "THRU"). */
    const std::array<std::atomic<int>, 3>& tapeSwitches;
    /** The tape-stage settings the level morph sends (or the chain overrides). */
    const InternalParameters& internalParameters;
    const ParameterValues& values;
    const std::array<SubProcessor, 5>& bands;
    const TapeEngine& tapeEngine;
    const std::array<WowFlutterUnit, 2>& wowFlutterUnits; // [0] Mod. Mode on ("Slow"), [1] off
    const UserEcho& userEcho;
    const LevelMorph& levelMorph;
    const DimmingSequence& dimming;
    const ShelfStage& shelves;
    const ModBiquad& tapeHighShelf;
    const ModBiquad (&biasLowShelves)[2];
    const ModBiquad (&biasHighShelves)[2];
    const TapeBiasStage& tapeBias;
    const LofiStage& lofi;
    const StereoWidthStage& stereoWidth;
    const std::array<std::unique_ptr<GainRamp>, 2>& formulaTrims; // around the tape block
    const std::array<GainRamp, 2>& pairTrims;                     // the level trims by (F, I): [0] in, [1] out
    const HissGenerator& hiss;
    const CrossFeedFilterStage& filterStage;
    const LimiterStage& limiter;
    const ProcessorMeters& meters;

    int tapeSwitch (TapeSwitch which) const noexcept { return tapeSwitches[(size_t) which].load (std::memory_order_relaxed); }
    float stageValue (InternalParameterMap::StageSetting setting) const noexcept
    {
        return internalParameters.getValue (InternalParameterMap::indexOf (setting));
    }
};
