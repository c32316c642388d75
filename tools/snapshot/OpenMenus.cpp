#include "OpenMenus.h"

#include "ParameterIds.h"
#include "PresetStore.h"

namespace snapshot
{
    juce::Image pictureWithOpenWindows (juce::Component& editor, float scale)
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto origin = editor.getScreenBounds();
        auto area = origin;
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &editor && c->isShowing())
                area = area.getUnion (c->getScreenBounds());

        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                           juce::roundToInt ((float) area.getHeight() * scale), true);
        juce::Graphics g (image);

        // Each window is drawn at the picture's scale, as a screen of that density draws it (not a
        // 1x picture stretched), under its own transform as its window shows it (the host's scale
        // factor of an editor).
        auto draw = [&] (juce::Component& c) {
            const auto at = (c.getScreenPosition() - area.getPosition()).toFloat();
            juce::Graphics::ScopedSaveState saved (g);
            g.addTransform (c.getTransform().translated (at.x, at.y).scaled (scale));
            c.paintEntireComponent (g, true);
        };

        draw (editor);
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* c = desktop.getComponent (i); c != &editor && c->isShowing())
                draw (*c);
        return image;
    }

    void writeExamplePresets (PluginProcessor& p)
    {
        juce::MemoryBlock state;
        p.getStateInformation (state);
        auto store = p.getPresetStore();

        for (const char* name : { "Acoustic Guitar", "Bass DI", "Bright Vocal", "Crunchy Drums", "Dark Room",
                                  "Drum Bus", "Dusty Keys", "Fat Snare", "Gentle Glue", "Hot Mix",
                                  "Lo-Fi Loop", "Mastering", "Piano Warmth", "Room Mics", "Slow Echo",
                                  "Soft Pads", "Strings", "Tape Slap", "Vintage Bus", "Wide Synth" })
            store.writePresetFile (p.presetFolder.getChildFile (juce::String (name) + ids::presetExtension), state);
    }

    namespace
    {
        /** A menu closes itself while no window of the process has the keyboard focus, and a bare
        X server gives none until asked. */
        void focusEditor (PluginEditor& editor)
        {
            editor.setWantsKeyboardFocus (true);
            if (auto* peer = editor.getPeer())
                peer->grabFocus();
            editor.grabKeyboardFocus();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }
    }

    void openPresetMenu (PluginEditor& editor)
    {
        focusEditor (editor);
        // Where the click that opens it would be.
        juce::Desktop::setMousePosition (editor.presetBar.presetCombo.getScreenBounds().getCentre());
        editor.presetBar.presetCombo.showPopup();
    }

    void openOptionsMenu (PluginEditor& editor)
    {
        focusEditor (editor);
        juce::Desktop::setMousePosition (editor.optionsButton.getScreenBounds().getCentre());
        editor.showOptionsMenu();
    }

    void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}
