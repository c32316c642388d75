// The modulated delay, the wow and flutter unit, the echo line, the clipper, the dry/wet stage and
// the whole tape echo, each on its own: 48 kHz, stereo blocks of 512. The per_sample counter is
// the time one sample of one channel takes (a fresh copy of the input is made every block).
#include <benchmark/benchmark.h>

#include "StageBench.h"

#include "DryWetStage.h"
#include "K_614.h"
#include "MClipper.h"
#include "ModulatedDelay.h"
#include "WowFlutterUnit.h"
#include "stk/BBDelay.h"

namespace
{
    using namespace stagebench;

    void BM_ModulatedDelay (benchmark::State& state)
    {
        ModulatedDelay delay; // 7 ms centre, depth 0.5 and the comb's 0.8 feedback
        delay.prepare (spec);
        runBlocks (state, [&] (auto& b) { delay.process (b); });
    }

    void BM_WowFlutterUnit (benchmark::State& state)
    {
        // The first argument sets `wide`, the second picks the mix. At 0.5 the delayed signal
        // meets the dry one and combs, which is flanging; at 1.0 only the delayed signal is left,
        // heard as pitch movement.
        WowFlutterUnit unit;
        unit.wide = state.range (0) != 0;
        unit.ratePercent = 60.0f;
        unit.depthPercent = 60.0f;
        unit.mix = state.range (1) != 0 ? 0.5 : 1.0; // flange or wow and flutter
        unit.update();
        unit.prepare (spec);
        runBlocks (state, [&] (auto& b) { unit.process (b); });
    }

    void BM_BBDelay (benchmark::State& state)
    {
        StkContext context;
        context.setSampleRate (rate);
        // Both lines are built on one context, whose rate is already set, but each keeps its own
        // state.
        stk::BBDelay lines[channels] { stk::BBDelay (context), stk::BBDelay (context) };
        for (auto& line : lines)
        {
            // Prepared for one channel, as each line only sees its own.
            line.prepare ({ rate, (juce::uint32) blockSize, 1 });
            line.setMix (1.0);
            line.setDelayTime (0.125);
            line.setFeedback (0.5);
            line.setDrive (0.5);
            line.setLfoFrequency (0.5f);
            line.setModDepth (0.2f);
        }
        runBlocks (state, [&] (auto& b) {
            for (int c = 0; c < channels; ++c)
            {
                auto* x = b.getWritePointer (c);
                for (int i = 0; i < blockSize; ++i)
                    x[i] = lines[c].tick (x[i]);
            }
        });
    }

    void BM_MClipper (benchmark::State& state)
    {
        MClipper clipper;
        clipper.prepare (spec);
        // -3 dB is an amplitude of about 0.708.
        clipper.ceilingDb = -3.0;
        clipper.kneeDb = 3.0;
        runBlocks (state, [&] (auto& b) { clipper.process (b); });
    }

    void BM_DryWetStage (benchmark::State& state)
    {
        DryWetStage stage;
        stage.prepare (spec);
        // At a proportion of 0.5 JUCE's sin3dB rule gives sin (pi/4), about 0.707, to each side:
        // -3 dB, not half.
        stage.setMixingRule (juce::dsp::DryWetMixingRule::sin3dB);
        stage.setWetMixProportion (0.5);
        const auto wet = makeInput();
        runBlocks (state, [&] (auto& b) {
            // The wet side has to be in place before process mixes it. It is refilled every block
            // from a buffer made once outside the loop, so this benchmark's time includes a second
            // copy.
            stage.wetBuffer.makeCopyOf (wet, true);
            stage.process (b);
        });
    }

    void BM_K_614 (benchmark::State& state)
    {
        StkContext context;
        context.setSampleRate (rate);
        K_614 echo (context);
        echo.prepare (spec);
        // 10 to the power 0.6 is about 3.98, or +12 dB; the output's 10 to the power -0.3 is about
        // 0.50, or -6 dB.
        echo.setInputGain (std::pow (10.0f, 0.6f));
        echo.setOutputGain (std::pow (10.0f, -0.3f));
        echo.useSin3dBMixing();
        echo.setEchoDelayTimes (0.125f, 0.125f);
        echo.setFeedback (0.5f);
        echo.setDelayTimes (0.05f, 0.1f);
        echo.setBlend (0.5f);
        echo.setLowPassCutoff (8000.0f);
        echo.setHighPassCutoff (80.0f);
        echo.setSaturatorDrive (0.3f);
        runBlocks (state, [&] (auto& b) {
            // Called once per block, ahead of process and with the block's length, so its cost is
            // part of the echo's figure.
            echo.advanceBlend (blockSize);
            echo.process (b);
        });
    }
}

BENCHMARK (BM_ModulatedDelay);
// The pairs follow the order of the names: narrow, wide, then narrow flange. A wide flange is not
// run.
BENCHMARK (BM_WowFlutterUnit)->ArgNames ({ "wide", "flange" })->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 });
BENCHMARK (BM_BBDelay);
BENCHMARK (BM_MClipper);
BENCHMARK (BM_DryWetStage);
BENCHMARK (BM_K_614);
