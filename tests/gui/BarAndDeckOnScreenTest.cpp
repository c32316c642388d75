// The lower bar and the tape deck inside a real editor window: their timers run only while the
// window shows them, and clicks through the window's peer reach only the hit areas.
#include "PanelTestSupport.h"
#include "PluginEditor.h"

#include "ParameterIds.h"

using guitest::DesktopWindow;
using guitest::pumpUntil;

namespace
{
    class BarAndDeckOnScreenTest : public paneltest::PanelFixture
    {
    protected:
        std::unique_ptr<PluginEditor> openEditorWithBothPanels()
        {
            processor().setStateValue (2, ids::expandFx, ids::extraSection);
            processor().setStateValue (2, ids::expandLowerBar, ids::extraSection);
            return std::make_unique<PluginEditor> (processor());
        }

        /** Every timer of the bar, the deck panel and the animation, by name. */
        static std::vector<std::pair<const char*, bool>> panelTimers (PluginEditor& editor)
        {
            auto& bar = editor.pluginGUI.lowerBar;
            auto& fx = editor.pluginGUI.fxPanel;
            auto& deck = fx.getAnimation();
            return { { "bar lamps", bar.isTimerRunning (BarGUI::lampTimer) },
                     { "bar dimming", bar.isTimerRunning (BarGUI::dimTimer) },
                     { "deck lamps", fx.isTimerRunning (0) },
                     { "transport", deck.isTimerRunning (TapeFXAnimation::transportTimer) },
                     { "fades", deck.isTimerRunning (TapeFXAnimation::fadeTimer) },
                     { "right reel", deck.isTimerRunning (TapeFXAnimation::rightReelTimer) },
                     { "left reel", deck.isTimerRunning (TapeFXAnimation::leftReelTimer) } };
        }

        static void expectAllTimers (PluginEditor& editor, bool running, const char* when)
        {
            for (auto [name, isRunning] : panelTimers (editor))
                EXPECT_EQ (isRunning, running) << name << " " << when;
        }
    };
}

TEST_F (BarAndDeckOnScreenTest, TimersRunOnlyWhileTheEditorShows)
{
    setHostPlaying (true);
    auto editor = openEditorWithBothPanels();
    auto& deck = editor->pluginGUI.fxPanel.getAnimation();
    ASSERT_TRUE (deck.isTurning());
    expectAllTimers (*editor, false, "before the window is on the desktop");

    {
        DesktopWindow window (*editor);
        expectAllTimers (*editor, true, "on screen, reels turning");

        editor->setVisible (false);
        expectAllTimers (*editor, false, "with the editor hidden");

        editor->setVisible (true);
        expectAllTimers (*editor, true, "shown again");

        // A panel closed by its expand toggle stops its own timers.
        editor->pluginGUI.lowerBar.setVisible (false);
        EXPECT_FALSE (editor->pluginGUI.lowerBar.isTimerRunning (BarGUI::lampTimer));
        EXPECT_FALSE (editor->pluginGUI.lowerBar.isTimerRunning (BarGUI::dimTimer));
        EXPECT_TRUE (editor->pluginGUI.fxPanel.isTimerRunning (0));
    }
    // Leaving the desktop sends no notification: each timer stops itself at its next tick.
    EXPECT_TRUE (pumpUntil ([&] {
        for (auto [name, isRunning] : panelTimers (*editor))
            if (isRunning)
                return false;
        return true;
    })) << "after the window left the desktop";

    // The host stopping on screen stops only the motion timers.
    DesktopWindow window (*editor);
    setHostPlaying (false);
    while (deck.isTurning())
        deck.timerCallback (TapeFXAnimation::transportTimer);
    EXPECT_FALSE (deck.isTimerRunning (TapeFXAnimation::rightReelTimer));
    EXPECT_FALSE (deck.isTimerRunning (TapeFXAnimation::leftReelTimer));
    EXPECT_TRUE (deck.isTimerRunning (TapeFXAnimation::transportTimer));
}

TEST_F (BarAndDeckOnScreenTest, ClicksReachOnlyTheHitAreas)
{
    BarGUI bar (processor());
    bar.setSize (784, 177);
    DesktopWindow window (bar);
    guitest::snapshot (bar); // drawn once, as on screen before anyone clicks: the looks know their controls

    // Lo-fi SW: the right 40 % is dead, the lamp end toggles.
    auto& lofi = bar.lofiSwitch;
    const float lofiBefore = parameter (ids::lofiSwitch);
    window.click (lofi, { lofi.getWidth() * 0.8f, lofi.getHeight() * 0.5f });
    guitest::pump();
    EXPECT_EQ (parameter (ids::lofiSwitch), lofiBefore);
    window.click (lofi, { lofi.getWidth() * 0.2f, lofi.getHeight() * 0.5f });
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::lofiSwitch) != lofiBefore; }));

    // DLY Ips: a click on the third lamp row selects 30 IPS; the labels to the right are dead.
    auto& ips = bar.dlyIpsKnob;
    setParameter (ids::delaySpeed, 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return ips.getValue() == 0.0; }));
    window.click (ips, { ips.getWidth() * 0.7f, ips.getHeight() * 5.0f / 6.0f });
    guitest::pump();
    EXPECT_EQ (parameter (ids::delaySpeed), 0.0f);
    window.click (ips, { ips.getWidth() * 0.15f, ips.getHeight() * 5.0f / 6.0f });
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::delaySpeed) == 2.0f; }));

    // The mode areas over the Mod. Mode switch: upper Slow (1), lower Fast (0).
    for (auto [area, expected] : { std::pair { &bar.modeZeroArea, 0.0f }, { &bar.modeOneArea, 1.0f } })
    {
        window.click (*area, area->getLocalBounds().getCentre().toFloat());
        EXPECT_TRUE (pumpUntil ([&, e = expected] { return parameter (ids::modulationMode) == e; }));
    }
}

TEST_F (BarAndDeckOnScreenTest, DeckHotSpotsWorkTheEditorsControls)
{
    auto editor = openEditorWithBothPanels();
    DesktopWindow window (*editor);
    auto& fx = editor->pluginGUI.fxPanel;
    auto centre = [] (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); };

    window.click (fx.preButton, centre (fx.preButton));
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::tapeMode) == 1.0f; }));
    window.click (fx.syncButton, centre (fx.syncButton));
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::tapeMode) == 0.0f; }));

    // The speed switch flips IPS SW, and the container's follow-up leaves it as the click set it.
    const float ipsBefore = parameter (ids::tapeSpeed);
    const bool switchBefore = fx.speedSwitch.getToggleState();
    window.click (fx.speedSwitch, centre (fx.speedSwitch));
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::tapeSpeed) != ipsBefore; }));
    guitest::pump();
    EXPECT_NE (fx.speedSwitch.getToggleState(), switchBefore);
    EXPECT_EQ (fx.speedSwitch.getToggleState(), parameter (ids::tapeSpeed) == 0.0f);

    // Power off is Bypass on, through the editor's bypass button.
    ASSERT_TRUE (fx.powerSwitch.getToggleState());
    window.click (fx.powerSwitch, centre (fx.powerSwitch));
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::bypass) == 1.0f; }));
    EXPECT_TRUE (editor->bypassButton.getToggleState());
    window.click (fx.powerSwitch, centre (fx.powerSwitch));
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::bypass) == 0.0f; }));
}

TEST_F (BarAndDeckOnScreenTest, ChangesWhileHiddenShowAtOnceWhenShownAgain)
{
    auto editor = openEditorWithBothPanels();
    DesktopWindow window (*editor);
    auto& bar = editor->pluginGUI.lowerBar;
    auto& deck = editor->pluginGUI.fxPanel.getAnimation();
    ASSERT_EQ (bar.getDimLevel(), 0.0f);

    editor->setVisible (false);
    setParameter (ids::tapeMode, 1.0f);
    setParameter (ids::tapeFormula, 1.0f);
    editor->setVisible (true);

    // Nobody saw the fades, so the editor shows where they end, as when it opens.
    EXPECT_EQ (bar.getDimLevel(), BarGUI::maxDimLevel);
    EXPECT_EQ (deck.getThruLevel(), 1.0f);
    EXPECT_EQ (deck.getLevel456(), 1.0f);
    EXPECT_EQ (deck.getLevel900(), 0.0f);
}
