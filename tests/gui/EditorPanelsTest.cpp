// The panel container inside the editor: the stack of panels and the tabs for each layout, the
// Hiss lamp, the tape FX panel's speed switch, and the timers while the editor is hidden.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "ParameterIds.h"
#include "PluginEditor.h"

namespace
{
    // Tests choose the panel layout first and build the editor afterwards, on the processor that
    // the base fixture supplies.
    class EditorPanels : public guitest::EditorFixture
    {
    protected:
        // The layout goes into the stored state before the editor is constructed, because the
        // tests expect the first layout of the window to match it already. The caller owns the
        // editor.
        std::unique_ptr<PluginEditor> openWithLayout (bool fxOpen, bool lowBarOpen)
        {
            // A switch is stored as its state plus one: 2 is open, 1 is closed.
            processor().setStateValue (fxOpen ? 2 : 1, ids::expandFx, ids::extraSection);
            processor().setStateValue (lowBarOpen ? 2 : 1, ids::expandLowerBar, ids::extraSection);
            return std::make_unique<PluginEditor> (processor());
        }

        // Takes the value in the parameter's own units and converts it to the 0..1 range that
        // setValueNotifyingHost expects. The id must name an existing parameter. Pumping before
        // the return lets a test check the controls straight away.
        void setParameter (const juce::String& id, float plain)
        {
            auto* parameter = processor().getParameterState().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
            guitest::pump();
        }
    };
}

TEST_F (EditorPanels, StackThePanelsUnderTheTopStripWithATabAtTheMainPanelsTopAndAtTheBottom)
{
    struct Case
    {
        bool fxOpen;
        juce::Rectangle<int> main, fxTab, lowTab, hiss;
        float lampY;
    };
    // The tape FX panel is 330 high, so opening it moves everything below by that much: the main
    // panel from 26 to 356, the lower tab from 282 to 612, the lamp from 251 to 581. The upper tab
    // sits 3 pixels inside the main panel's top, the lower one a pixel below its bottom edge (356
    // + 255 = 611).
    const Case cases[] = {
        { true, { 0, 356, 784, 255 }, { 388, 359, 19, 15 }, { 388, 612, 19, 15 }, { 606, 588, 46, 35 }, 581.0f },
        { false, { 0, 26, 784, 255 }, { 388, 29, 19, 15 }, { 388, 282, 19, 15 }, { 606, 258, 46, 35 }, 251.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fxOpen ? "tape FX panel open" : "tape FX panel closed");
        auto editor = openWithLayout (c.fxOpen, false);
        auto& gui = editor->pluginGUI;
        ASSERT_EQ (editor->getWidth(), 784);
        EXPECT_EQ (gui.getBounds(), editor->getLocalBounds());
        EXPECT_EQ (gui.mainPanel.getBounds(), c.main);
        EXPECT_EQ (gui.fxPanel.isVisible(), c.fxOpen);
        if (c.fxOpen)
        {
            EXPECT_EQ (gui.fxPanel.getBounds(), juce::Rectangle<int> (0, 25, 784, 330));
        }
        EXPECT_FALSE (gui.lowerBar.isVisible());
        EXPECT_EQ (gui.fxExpandToggle.getBounds(), c.fxTab);
        EXPECT_EQ (gui.lowBarExpandToggle.getBounds(), c.lowTab);
        EXPECT_EQ (gui.hissSlider.getBounds(), c.hiss);

        // The lamp shows as soon as Hiss leaves 0, above the knob.
        const auto dark = guitest::snapshot (gui);
        // The synchronous notification has the change handled before the snapshot on the next line
        // is taken.
        gui.hissSlider.setValue (5.0, juce::sendNotificationSync);
        const auto lit = guitest::snapshot (gui);
        EXPECT_EQ (gui.hissLampArea, juce::Rectangle<float> (622.0f, c.lampY, 15.0f, 6.5f));
        // A point near the middle of the lamp: 622 + 7 across its width of 15, and 3 down its
        // height of 6.5.
        const int x = 629, y = (int) c.lampY + 3;
        EXPECT_FALSE (guitest::samePixel (dark, lit, x, y, 8)) << "lamp drawn";
        gui.hissSlider.setValue (0.0, juce::sendNotificationSync);
        EXPECT_TRUE (guitest::samePixel (dark, guitest::snapshot (gui), x, y, 2)) << "lamp gone at 0";
    }
}

TEST_F (EditorPanels, TheTapeFxPanelsSpeedSwitchFollowsIpsSw)
{
    auto editor = openWithLayout (true, false);
    auto& fx = editor->pluginGUI.fxPanel;
    // Comparing addresses shows that the panel refers to the main panel's own sliders and keeps no
    // second set that could drift apart.
    EXPECT_EQ (fx.tapeSpeedSlider, &editor->pluginGUI.mainPanel.tapeSpeedSlider);
    EXPECT_EQ (fx.tapeModeSlider, &editor->pluginGUI.mainPanel.tapeModeSlider);
    EXPECT_TRUE (fx.speedSwitch.getToggleState()) << "IPS SW at 0 from the start";

    setParameter (ids::tapeSpeed, 1.0f);
    // The switch runs opposite to the parameter: on at 0, off at 1.
    EXPECT_FALSE (fx.speedSwitch.getToggleState());
    setParameter (ids::tapeSpeed, 0.0f);
    EXPECT_TRUE (fx.speedSwitch.getToggleState());
}

TEST_F (EditorPanels, TimersStopWhileTheEditorIsHiddenAndRunAgainWhenShown)
{
    auto editor = openWithLayout (true, false);
    EXPECT_TRUE (editor->isTimerRunning (PluginEditor::aboutTimer));
    EXPECT_TRUE (editor->isTimerRunning (PluginEditor::refreshTimer));
    EXPECT_TRUE (editor->pluginGUI.isTimerRunning (PluginGUI::auditionTimer));

    // A JUCE component starts invisible and setVisible acts only on a change, so the editor has to
    // be shown once before hiding it can have an effect.
    editor->setVisible (true);
    editor->setVisible (false);
    EXPECT_FALSE (editor->isTimerRunning (PluginEditor::aboutTimer));
    EXPECT_FALSE (editor->isTimerRunning (PluginEditor::refreshTimer));

    editor->setVisible (true);
    EXPECT_TRUE (editor->isTimerRunning (PluginEditor::aboutTimer));
    EXPECT_TRUE (editor->isTimerRunning (PluginEditor::refreshTimer));

    // The container hidden behind the About card checks no keys.
    editor->showAboutOverlay();
    // showAboutOverlay leaves the change to a timer tick, so the container is hidden, and its key
    // check stopped, only after this one.
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_FALSE (editor->pluginGUI.isTimerRunning (PluginGUI::auditionTimer));
    // Clearing the flag closes the card without a mouse click; the next tick brings the container
    // back.
    editor->versionWindow.aboutShown = 0;
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_TRUE (editor->pluginGUI.isTimerRunning (PluginGUI::auditionTimer));
}
