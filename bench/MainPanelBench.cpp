// Paint time of the main panel while both VU meters move, at 1x (784 x 255) and 2x (1568 x 510):
// a whole panel frame, and the two meters' areas alone (what their repaint every 30 ms costs:
// the panel's art under them, then the meters).
// Between frames (not timed) a block of audio that alternates between loud and quiet runs
// through the processor and the meters poll it, so the needles and readouts keep moving.
#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "MainGUI.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
    struct MovingPanel
    {
        explicit MovingPanel (int scale)
        {
            processor.prepareToPlay (48000.0, 256);
            panel.setSize (784 * scale, 255 * scale);
            panel.stopTimer (MainGUI::heartbeatTimer);
            for (auto* meter : { &panel.leftMeter, &panel.rightMeter })
                meter->stopTimer (meters::IOMeter::levelTimer);
        }

        ~MovingPanel() { processor.releaseResources(); }

        /** One block of audio (loud and quiet in turn) and one meter poll. */
        void advance()
        {
            const float amplitude = (frame++ / 8) % 2 == 0 ? 0.7f : 0.02f;
            for (int n = 0; n < block.getNumSamples(); ++n, phase += 0.13)
                for (int c = 0; c < 2; ++c)
                    block.setSample (c, n, amplitude * (float) std::sin (phase));
            processor.processBlock (block, midi);
            processor.timerCallback (PluginProcessor::vuTimer);
            for (auto* meter : { &panel.leftMeter, &panel.rightMeter })
                meter->timerCallback (meters::IOMeter::levelTimer);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        PluginProcessor processor;
        MainGUI panel { processor };
        juce::AudioBuffer<float> block { 2, 256 };
        juce::MidiBuffer midi;
        double phase = 0.0;
        int frame = 0;
    };

    template <typename Paint>
    void runFrames (benchmark::State& state, Paint&& paint)
    {
        MovingPanel moving ((int) state.range (0));
        juce::Image canvas (juce::Image::ARGB, moving.panel.getWidth(), moving.panel.getHeight(), true);
        for (int i = 0; i < 20; ++i)
            moving.advance();

        for (auto _ : state)
        {
            state.PauseTiming();
            moving.advance();
            state.ResumeTiming();

            juce::Graphics g (canvas);
            paint (moving.panel, g);
        }
    }

    void MainPanelFrame (benchmark::State& state)
    {
        runFrames (state, [] (MainGUI& panel, juce::Graphics& g) { panel.paintEntireComponent (g, true); });
    }

    void MetersFrame (benchmark::State& state)
    {
        runFrames (state, [] (MainGUI& panel, juce::Graphics& g) {
            for (auto* meter : { &panel.leftMeter, &panel.rightMeter })
            {
                juce::Graphics::ScopedSaveState save (g);
                g.reduceClipRegion (meter->getBounds());
                panel.paintEntireComponent (g, true);
            }
        });
    }
}

BENCHMARK (MainPanelFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (MetersFrame)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
