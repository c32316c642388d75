/*
 * Holds the table of states and the helpers its rows call to bring a processor or an open editor
 * into a given look. The first hook of a row works on the processor alone, so settings and
 * parameters are in place before an editor is built on them; the second needs the open editor.
 * Meters and reels are moved by calling timer callbacks a fixed number of times, not by waiting
 * for real timers. A hook given as {} is an empty std::function, and calling one throws, so test
 * it first.
 */
#include "SnapshotStates.h"

#include "OpenMenus.h"
#include "ParameterIds.h"
#include "ProcessWideFlags.h"

namespace snapshot
{
    namespace
    {
        /** Runs a sine of the given peak amplitude through the processor (0 for silence) while
            the meters poll and paint, until needles and readouts have settled. */
        void driveMeters (PluginEditor& editor, float amplitude)
        {
            auto& processor = editor.processor;
            auto& panel = editor.pluginGUI.mainPanel;
            juce::AudioBuffer<float> block (2, 512);
            juce::MidiBuffer midi;
            // The picture drawn here is thrown away; jmax keeps it at least one pixel each way
            // when the meter has no size yet.
            juce::Image scratch (juce::Image::ARGB, juce::jmax (1, panel.leftMeter.getWidth()),
                                 juce::jmax (1, panel.leftMeter.getHeight()), true);
            // The phase lives outside the rounds so the sine runs on from block to block. One
            // cycle is 48 samples at 48 kHz, and 512 is no multiple of that, so starting again at
            // 0 would put a jump at each block edge.
            double phase = 0.0;
            // 120 rounds of 512 samples are 61440 samples, 1.28 s of sound at 48 kHz.
            for (int round = 0; round < 120; ++round)
            {
                // The block is filled afresh each round because processBlock writes its output
                // over the input.
                for (int n = 0; n < block.getNumSamples(); ++n, phase += 2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, n, amplitude * (float) std::sin (phase));
                processor.processBlock (block, midi);
                // The order follows the signal: the processor handles the block, its VU timer
                // runs, and only then do the meters poll and paint.
                processor.timerCallback (PluginProcessor::vuTimer);
                for (auto* meter : { &panel.leftMeter, &panel.rightMeter })
                {
                    meter->timerCallback (meters::IOMeter::levelTimer);
                    juce::Graphics g (scratch);
                    meter->paint (g);
                }
            }
        }

        void storeLayout (PluginProcessor& p, bool fxOpen, bool lowBarOpen)
        {
            // These settings store 2 for open and 1 for closed, not 1 and 0.
            p.setStateValue (fxOpen ? 2 : 1, ids::expandFx, ids::extraSection);
            p.setStateValue (lowBarOpen ? 2 : 1, ids::expandLowerBar, ids::extraSection);
        }

        /** A transport that always plays. */
        struct PlayingHead : juce::AudioPlayHead
        {
            juce::Optional<PositionInfo> getPosition() const override
            {
                PositionInfo info;
                info.setIsPlaying (true);
                return info;
            }
        };

        /** The host plays at the given IPS SW; one block lets the processor see it. */
        void playAt (PluginProcessor& p, float ips)
        {
            // Static because the processor keeps only the pointer, which must stay valid after
            // this function returns.
            static PlayingHead head;
            // The speed goes in as the parameter's plain value, 0 in the 15 IPS row and 1 in the
            // 30 IPS rows. It and the play head are set before the block, so that the one block
            // sees both.
            setParameter (p, ids::tapeSpeed, ips);
            p.setPlayHead (&head);
            juce::AudioBuffer<float> block (2, 512);
            block.clear();
            juce::MidiBuffer midi;
            p.processBlock (block, midi);
        }

        /** Runs the deck up to speed, then turns the reels part of a turn. */
        void turnReels (PluginEditor& e)
        {
            auto& deck = e.pluginGUI.fxPanel.getAnimation();
            for (int i = 0; i < 40; ++i)
                deck.timerCallback (TapeFXAnimation::transportTimer);
            for (int i = 0; i < 17; ++i)
                for (int id : { (int) TapeFXAnimation::rightReelTimer, (int) TapeFXAnimation::leftReelTimer })
                    deck.timerCallback (id);
        }
    }

    const std::vector<State>& states()
    {
        // Built on the first call and kept until the program ends, so the returned reference stays
        // valid.
        static const std::vector<State> table {
            { "default", 1.0f, {}, {} },
            { "default-2x", 2.0f, {}, {} },
            // A high-density host's path: the editor at its default size, scaled by the host.
            { "default-scale2", 1.0f, {}, [] (auto& e) { e.setScaleFactor (2.0f); } },
            { "vu-classic", 1.0f, [] (auto& p) { p.setStateValue (2, ids::meterTheme, ids::extraSection); }, {} },
            { "vu-at-rest", 1.0f, {}, [] (auto& e) { driveMeters (e, 0.0f); } },
            // A 0.5 peak sine: RMS -9 dBFS, shown 3 dB up, so the input needles stand at -6 dB.
            { "vu-minus-6-db", 1.0f, {}, [] (auto& e) { driveMeters (e, 0.5f); } },
            { "vu-minus-6-db-classic", 1.0f, [] (auto& p) { p.setStateValue (2, ids::meterTheme, ids::extraSection); },
              [] (auto& e) { driveMeters (e, 0.5f); } },
            { "both-panels-open", 1.0f, [] (auto& p) { storeLayout (p, true, true); }, {} },
            { "fx-panel-closed", 1.0f, [] (auto& p) { storeLayout (p, false, true); }, {} },
            { "lower-bar-closed", 1.0f, [] (auto& p) { storeLayout (p, true, false); }, {} },
            { "both-panels-closed", 1.0f, [] (auto& p) { storeLayout (p, false, false); }, {} },
            { "about", 1.0f, {}, [] (auto& e) { e.showAboutOverlay(); } },
            { "colour-blind", 1.0f, [] (auto&) { colourBlindEnabled.store (1.0f); }, {} },
            { "bypassed", 1.0f, [] (auto& p) { setParameter (p, ids::bypass, 1.0f); }, {} },
            { "tape-sw-thru", 1.0f, [] (auto& p) { setParameter (p, ids::tapeMode, 1.0f); }, {} },
            { "tape-sw-thru-lower-bar", 1.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::tapeMode, 1.0f); }, {} },
            { "reels-turning-15ips", 1.0f, [] (auto& p) { playAt (p, 0.0f); }, turnReels },
            { "reels-turning-30ips", 1.0f, [] (auto& p) { playAt (p, 1.0f); }, turnReels },
            { "reels-turning-30ips-2x", 2.0f, [] (auto& p) { playAt (p, 1.0f); }, turnReels },
            { "formula-900", 1.0f, [] (auto& p) { setParameter (p, ids::tapeFormula, 0.0f); }, {} },
            { "formula-456", 1.0f, [] (auto& p) { setParameter (p, ids::tapeFormula, 1.0f); }, {} },
            { "lower-bar-echo-on", 1.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::delaySwitch, 1.0f);
                                                        setParameter (p, ids::modulationSwitch, 1.0f); setParameter (p, ids::lofiSwitch, 1.0f); }, {} },
            { "lower-bar-echo-on-2x", 2.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::delaySwitch, 1.0f); }, {} },
            { "preset-menu-open", 1.0f, [] (auto& p) { writeExamplePresets (p); }, [] (auto& e) { openPresetMenu (e); } },
            { "options-menu-open", 1.0f, {}, [] (auto& e) { openOptionsMenu (e); } },
        };
        return table;
    }

    void setParameter (PluginProcessor& p, const juce::String& id, float plainValue)
    {
        // An id with no parameter is skipped silently, so a mistyped one leaves the picture at the
        // old value.
        if (auto* parameter = p.getParameterState().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void settle (PluginEditor& editor)
    {
        // Work that the timers post as messages is delivered in the loop, and the next round can
        // act on it. Three rounds take about 60 ms.
        for (int round = 0; round < 3; ++round)
        {
            for (int id : { (int) PluginEditor::aboutTimer, (int) PluginEditor::refreshTimer })
                editor.timerCallback (id);
            editor.pluginGUI.timerCallback (PluginGUI::auditionTimer);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    }
}
