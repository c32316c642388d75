#include "SnapshotStates.h"

#include "OpenMenus.h"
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
            { "preset-menu-open",   1.0f, [] (auto& p) { writeExamplePresets (p); }, [] (auto& e) { openPresetMenu (e); } },
            { "options-menu-open",  1.0f, {}, [] (auto& e) { openOptionsMenu (e); } },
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
