// Panel expansion through the black veil, and the Ctrl+Alt audition of the container's knobs.
#include <gtest/gtest.h>

#include "GuiHarness.h"
#include "ParameterIds.h"
#include "PluginEditor.h"

namespace
{
    // The ids of the veil's three timers, which run one after the other: fade to black, run the
    // action, fade back. Tests tick them by hand, so no real time has to pass.
    constexpr int fadeIn = TransitionComponent::fadeInTimer;
    constexpr int actionStep = TransitionComponent::actionTimer;
    constexpr int fadeOut = TransitionComponent::fadeOutTimer;

    // Gives the transition tests an editor and a view of both places where a layout switch is
    // kept: the processor's state and the default preset.
    class EditorTransition : public guitest::EditorFixture
    {
    protected:
        std::unique_ptr<PluginEditor> open() { return std::make_unique<PluginEditor> (processor()); }

        // The value in this instance's state, where switches are held as state plus one.
        juce::var stored (const juce::String& id) { return processor().getStateValue (id, ids::extraSection); }
        // The value in the default preset, which new instances start from.
        juce::var inDefaultPreset (const juce::String& id) { return processor().getGlobalOption (id, ids::extraSection); }
    };
}

// Checks the mapping from progress to opacity on its own, without a component or timer.
TEST (TransitionVeil, AlphaFollowsProgress)
{
    struct Case
    {
        float progress;
        int alpha;
    };
    // Progress is held to 0..1, multiplied by 255 and rounded to the nearest integer: 0.1 gives
    // 25.5 and so 26, 0.99 gives 252.45 and so 252, while -0.1 and 1.1 end at 0 and 255.
    for (const auto& c : { Case { 0.0f, 0 }, Case { -0.1f, 0 }, Case { 0.1f, 26 }, Case { 0.5f, 128 },
                           Case { 0.99f, 252 }, Case { 1.0f, 255 }, Case { 1.1f, 255 } })
        EXPECT_EQ ((int) TransitionComponent::veilAlpha (c.progress), c.alpha) << c.progress;
}

// Walks one full transition tick by tick and checks at each stage which timer is running, since
// the stages hand over by stopping one timer and starting the next.
TEST (TransitionVeil, FadesInRunsItsActionOnceAtBlackAndFadesOut)
{
    TransitionComponent veil;
    // Both start as true, so a false afterwards must have come from the veil.
    bool clicks = true, childClicks = true;
    veil.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks) << "every click goes through";
    int runs = 0;
    // The check inside the action proves that it runs at full black, where a change of layout
    // can't be seen.
    veil.start ([&] { ++runs; EXPECT_EQ (veil.progress, 1.0f); });

    // Nine steps of a tenth stop just short of black; the tenth step below completes the fade.
    guitest::tick (veil, fadeIn, 9);
    EXPECT_NEAR (veil.progress, 0.9f, 1e-5f);
    EXPECT_TRUE (veil.isTimerRunning (fadeIn));
    guitest::tick (veil, fadeIn);
    // An exact comparison is meant here: tenths added up in float do not land exactly on 1, so the
    // veil has to hold the end value itself.
    EXPECT_EQ (veil.progress, 1.0f);
    EXPECT_FALSE (veil.isTimerRunning (fadeIn));
    EXPECT_TRUE (veil.isTimerRunning (actionStep));
    // Reaching black does not run the action; it waits for a tick of its own timer.
    EXPECT_EQ (runs, 0);

    guitest::tick (veil, actionStep);
    EXPECT_EQ (runs, 1);
    EXPECT_FALSE (veil.isTimerRunning (actionStep));
    EXPECT_TRUE (veil.isTimerRunning (fadeOut));

    // One tick more than the ten steps from 1 to 0, so that the fade has ended and its timer has
    // stopped whatever remainder float rounding leaves.
    guitest::tick (veil, fadeOut, 11);
    EXPECT_EQ (veil.progress, 0.0f);
    EXPECT_FALSE (veil.isRunning());
    EXPECT_EQ (runs, 1);

    guitest::tick (veil, 7); // other ids do nothing
    EXPECT_EQ (veil.progress, 0.0f);
}

// A new start must take over from a running transition without a jump in brightness and without
// running the earlier action again.
TEST (TransitionVeil, ARestartContinuesFromTheCurrentLevelAndAnEmptyActionIsNeverCalled)
{
    TransitionComponent veil;
    int runs = 0;
    veil.start ([&] { ++runs; });
    guitest::tick (veil, fadeIn, 10);
    guitest::tick (veil, actionStep);
    // Three steps down from black leave the veil at 0.7, so the restart below needs three steps up
    // instead of ten.
    guitest::tick (veil, fadeOut, 3);
    ASSERT_NEAR (veil.progress, 0.7f, 1e-5f);

    veil.start ([&] { runs += 10; }); // mid fade-out
    EXPECT_FALSE (veil.isTimerRunning (fadeOut));
    EXPECT_TRUE (veil.isTimerRunning (fadeIn));
    guitest::tick (veil, fadeIn, 3);
    EXPECT_TRUE (veil.isTimerRunning (actionStep)) << "black again after three steps";
    guitest::tick (veil, actionStep);
    // The first action adds 1 and the second adds 10, so 11 means that each ran exactly once.
    EXPECT_EQ (runs, 11);

    // Calling an empty std::function throws, so the veil has to check it; the fades still run to
    // their end.
    veil.start ({});
    guitest::tick (veil, fadeIn, 10);
    guitest::tick (veil, actionStep); // must not throw
    guitest::tick (veil, fadeOut, 11);
    EXPECT_FALSE (veil.isRunning());
}

// Follows one click through its whole path: the switch is stored at once, the veil darkens, the
// action resizes the window at black, and the settle timer repaints afterwards.
TEST_F (EditorTransition, ExpandClickStoresTheLayoutFadesAndGrowsTheWindowKeepingItsWidth)
{
    // A width other than the default 784, so that a change of layout that reset the width would be
    // noticed.
    processor().setStateValue (900, ids::windowWidth, ids::extraSection);
    auto editor = open();
    guitest::DesktopWindow window (*editor);
    ASSERT_EQ (editor->getWidth(), 900);
    // This is the layout's height at width 784, not the real one: at width 900 the window is 900 /
    // 784 * 630 = 723 pixels high.
    ASSERT_EQ (processor().editorHeight, 630.0f);
    const int oldHeight = editor->getHeight();
    const auto before = guitest::snapshot (*editor);

    auto& gui = editor->pluginGUI;
    window.click (gui.lowBarExpandToggle, gui.lowBarExpandToggle.getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (gui.lowBarExpandToggle.getToggleState());
    // The switch is saved at the click, in the state and in the default preset, before the fade
    // has made any progress.
    EXPECT_EQ ((int) stored (ids::expandLowerBar), 2);
    EXPECT_EQ ((int) inDefaultPreset (ids::expandLowerBar), 2);

    auto& veil = gui.transition;
    EXPECT_EQ (veil.getParentComponent(), editor.get());
    // The veil is placed before the window grows, so it is made three times the old height: 2169
    // pixels cover the 903 that the window has afterwards.
    EXPECT_EQ (veil.getBounds(), juce::Rectangle<int> (0, 0, 900, 3 * oldHeight));
    EXPECT_EQ (editor->getIndexOfChildComponent (&veil), editor->getNumChildComponents() - 2) << "above all but the resize corner";
    EXPECT_TRUE (veil.isTimerRunning (fadeIn));
    EXPECT_EQ (editor->getHeight(), oldHeight) << "nothing changes before the veil is black";

    guitest::tick (veil, fadeIn, 5);
    const auto half = guitest::snapshot (*editor);
    const auto plain = before.getPixelAt (400, 300), veiled = half.getPixelAt (400, 300);
    // At progress 0.5 the veil's alpha is 128, so black over a colour leaves about half of it: a
    // red of 200 would become 99.6.
    EXPECT_NEAR (veiled.getRed(), plain.getRed() * (1.0f - 128 / 255.0f), 3.0f);

    guitest::tick (veil, fadeIn, 5);
    EXPECT_TRUE (guitest::pixelNear (guitest::snapshot (*editor), 400, 300, juce::Colours::black));

    // This single tick changes the layout, the size, the limits and the stored width together, all
    // behind the black veil.
    guitest::tick (veil, actionStep);
    EXPECT_EQ (processor().editorHeight, 787.0f);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), (int) (900 / 784.0f * 787.0f));
    EXPECT_TRUE (gui.lowerBar.isVisible());
    EXPECT_EQ ((int) stored (ids::windowWidth), 900);
    EXPECT_EQ ((int) inDefaultPreset (ids::windowWidth), 900);
    // The ratio and minimum height must change with the layout; with the old ones the constrainer
    // would force the window back to the old proportions when it is dragged.
    EXPECT_DOUBLE_EQ (editor->getConstrainer()->getFixedAspectRatio(), 784.0 / 787.0);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 787);
    EXPECT_TRUE (editor->isTimerRunning (PluginEditor::settleTimer));
    EXPECT_TRUE (processor().stateChanged.load());

    guitest::tick (veil, fadeOut, 11);
    EXPECT_FALSE (veil.isRunning());
    // The width, and with it the scale, is unchanged and this point lies in the tape FX panel
    // above the new bar, so it must look as it did before.
    EXPECT_TRUE (guitest::samePixel (guitest::snapshot (*editor), before, 400, 300, 8)) << "the veil is clear again";

    // The settle timer repaints 27 times at 100 .. 126 ms, then stops.
    for (int period = 100; period <= 126; ++period)
    {
        ASSERT_EQ (editor->getTimerInterval (PluginEditor::settleTimer), period);
        guitest::tick (*editor, PluginEditor::settleTimer);
    }
    EXPECT_FALSE (editor->isTimerRunning (PluginEditor::settleTimer));
}

// The action has to go by the toggle's state at black, not by the state at the click that began
// the fade.
TEST_F (EditorTransition, ASecondClickMidFadeEndsWithTheWindowMatchingTheToggle)
{
    auto editor = open();
    auto& gui = editor->pluginGUI;
    auto& veil = gui.transition;
    auto& fxTab = gui.fxExpandToggle;
    ASSERT_TRUE (fxTab.getToggleState());

    // Close, then open again while fading in: one action, the panel open.
    fxTab.setToggleState (false, juce::sendNotification);
    guitest::tick (veil, fadeIn, 5);
    // Restarts at progress 0.5, so five more ticks reach black.
    fxTab.setToggleState (true, juce::sendNotification);
    guitest::tick (veil, fadeIn, 5);
    guitest::tick (veil, actionStep);
    EXPECT_EQ (processor().editorHeight, 630.0f);
    EXPECT_EQ (editor->getHeight(), 630);

    // Close while fading out from the first change: fades back to black from where it was.
    guitest::tick (veil, fadeOut, 4);
    fxTab.setToggleState (false, juce::sendNotification);
    EXPECT_FALSE (veil.isTimerRunning (fadeOut));
    // Four steps of fade-out left the veil at 0.6, so four steps up are enough.
    guitest::tick (veil, fadeIn, 4);
    ASSERT_TRUE (veil.isTimerRunning (actionStep));
    guitest::tick (veil, actionStep);
    guitest::tick (veil, fadeOut, 11);
    EXPECT_FALSE (veil.isRunning());
    EXPECT_EQ (veil.progress, 0.0f);
    // With both panels closed the base height is 300.
    EXPECT_EQ (processor().editorHeight, 300.0f);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_FALSE (gui.fxPanel.isVisible());
    EXPECT_EQ ((int) stored (ids::expandFx), 1);
}

// The editor is destroyed at the worst moment, when the veil is black and its action is still
// waiting.
TEST_F (EditorTransition, ClosingTheEditorMidFadeStopsTheVeil)
{
    auto editor = open();
    editor->pluginGUI.fxExpandToggle.setToggleState (false, juce::sendNotification);
    guitest::tick (editor->pluginGUI.transition, fadeIn, 10);
    editor.reset();
    // Lets pending messages be delivered now that the editor is gone; one that still used it would
    // fail here.
    guitest::pump();
    // There is no value to compare: the test passes by getting this far.
    SUCCEED();
}

//==============================================================================
namespace
{
    // Keeps one editor in a window and replaces the keyboard with the keys member. A test sets the
    // pointer and the keys, then ticks the audition timer, which is when they take effect.
    class EditorAudition : public EditorTransition
    {
    protected:
        // The order matters: the base fixture first, then the editor, then the window that refers
        // to it.
        void SetUp() override
        {
            EditorTransition::SetUp();
            editor = open();
            window = std::make_unique<guitest::DesktopWindow> (*editor);
            // The lambda reads keys at each call, so hold needs no further step. It captures the
            // fixture, which outlives the editor.
            editor->pluginGUI.modifierSource = [this] { return keys; };
        }

        // Takes things down in the reverse order of SetUp. Resetting a pointer that a test has
        // already emptied does nothing.
        void TearDown() override
        {
            window.reset();
            editor.reset();
            EditorTransition::TearDown();
        }

        // Replaces the whole set of held keys, so hold (0) releases them all.
        void hold (int modifierFlags) { keys = juce::ModifierKeys (modifierFlags); }
        void tickAudition() { guitest::tick (editor->pluginGUI, PluginGUI::auditionTimer); }
        void pointAt (juce::Component& c) { window->mouseMove (c, c.getLocalBounds().getCentre().toFloat()); }
        bool enabled (const juce::String& id) { return processor().isParameterEnabled (id); }

        std::unique_ptr<PluginEditor> editor;
        std::unique_ptr<guitest::DesktopWindow> window;
        juce::ModifierKeys keys;

        static constexpr int ctrlAlt = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier;
    };
}

// The two directions differ: both keys are needed to switch a control off, but one of them is
// enough to keep it off.
TEST_F (EditorAudition, CtrlAltOverAKnobSwitchesItOffUntilBothKeysAreUp)
{
    auto& hiss = editor->pluginGUI.hissSlider;
    pointAt (hiss);

    hold (juce::ModifierKeys::ctrlModifier);
    tickAudition();
    EXPECT_TRUE (enabled (ids::hiss)) << "Ctrl alone does nothing";

    hold (ctrlAlt);
    tickAudition();
    EXPECT_FALSE (enabled (ids::hiss));
    EXPECT_NEAR (hiss.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE (hiss.isEnabled());

    // The pointer leaves the knob before Alt is released, so the audition must remember its
    // control instead of looking under the pointer again.
    pointAt (editor->optionsButton);
    hold (juce::ModifierKeys::ctrlModifier); // Alt released: still off, also off the knob
    tickAudition();
    EXPECT_FALSE (enabled (ids::hiss));

    hold (0);
    tickAudition();
    EXPECT_TRUE (enabled (ids::hiss));
    EXPECT_FLOAT_EQ (hiss.getAlpha(), 1.0f);
    EXPECT_TRUE (hiss.isEnabled());
}

TEST_F (EditorAudition, CtrlAltOverNoListedControlChangesNothing)
{
    pointAt (editor->bypassButton);
    hold (ctrlAlt);
    tickAudition();
    // A control's name is also its parameter id, which is how the loop asks the processor about
    // it.
    for (auto* control : editor->pluginGUI.auditionControls())
    {
        EXPECT_TRUE (enabled (control->getName())) << control->getName();
        EXPECT_FLOAT_EQ (control->getAlpha(), 1.0f);
    }
    // Fixes the number of listed controls, so the loop above can't pass over an empty list.
    EXPECT_EQ (editor->pluginGUI.auditionControls().size(), 13u);
}

// The switched-off parameter belongs to the processor, which lives on after the editor, so it
// would stay off if closing did not restore it.
TEST_F (EditorAudition, ClosingTheEditorWhileHeldSwitchesTheKnobOnAgain)
{
    pointAt (editor->pluginGUI.hissSlider);
    hold (ctrlAlt);
    tickAudition();
    ASSERT_FALSE (enabled (ids::hiss));

    // The window goes first because it refers to the editor.
    window.reset();
    editor.reset();
    EXPECT_TRUE (enabled (ids::hiss));
}
