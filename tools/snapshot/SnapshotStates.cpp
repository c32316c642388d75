#include "SnapshotStates.h"

#include "ParameterIds.h"
#include "ProcessWideFlags.h"

namespace snapshot
{
    namespace
    {
        void storeLayout (PluginProcessor& p, bool fxOpen, bool lowBarOpen)
        {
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
            static PlayingHead head;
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
        static const std::vector<State> table {
            { "default",            1.0f, {}, {} },
            { "default-2x",         2.0f, {}, {} },
            { "both-panels-open",   1.0f, [] (auto& p) { storeLayout (p, true, true); }, {} },
            { "fx-panel-closed",    1.0f, [] (auto& p) { storeLayout (p, false, true); }, {} },
            { "lower-bar-closed",   1.0f, [] (auto& p) { storeLayout (p, true, false); }, {} },
            { "both-panels-closed", 1.0f, [] (auto& p) { storeLayout (p, false, false); }, {} },
            { "about",              1.0f, {}, [] (auto& e) { e.showAboutOverlay(); } },
            { "colour-blind",       1.0f, [] (auto&) { colourBlindEnabled.store (1.0f); }, {} },
            { "bypassed",           1.0f, [] (auto& p) { setParameter (p, ids::bypass, 1.0f); }, {} },
            { "tape-sw-thru",       1.0f, [] (auto& p) { setParameter (p, ids::tapeMode, 1.0f); }, {} },
            { "tape-sw-thru-lower-bar", 1.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::tapeMode, 1.0f); }, {} },
            { "reels-turning-15ips", 1.0f, [] (auto& p) { playAt (p, 0.0f); }, turnReels },
            { "reels-turning-30ips", 1.0f, [] (auto& p) { playAt (p, 1.0f); }, turnReels },
            { "reels-turning-30ips-2x", 2.0f, [] (auto& p) { playAt (p, 1.0f); }, turnReels },
            { "formula-900",        1.0f, [] (auto& p) { setParameter (p, ids::tapeFormula, 0.0f); }, {} },
            { "formula-456",        1.0f, [] (auto& p) { setParameter (p, ids::tapeFormula, 1.0f); }, {} },
            { "lower-bar-echo-on",  1.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::delaySwitch, 1.0f);
                                                        setParameter (p, ids::modulationSwitch, 1.0f); setParameter (p, ids::lofiSwitch, 1.0f); }, {} },
            { "lower-bar-echo-on-2x", 2.0f, [] (auto& p) { storeLayout (p, true, true); setParameter (p, ids::delaySwitch, 1.0f); }, {} },
        };
        return table;
    }

    void setParameter (PluginProcessor& p, const juce::String& id, float plainValue)
    {
        if (auto* parameter = p.getParameterState().getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void settle (PluginEditor& editor)
    {
        for (int round = 0; round < 3; ++round)
        {
            for (int id : { (int) PluginEditor::aboutTimer, (int) PluginEditor::refreshTimer })
                editor.timerCallback (id);
            editor.pluginGUI.timerCallback (PluginGUI::auditionTimer);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        }
    }
}
