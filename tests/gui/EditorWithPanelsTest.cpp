// The editor with its real panels: what crosses from one panel to another. The A/B switch and the
// main panel's toggles, the window layout and the stored state; the colour-blind reload and the
// lamps the panels have switched off; the options menu and the meters; the audition over the main
// panel's and the lower bar's knobs; closing the window while everything is busy.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "OptionsMenu.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "ProcessWideFlags.h"

namespace
{
    // Owns the editor under test and, for tests that need real mouse input or a showing window,
    // the desktop window around it. colourBlindEnabled is shared by the whole process, so it is
    // cleared on the way in and on the way out; otherwise one test's setting would decide which
    // art the next editor loads.
    class EditorWithPanels : public guitest::EditorFixture
    {
    protected:
        void SetUp() override
        {
            guitest::EditorFixture::SetUp();
            colourBlindEnabled.store (0.0f);
        }

        void TearDown() override
        {
            // Menus go first and their messages are run while the editor still exists. The window
            // follows, because it was built on a reference to the editor, and then the editor
            // itself.
            juce::PopupMenu::dismissAllActiveMenus();
            guitest::pump();
            window.reset();
            editor.reset();
            // Jobs may still be queued on the processor's pool, so it is drained before the base
            // fixture tears down. The result is ignored: running out of time here does not fail
            // the test.
            guitest::pumpUntil ([this] { return processor().getThreadPool().getNumJobs() == 0; }, 60000);
            colourBlindEnabled.store (0.0f);
            guitest::EditorFixture::TearDown();
        }

        // Writes the layout into the state before the editor is built, so that the constructor
        // finds it. The stored number is 2 for an open panel and 1 for a closed one. Assigning to
        // editor builds the new one before the old one is released, so a test that must not have
        // two at once resets it first.
        PluginEditor& open (bool fxOpen = true, bool lowBarOpen = true)
        {
            store (ids::expandFx, fxOpen ? 2 : 1);
            store (ids::expandLowerBar, lowBarOpen ? 2 : 1);
            editor = std::make_unique<PluginEditor> (processor());
            return *editor;
        }

        // Needs open() first, since it dereferences editor. isShowing() is true only for a
        // component inside a visible window, so tests of showing panels or of the mouse must call
        // this.
        void putOnScreen() { window = std::make_unique<guitest::DesktopWindow> (*editor); }

        // Both helpers use the extra section of the state, where the layout, meter theme, screw
        // and window width are kept. setStateValue takes the value before the id.
        void store (const juce::String& id, const juce::var& value) { processor().setStateValue (value, id, ids::extraSection); }
        int stored (const juce::String& id) { return (int) processor().getStateValue (id, ids::extraSection); }

        // Takes the value in the parameter's own units; the host call wants 0 to 1, hence the
        // conversion. The final pump delivers the messages that the change has posted. A failed
        // ASSERT leaves this helper but not the calling test.
        void setParameter (const juce::String& id, float plain)
        {
            auto* parameter = processor().getParameterState().getParameter (id);
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
            guitest::pump();
        }

        /** Clicks an expand tab and runs the fade to its end. */
        void toggleAndSettle (juce::ToggleButton& tab)
        {
            // The tab is flipped from whatever it shows now, so the caller must know the layout it
            // starts from. The timers are then driven by hand in the order of the fade: ten ticks
            // in, one for the action, eleven out. Stopping earlier leaves the panels in mid-fade.
            tab.setToggleState (! tab.getToggleState(), juce::sendNotification);
            auto& veil = editor->pluginGUI.transition;
            guitest::tick (veil, TransitionComponent::fadeInTimer, 10);
            guitest::tick (veil, TransitionComponent::actionTimer);
            guitest::tick (veil, TransitionComponent::fadeOutTimer, 11);
        }

        // Declared before window, so that members destroyed in reverse order also let go of the
        // window first.
        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<guitest::DesktopWindow> window;
    };

    // A lamp is put out by giving its "on" look the picture of state 0, so it stays dark whatever
    // the button's toggle says. Comparing two juce::Image objects tests whether they share the
    // same pixel object, not whether their pixels look alike.
    bool showsUnlit (const LAFs::ButtonLAF& look) { return look.getOnImage() == look.getStateImage (0); }
}

//==============================================================================
TEST_F (EditorWithPanels, ABSwitchKeepsTheWindowsLayoutAndBringsTheMainPanelsTogglesInStep)
{
    auto& ed = open (true, false);
    auto& gui = ed.pluginGUI;
    auto& main = gui.mainPanel;

    // A: unlinked, classic meters, tape FX panel closed. B still holds the state from start-up.
    main.linkButton.setToggleState (false, juce::sendNotification);
    ed.handleMenuResult (optionsmenu::classicTheme);
    toggleAndSettle (gui.fxExpandToggle);
    // The start layout is 630 high with the tape FX panel open; taking away its 330 leaves 300.
    ASSERT_EQ (processor().editorHeight, 300.0f);
    main.vuScrewSlider.setValue (2.0, juce::sendNotificationSync);
    main.sliderDragEnded (&main.vuScrewSlider); // a typed value is stored at once
    // Taken after the last layout change on side A; every switch below must leave these bounds
    // alone.
    const auto windowSize = ed.getBounds();

    // linked and classic are what the main panel must show once the switch has gone to that side.
    struct Side
    {
        bool toB, linked, classic;
    };
    // B, then A, then B again. The third pass shows that B's own settings survive a visit to A,
    // and that a toggle can be moved in both directions.
    for (const auto& side : { Side { true, true, false }, Side { false, false, true }, Side { true, true, false } })
    {
        SCOPED_TRACE (side.toB ? "to B" : "to A");
        ed.abSwitch.setToggleState (side.toB, juce::sendNotification);
        guitest::pump();

        EXPECT_EQ (main.linkButton.getToggleState(), side.linked);
        // The button's state and the linker behind it are checked apart, since a button that looks
        // right could still sit over a linker left on the other side's setting.
        EXPECT_EQ (main.sliderLinker.isLinked(), side.linked);
        EXPECT_EQ (main.meterThemeButton.getToggleState(), side.classic);
        // The theme lives in the toggle, in both meters and in the face image, which is valid only
        // for the classic theme. One of them left behind would draw needles of one theme on faces
        // of the other.
        EXPECT_EQ (main.leftMeter.vuTheme, side.classic ? 1 : 0);
        EXPECT_EQ (main.rightMeter.vuTheme, side.classic ? 1 : 0);
        EXPECT_EQ (main.vuClassicImage.isValid(), side.classic);

        // The window keeps its layout and size, and the state says what the window shows.
        EXPECT_EQ (ed.getBounds(), windowSize);
        EXPECT_EQ (processor().editorHeight, 300.0f);
        EXPECT_FALSE (gui.fxExpandToggle.getToggleState());
        EXPECT_FALSE (gui.fxPanel.isVisible());
        // 1 means closed. Side B's own state was made before the FX panel was closed, so taking
        // over its layout number unchanged would contradict the window.
        EXPECT_EQ (stored (ids::expandFx), 1);
        EXPECT_EQ (stored (ids::expandLowerBar), 1);
        EXPECT_EQ (stored (ids::windowWidth), ed.getWidth());
        // The screw was set while A was active, yet 2.0 is expected on both sides: it belongs to
        // the window's layout and not to one side.
        EXPECT_DOUBLE_EQ ((double) processor().getStateValue (ids::vuScrew, ids::extraSection), 2.0);
    }

    // A session saved now reopens as the user last saw it.
    editor.reset();
    // The old editor is already gone, so the new one can learn the height, the closed panel and
    // the screw only from the processor.
    editor = std::make_unique<PluginEditor> (processor());
    EXPECT_EQ (editor->getBounds().getHeight(), windowSize.getHeight());
    EXPECT_FALSE (editor->pluginGUI.fxPanel.isVisible());
    EXPECT_DOUBLE_EQ (editor->pluginGUI.mainPanel.vuScrewSlider.getValue(), 2.0);
}

TEST_F (EditorWithPanels, ABSwitchShowsThePresetOfTheSideNowHeardAndLoadsNoFile)
{
    auto& ed = open();
    auto& bar = ed.presetBar;
    const auto folder = processor().presetFolder;
    // A copy of Default under a second name gives the arrow somewhere to go. The contents are the
    // same, so only the name tells the two presets apart.
    ASSERT_TRUE (folder.getChildFile ("Default" + ids::presetExtension).copyFileTo (folder.getChildFile ("Warm" + ids::presetExtension)));
    bar.refreshPresetList();
    guitest::pump();

    // A: "Warm" loaded with the arrow (the list is now armed), then Input moved.
    bar.buttonClicked (&bar.nextButton);
    guitest::pump();
    // The refresh after the load is run now, before the switch is touched, so that a presetLoaded
    // other than 0 further down points to the switch.
    guitest::tick (ed, PluginEditor::refreshTimer);
    ASSERT_EQ (bar.presetCombo.getText(), "Warm");
    // Moves Input away from what the load left. Loading Warm again on the way back to A would
    // overwrite this 3.0, which is how the last check notices it.
    setParameter (ids::input, 3.0f);

    ed.abSwitch.setToggleState (true, juce::sendNotification);
    guitest::pump();
    // The list has to show another name without acting as if the user had picked it, because a
    // pick loads a file and would replace the side's edited values.
    EXPECT_EQ (bar.presetCombo.getText(), "Default");
    EXPECT_EQ (bar.presetLoaded, 0) << "nothing loaded from a file";

    ed.abSwitch.setToggleState (false, juce::sendNotification);
    guitest::pump();
    EXPECT_EQ (bar.presetCombo.getText(), "Warm");
    EXPECT_EQ (bar.presetLoaded, 0);
    EXPECT_FLOAT_EQ (processor().getParameterState().getRawParameterValue (ids::input)->load(), 3.0f) << "A as it was left";
}

TEST_F (EditorWithPanels, ARefreshShowsOneThemeOnTheToggleTheFacesAndTheMetersForAnyStoredNumber)
{
    auto& ed = open();
    auto& main = ed.pluginGUI.mainPanel;
    // The order goes from classic to modern and back to classic, so both directions are covered: 3
    // and 2 are classic, 0 and 1 modern, 7 classic again.
    for (const int value : { 3, 2, 0, 1, 7 })
    {
        SCOPED_TRACE (value);
        store (ids::meterTheme, value);
        // Called directly, because the line above changes only the stored number and the panels
        // have to be told to read it.
        ed.refreshFromState();
        // The rule for any stored number: above 1 is classic, the rest modern. So 7 counts as
        // classic and 0 as modern, and the toggle, the faces and the meters must agree on it.
        const bool classic = value > 1;
        EXPECT_EQ (main.meterThemeButton.getToggleState(), classic);
        EXPECT_EQ (main.vuClassicImage.isValid(), classic);
        EXPECT_EQ (main.leftMeter.vuTheme, classic ? 1 : 0);
    }
}

//==============================================================================
TEST_F (EditorWithPanels, ExpandTabsGiveEachLayoutItsPanelsAndOnlyTheShownPanelsRunTimers)
{
    auto& ed = open (true, true);
    auto& gui = ed.pluginGUI;
    putOnScreen();

    struct Step
    {
        juce::ToggleButton* tab;
        bool fxOpen, lowOpen;
        float height;
    };
    // Each step starts from the layout the one before it left, so the order matters. From 787 with
    // both open, closing the lower bar gives 630 and closing the FX panel 300; then the lower bar
    // adds 157 for 457, and the FX panel adds 330 for 787.
    const Step steps[] = { { &gui.lowBarExpandToggle, true, false, 630.0f },
                           { &gui.fxExpandToggle, false, false, 300.0f },
                           { &gui.lowBarExpandToggle, false, true, 457.0f },
                           { &gui.fxExpandToggle, true, true, 787.0f } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.height);
        toggleAndSettle (*step.tab);
        ASSERT_EQ (processor().editorHeight, step.height);
        // The positions below are base pixels and hold only at the base width of 784, hence an
        // ASSERT.
        ASSERT_EQ (ed.getWidth(), 784);
        EXPECT_EQ (ed.getHeight(), (int) step.height);

        // Each panel at its own base height, the main panel right under the tape FX panel.
        EXPECT_EQ (gui.fxPanel.isShowing(), step.fxOpen);
        EXPECT_EQ (gui.lowerBar.isShowing(), step.lowOpen);
        // The main panel starts at 26 when the FX panel is closed, and at 26 + 330 = 356 when it
        // is open.
        EXPECT_EQ (gui.mainPanel.getY(), step.fxOpen ? 356 : 26);
        EXPECT_EQ (gui.mainPanel.getHeight(), 255);
        if (step.fxOpen)
        {
            EXPECT_EQ (gui.fxPanel.getHeight(), 330);
        }
        if (step.lowOpen)
        {
            // The lower bar overlaps the main panel by one pixel. With the FX panel closed the
            // main panel ends at 26 + 255 = 281, so the bar runs from 280 to 280 + 177 = 457,
            // exactly the window's height.
            EXPECT_EQ (gui.lowerBar.getBounds(), juce::Rectangle<int> (0, gui.mainPanel.getBottom() - 1, 784, 177));
        }
        // The tab has to stay inside the window in each layout, or a closed lower bar could not be
        // opened again.
        EXPECT_TRUE (gui.lowBarExpandToggle.isShowing());
        EXPECT_LE (gui.lowBarExpandToggle.getBottom(), ed.getHeight());

        // A closed panel must have stopped its timers and an opened one must have started them
        // again. The main panel's heartbeat and the audition check run in all four layouts.
        EXPECT_EQ (gui.fxPanel.isTimerRunning (0), step.fxOpen);
        EXPECT_EQ (gui.fxPanel.getAnimation().isTimerRunning (TapeFXAnimation::transportTimer), step.fxOpen);
        EXPECT_EQ (gui.lowerBar.isTimerRunning (BarGUI::lampTimer), step.lowOpen);
        EXPECT_EQ (gui.lowerBar.isTimerRunning (BarGUI::dimTimer), step.lowOpen);
        EXPECT_TRUE (gui.mainPanel.isTimerRunning (MainGUI::heartbeatTimer));
        EXPECT_TRUE (gui.isTimerRunning (PluginGUI::auditionTimer));
    }
}

//==============================================================================
TEST_F (EditorWithPanels, ColourBlindReloadKeepsTheLampsThePanelsSwitchedOff)
{
    auto& ed = open (true, true);
    auto& main = ed.pluginGUI.mainPanel;
    auto& bar = ed.pluginGUI.lowerBar;
    setParameter (ids::delaySwitch, 0.0f);
    setParameter (ids::bypass, 1.0f);
    // The lamp pictures are chosen in these timer callbacks, so both panels need a tick before the
    // lamps can be expected to be dark.
    guitest::tick (main, MainGUI::heartbeatTimer);
    guitest::tick (bar, BarGUI::lampTimer);

    const std::initializer_list<LAFs::ButtonLAF*> lamps { &main.lowShelfLook, &main.highShelfLook, &main.lowBiasLook,
                                                          &main.highBiasLook, &bar.lofiLook, &bar.modulationLook,
                                                          &bar.dlyLook };
    for (auto* look : lamps)
        ASSERT_TRUE (showsUnlit (*look));
    ASSERT_TRUE (bar.dlyIpsLook.isSwitchedOff());

    // The new art shows at once, and no lamp lights up until the panels' next updates.
    for (const float flag : { 1.0f, 0.0f })
    {
        SCOPED_TRACE (flag);
        colourBlindEnabled.store (flag);
        // Only the editor's refresh is run, not the panels' own timers. If the reload lit a lamp,
        // nothing here would put it out again before the check.
        guitest::tick (ed, PluginEditor::refreshTimer);
        for (auto* look : lamps)
        {
            EXPECT_EQ (look->colourBlind, (int) flag);
            EXPECT_TRUE (showsUnlit (*look));
        }
        EXPECT_EQ (bar.dlyIpsLook.colourBlind, (int) flag);
        EXPECT_TRUE (bar.dlyIpsLook.isSwitchedOff());
    }

    // Lamps that are lit stay lit.
    setParameter (ids::bypass, 0.0f);
    // The delay switch is still at 0, yet the seven listed lamps must light: for them it was
    // bypass that mattered. dlyIpsLook is left out of this part.
    guitest::tick (main, MainGUI::heartbeatTimer);
    guitest::tick (bar, BarGUI::lampTimer);
    colourBlindEnabled.store (1.0f);
    guitest::tick (ed, PluginEditor::refreshTimer);
    for (auto* look : lamps)
        EXPECT_FALSE (showsUnlit (*look));
}

TEST_F (EditorWithPanels, AnEditorOpenedInColourBlindModeShowsItsArtFromTheStart)
{
    // Set before the editor is built, and no refresh is run afterwards, so the constructor alone
    // must pick the art.
    colourBlindEnabled.store (1.0f);
    auto& ed = open (true, true);
    auto& main = ed.pluginGUI.mainPanel;
    auto& bar = ed.pluginGUI.lowerBar;
    for (auto* look : { &main.lowShelfLook, &main.highShelfLook, &main.lowBiasLook, &main.highBiasLook, &bar.lofiLook,
                        &bar.modulationLook, &bar.dlyLook })
        EXPECT_EQ (look->colourBlind, 1);
    EXPECT_EQ (bar.dlyIpsLook.colourBlind, 1);
}

//==============================================================================
TEST_F (EditorWithPanels, VuThemeItemsAndAClickOnAMeterAgreeWithEachOther)
{
    auto& ed = open();
    auto& main = ed.pluginGUI.mainPanel;
    putOnScreen();

    // Opens the menu so that it is filled from the current state, closes it at once and then reads
    // the items left in optionsMenu. The iterator's second argument makes it search submenus too.
    // A missing item is reported as a failure, because the returned false would otherwise pass for
    // the modern theme.
    const auto menuTicksClassic = [&] {
        ed.showOptionsMenu();
        juce::PopupMenu::dismissAllActiveMenus();
        guitest::pump();
        for (juce::PopupMenu::MenuItemIterator it (ed.optionsMenu, true); it.next();)
            if (it.getItem().itemID == optionsmenu::classicTheme)
                return it.getItem().isTicked;
        ADD_FAILURE() << "no Classic item";
        return false;
    };
    const auto expectTheme = [&] (bool classic) {
        EXPECT_EQ (main.meterThemeButton.getToggleState(), classic);
        EXPECT_EQ (main.leftMeter.vuTheme, classic ? 1 : 0);
        EXPECT_EQ (main.rightMeter.vuTheme, classic ? 1 : 0);
        EXPECT_EQ (main.vuClassicImage.isValid(), classic);
        EXPECT_EQ (menuTicksClassic(), classic);
    };

    ed.handleMenuResult (optionsmenu::classicTheme);
    expectTheme (true);
    ed.handleMenuResult (optionsmenu::modernTheme);
    expectTheme (false);

    // A click on a meter body flips the theme; the menu shows what the click chose.
    window->click (main.leftMeter, { 10.0f, 10.0f });
    // The theme was modern before the click, so the flip must end at classic.
    expectTheme (true);
    ed.handleMenuResult (optionsmenu::modernTheme);
    expectTheme (false);
}

TEST_F (EditorWithPanels, SetDefaultSizeOpensTheNextInstanceAtThatWidthWithTheLastChosenLayout)
{
    auto& ed = open (true, false);
    toggleAndSettle (ed.pluginGUI.lowBarExpandToggle); // the layout goes into the Default preset
    // Keeps the proportions of the layout: both panels are open, so the height is 900 / 784 * 787,
    // cut down to 903.
    ed.setSize (900, (int) (900 / 784.0f * processor().editorHeight));
    ed.handleMenuResult (optionsmenu::setDefaultSize);
    // The next instance must not be built while jobs queued by the menu command are still running,
    // or it could read the defaults too early.
    ASSERT_TRUE (guitest::pumpUntil ([this] { return processor().getThreadPool().getNumJobs() == 0; }, 60000));

    // A second processor that gets nothing from the first one directly; width and layout can reach
    // it only through what was saved. nextEditor is declared after it and so is destroyed before
    // it.
    PluginProcessor next;
    PluginEditor nextEditor (next);
    EXPECT_EQ (nextEditor.getWidth(), 900);
    EXPECT_EQ (nextEditor.getHeight(), (int) (900 / 784.0f * 787.0f));
    EXPECT_TRUE (nextEditor.pluginGUI.lowerBar.isVisible());
    EXPECT_TRUE (nextEditor.pluginGUI.fxPanel.isVisible());
}

//==============================================================================
namespace
{
    // Starts with both panels open and on screen, and replaces the real keyboard by keys, so that
    // a test decides which modifiers the audition check sees.
    class EditorPanelsAudition : public EditorWithPanels
    {
    protected:
        void SetUp() override
        {
            EditorWithPanels::SetUp();
            open (true, true);
            putOnScreen();
            // The lambda reads keys through this at each check, so changing the member is enough.
            // The fixture outlives the editor that holds the lambda.
            editor->pluginGUI.modifierSource = [this] { return keys; };
            guitest::snapshot (*editor);
        }

        // Replaces the whole set of held keys and runs one check, so hold (0) is the release.
        // Calling it again with the same keys is how a test makes the GUI notice a new mouse
        // position.
        void hold (int flags)
        {
            keys = juce::ModifierKeys (flags);
            guitest::tick (editor->pluginGUI, PluginGUI::auditionTimer);
        }
        void pointAt (juce::Component& c) { window->mouseMove (c, c.getLocalBounds().getCentre().toFloat()); }
        // Asks the processor and not the component. The lookup goes by component name, so a knob's
        // name has to be its parameter id.
        bool enabled (const juce::Component& c) { return processor().isParameterEnabled (c.getName()); }

        juce::ModifierKeys keys;
        static constexpr int ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier;
    };
}

TEST_F (EditorPanelsAudition, EachListedKnobOfTheMainPanelAndTheLowerBarSwitchesOffAlone)
{
    auto& gui = editor->pluginGUI;
    // The list comes from the GUI itself, so a knob added to it is tested here as well.
    const auto controls = gui.auditionControls();
    for (auto* knob : controls)
    {
        SCOPED_TRACE (knob->getName().toStdString());
        ASSERT_TRUE (knob->isShowing());
        pointAt (*knob);
        hold (ctrl | alt);
        for (auto* other : controls)
        {
            // Both halves are compared for every pair: the processor's switch for the sound and
            // the component's own enabled state. Only the knob under the mouse may be off.
            EXPECT_EQ (enabled (*other), other != knob) << other->getName();
            EXPECT_EQ (other->isEnabled(), other != knob) << other->getName();
        }
        // JUCE keeps a component's alpha in eight bits, so 0.5 does not come back exactly.
        EXPECT_NEAR (knob->getAlpha(), 0.5f, 0.01f);

        hold (ctrl); // one key still down: stays off
        EXPECT_FALSE (enabled (*knob));
        hold (0);
        EXPECT_TRUE (enabled (*knob));
        EXPECT_TRUE (knob->isEnabled());
        EXPECT_FLOAT_EQ (knob->getAlpha(), 1.0f);
    }
}

TEST_F (EditorPanelsAudition, OneGestureOverKnobsOfBothPanelsRestoresAllOfThemAndAnOffKnobIgnoresDrags)
{
    auto& main = editor->pluginGUI.mainPanel;
    auto& bar = editor->pluginGUI.lowerBar;

    // The keys go down before the mouse reaches a knob. They then stay down while it crosses both
    // panels, so this is one gesture that has to remember more than one knob.
    hold (ctrl | alt);
    pointAt (main.lowShelfGainSlider);
    hold (ctrl | alt);
    pointAt (bar.dlyFbKnob);
    hold (ctrl | alt);
    pointAt (main.inputSlider); // not listed
    hold (ctrl | alt);
    EXPECT_FALSE (enabled (main.lowShelfGainSlider));
    EXPECT_FALSE (enabled (bar.dlyFbKnob));
    EXPECT_TRUE (enabled (main.inputSlider));

    // A knob switched off takes no drags while it is off.
    const double before = bar.dlyFbKnob.getValue();
    const auto centre = bar.dlyFbKnob.getLocalBounds().getCentre().toFloat();
    window->drag (bar.dlyFbKnob, centre, centre.translated (0.0f, -60.0f));
    guitest::pump();
    // Compared exactly: a drag of 60 pixels must not move the value at all.
    EXPECT_EQ (bar.dlyFbKnob.getValue(), before);

    // Letting go of ctrl alone does not end the gesture; the knobs come back when both keys are
    // up.
    hold (alt);
    EXPECT_FALSE (enabled (bar.dlyFbKnob));
    hold (0);
    EXPECT_TRUE (enabled (main.lowShelfGainSlider));
    EXPECT_TRUE (enabled (bar.dlyFbKnob));
    EXPECT_TRUE (bar.dlyFbKnob.isEnabled());
}

TEST_F (EditorPanelsAudition, HidingTheEditorStopsTheKeyCheckAndSwitchesTheKnobsOnAgain)
{
    auto& gui = editor->pluginGUI;
    pointAt (gui.mainPanel.highBiasSlider);
    hold (ctrl | alt);
    ASSERT_FALSE (enabled (gui.mainPanel.highBiasSlider));

    // keys still reports ctrl and alt, and no check is run after this, so hiding must itself bring
    // the knob back.
    editor->setVisible (false);
    EXPECT_FALSE (gui.isTimerRunning (PluginGUI::auditionTimer));
    EXPECT_TRUE (enabled (gui.mainPanel.highBiasSlider)) << "no key release would be seen while hidden";
    EXPECT_TRUE (gui.mainPanel.highBiasSlider.isEnabled());

    editor->setVisible (true);
    EXPECT_TRUE (gui.isTimerRunning (PluginGUI::auditionTimer));
}

//==============================================================================
TEST_F (EditorWithPanels, ClosingTheWindowWithEverythingBusyLeavesNothingBehind)
{
    // Both layouts: the panels that are closed have stopped timers of their own to leave.
    for (const bool lowBarOpen : { true, false })
    {
        SCOPED_TRACE (lowBarOpen ? "lower bar open" : "lower bar closed");
        // The second pass opens a new editor on the same processor, so it also shows that the
        // first closing left the processor usable.
        auto& ed = open (true, lowBarOpen);
        putOnScreen();
        guitest::snapshot (ed);
        ed.pluginGUI.modifierSource = [] { return juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier); };

        // An audition held, a panel mid-fade, the settle timer running, a momentary button about
        // to fall back, a colour-blind reload and a preset refresh pending, a menu open (the
        // options menu, or the preset list).
        auto& hiss = ed.pluginGUI.hissSlider;
        window->mouseMove (hiss, hiss.getLocalBounds().getCentre().toFloat());
        guitest::tick (ed.pluginGUI, PluginGUI::auditionTimer);
        ASSERT_FALSE (processor().isParameterEnabled (ids::hiss));

        toggleAndSettle (ed.pluginGUI.lowBarExpandToggle);
        ASSERT_TRUE (ed.isTimerRunning (PluginEditor::settleTimer));
        ed.pluginGUI.fxExpandToggle.setToggleState (false, juce::sendNotification);
        // Four of the ten fade-in ticks, so the editor is closed with the layout change still
        // outstanding.
        guitest::tick (ed.pluginGUI.transition, TransitionComponent::fadeInTimer, 4);

        ed.stateButton.setToggleState (true, juce::sendNotification);
        // The refresh timer is not ticked after these two lines, so both requests are still
        // waiting when the editor goes.
        colourBlindEnabled.store (1.0f);
        ed.presetBar.presetLoaded = 1;
        ed.showAboutOverlay();
        if (lowBarOpen)
            ed.showOptionsMenu();
        else
            ed.presetBar.presetCombo.showPopup();
        guitest::pump();

        window.reset();
        editor.reset();
        // The processor outlives the editor. A parameter left switched off here would stay silent
        // with no window in which to release the keys.
        EXPECT_TRUE (processor().isParameterEnabled (ids::hiss));

        // Whatever was still queued finds nothing of the editor.
        juce::PopupMenu::dismissAllActiveMenus();
        // Runs messages posted before the editor was destroyed; a callback that still used it
        // would show up here.
        guitest::pump();
        colourBlindEnabled.store (0.0f);
    }
}
