// The editor window: its size from the stored width and panel layout (untrusted input included),
// its limits and aspect ratio, the art placement of the top bar, the A/B comparison, the About
// card, the stereo-only controls, the refresh after a preset load and the colour-blind reload.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "ArtBounds.h"
#include "GuiHarness.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "ProcessWideFlags.h"

namespace
{
    // Tests prepare the state with store and forget, then open an editor on it. What they check is
    // mostly read back from the processor or from the editor's public members.
    class EditorWindow : public guitest::EditorFixture
    {
    protected:
        std::unique_ptr<PluginEditor> open() { return std::make_unique<PluginEditor> (processor()); }

        // Puts the id first for readable tests; setStateValue takes the value first.
        void store (const juce::String& id, const juce::var& value)
        {
            processor().setStateValue (value, id, ids::extraSection);
        }

        /** Takes the entry out of the state tree, as in a state that never had it. */
        void forget (const juce::String& id)
        {
            // The processor's state lock is held for the whole search and removal, so the tree
            // can't change between them for code that takes the same lock.
            const juce::ScopedLock lock (processor().getStateLock());
            auto& state = processor().getParameterState().state;
            // Counting down keeps the remaining indexes valid when a child is removed. The loop
            // does not stop at the first match, so duplicates go too, and ids are compared without
            // regard to case.
            for (int i = state.getNumChildren(); --i >= 0;)
                if (state.getChild (i).hasType (ids::extraSection) && state.getChild (i)["id"].toString().equalsIgnoreCase (id))
                    state.removeChild (i, nullptr);
        }

        juce::var stored (const juce::String& id) { return processor().getStateValue (id, ids::extraSection); }

        // Sets a parameter in its own units. It does not pump messages, so a test that looks at
        // controls afterwards has to do that itself.
        void setParameter (const juce::String& id, float plain)
        {
            auto* parameter = processor().getParameterState().getParameter (id);
            // In a helper this assertion returns from the helper only; it spares the next line a
            // null pointer, and the test goes on as failed.
            ASSERT_NE (parameter, nullptr) << id;
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        // Reads the value in the parameter's own units, not in 0..1.
        float parameter (const juce::String& id)
        {
            return processor().getParameterState().getRawParameterValue (id)->load();
        }
    };

    // A pair of stored switches and the layout that the editor must make of them. The height is
    // the one at width 784.
    struct Layout
    {
        std::optional<int> fxStored, lowStored; // state + 1; none = absent
        bool fxOpen, lowOpen;
        float height;
    };

    // The heights add up: 300 with both panels closed, 330 more for the tape FX panel and 157 more
    // for the lower bar, which makes 787 with both open.
    const Layout layouts[] = {
        { 2, 2, true, true, 787.0f },
        { 2, 1, true, false, 630.0f },
        { 1, 2, false, true, 457.0f },
        { 1, 1, false, false, 300.0f },
        { {}, {}, true, false, 630.0f }, // nothing stored: tape FX panel open, lower bar closed
    };
}

// Opens a new editor for each pairing of layout and stored width, 45 in all, because a width that
// fits one layout may make another too high for the screen.
TEST_F (EditorWindow, OpensAtTheStoredWidthWithTheHeightOfItsLayoutAndUntrustedWidthsGiveANormalWindow)
{
    // The possible outcomes: the default width of 784, the stored width, or the widest window the
    // screen allows.
    enum class Expect { logical,
                        asStored,
                        widest };
    struct StoredWidth
    {
        const char* label;
        std::optional<juce::var> value;
        Expect expect;
    };
    // Values that are zero, negative, not a number or not numeric text fall back to the default
    // width, while a huge one is cut to the limit, also when it is stored as text.
    const StoredWidth widths[] = {
        { "absent", {}, Expect::logical },
        { "0", juce::var (0), Expect::logical },
        { "-5", juce::var (-5), Expect::logical },
        { "1000", juce::var (1000), Expect::asStored },
        { "1e300", juce::var (1e300), Expect::widest },
        { "1e300 as text", juce::var ("1e300"), Expect::widest },
        { "NaN", juce::var (std::numeric_limits<double>::quiet_NaN()), Expect::logical },
        { "-inf", juce::var (-std::numeric_limits<double>::infinity()), Expect::logical },
        { "text", juce::var ("wide"), Expect::logical },
    };

    for (const auto& layout : layouts)
    {
        for (const auto& width : widths)
        {
            SCOPED_TRACE (juce::String ("width ") + width.label + ", layout " + juce::String (layout.height));
            // An empty optional removes the entry instead of storing something, so a value left
            // from the previous round can't stand in for a missing one.
            for (const auto& [id, value] : { std::pair { ids::expandFx, layout.fxStored }, std::pair { ids::expandLowerBar, layout.lowStored } })
                value ? store (id, *value) : forget (id);
            width.value ? store (ids::windowWidth, *width.value) : forget (ids::windowWidth);

            auto editor = open();
            EXPECT_EQ (processor().editorHeight, layout.height);
            EXPECT_EQ (editor->pluginGUI.fxExpandToggle.getToggleState(), layout.fxOpen);
            EXPECT_EQ (editor->pluginGUI.lowBarExpandToggle.getToggleState(), layout.lowOpen);

            // The limits depend on the displays of the machine that runs the test, so the expected
            // sizes are taken from them instead of being written out.
            const auto limits = editor->sizeLimits();
            // Even the ordinary stored width of 1000 is capped, since a small screen may not have
            // room for it in the higher layouts.
            const int expected = width.expect == Expect::logical ? 784
                : width.expect == Expect::widest                 ? limits.widestWindow
                                                                 : juce::jmin (1000, limits.widestWindow);
            EXPECT_EQ (editor->getWidth(), expected);
            // The height follows from the width and is truncated: 1000 / 784 * 787 = 1003.8 gives
            // 1003.
            EXPECT_EQ (editor->getHeight(), (int) (expected / 784.0f * layout.height));
            EXPECT_LE (editor->getHeight(), limits.maxHeight);

            auto* constrainer = editor->getConstrainer();
            ASSERT_NE (constrainer, nullptr);
            EXPECT_EQ (constrainer->getMinimumWidth(), 784);
            EXPECT_EQ (constrainer->getMinimumHeight(), (int) layout.height);
            // On a display smaller than the minimum window the maximum must still not fall below
            // the minimum, or the constrainer would hold contradictory limits.
            EXPECT_GE (constrainer->getMaximumWidth(), constrainer->getMinimumWidth());
            EXPECT_GE (constrainer->getMaximumHeight(), constrainer->getMinimumHeight());
            // The ratio uses the layout's base height, not the truncated pixel height, so rounding
            // does not creep into it.
            EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 784.0 / layout.height);
            EXPECT_TRUE (editor->isResizable());
        }
    }
}

// Plants the same odd value in four switches at once and expects a defined state from each, both
// when the editor opens and when it refreshes.
TEST_F (EditorWindow, UntrustedStoredSwitchesOpenAKnownLayoutAndTheme)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* label;
        juce::var value;
        bool missing;       // read as a missing entry: each switch takes its default
        bool open, classic; // otherwise; state - 1 of -2 and below counts as on
    };
    // Values that are not finite count as missing. Finite ones are used however large they are; a
    // strongly negative one opens the panels but does not select the classic theme. The integer 1
    // << 62 lies far outside the range of a 32-bit int.
    const Case cases[] = {
        { "NaN", nan, true, false, false },
        { "inf", inf, true, false, false },
        { "-inf", -inf, true, false, false },
        { "1e300", 1e300, false, true, true },
        { "-1e300", -1e300, false, true, false },
        { "1e300 as text", "1e300", false, true, true },
        { "-1e300 as text", "-1e300", false, true, false },
        { "huge int", (juce::int64) 1 << 62, false, true, true },
        { "2", 2, false, true, true },
        { "1", 1, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        for (const auto& id : { ids::expandFx, ids::expandLowerBar, ids::meterTheme, ids::link })
            store (id, c.value);

        auto editor = open();
        // The defaults differ between switches: without a usable entry the tape FX panel is open,
        // the lower bar closed, the theme modern and the link on.
        EXPECT_EQ (editor->pluginGUI.fxExpandToggle.getToggleState(), c.missing ? true : c.open);
        EXPECT_EQ (editor->pluginGUI.lowBarExpandToggle.getToggleState(), c.missing ? false : c.open);
        EXPECT_EQ (editor->pluginGUI.mainPanel.meterThemeButton.getToggleState(), c.classic);

        // Reads the same entries again in an open editor. The theme must come out as before, and
        // the link button is checked from here on.
        editor->refreshFromState();
        EXPECT_EQ (editor->pluginGUI.mainPanel.meterThemeButton.getToggleState(), c.classic);
        EXPECT_EQ (editor->pluginGUI.mainPanel.linkButton.getToggleState(), c.missing ? true : c.open);
    }
}

// The default preset is a second way for a bad width to get in: a new processor copies it into its
// state, and the editor reads it there.
TEST_F (EditorWindow, AWidthPlantedInTheDefaultPresetOpensANormalWindowInANewInstance)
{
    ASSERT_TRUE (processor().setDefaultPresetValue (1e300, ids::windowWidth, ids::extraSection));
    // Built after the value was planted, since it has to pick it up when it starts.
    PluginProcessor next;
    // The huge width arrives in the state unchanged, which shows that the limit is applied by the
    // editor and not on the way into the state.
    EXPECT_EQ (next.getStateValue (ids::windowWidth, ids::extraSection).toString(), juce::var (1e300).toString());

    PluginEditor editor (next);
    EXPECT_EQ (editor.getWidth(), editor.sizeLimits().widestWindow);
    EXPECT_LE (editor.getHeight(), editor.sizeLimits().maxHeight);
}

// Uses the static calculation with made-up displays, so the result does not depend on the
// machine's screen.
TEST (EditorSizeLimits, AreNinetyPercentOfTheDisplaysAndNeverBelowTheMinimum)
{
    struct Case
    {
        juce::Rectangle<int> displays;
        float base;
        int maxW, maxH, widest;
    };
    // For the first row, 90 % of 1920 x 1080 is 1728 x 972, and a height of 972 allows a width of
    // 972 * 784 / 787 = 968. In the second, 972 * 784 / 300 = 2540 exceeds 1728, so the width
    // decides. For 800 x 600, 90 % would be 720 x 540, below the minimum, which then serves as the
    // maximum too.
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, 787.0f, 1728, 972, 968 },  // the height limits the widest window
        { { 0, 0, 1920, 1080 }, 300.0f, 1728, 972, 1728 }, // the width does
        { { 0, 0, 3840, 1080 }, 630.0f, 3456, 972, 1209 }, // two displays side by side
        { { 0, 0, 800, 600 }, 787.0f, 784, 787, 784 },     // smaller than the minimum
        { {}, 787.0f, 784, 787, 784 },                     // no display at all
        { {}, 300.0f, 784, 300, 784 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.displays.toString() + " base " + juce::String (c.base));
        const auto limits = PluginEditor::sizeLimitsFor (c.displays, c.base);
        EXPECT_EQ (limits.minWidth, 784);
        EXPECT_EQ (limits.minHeight, (int) c.base);
        EXPECT_EQ (limits.maxWidth, c.maxW);
        EXPECT_EQ (limits.maxHeight, c.maxH);
        EXPECT_EQ (limits.widestWindow, c.widest);
    }
}

// Compares fixed pixel positions at two sizes, then checks at further sizes that the S button and
// the resize corner don't overlap.
TEST_F (EditorWindow, PlacesTheTopBarFromArtCoordinatesTruncatingEachValue)
{
    // With the lower bar open as well as the tape FX panel, the window has the full base height of
    // 787.
    store (ids::expandLowerBar, 2);
    auto editor = open();
    ASSERT_EQ (processor().editorHeight, 787.0f);

    struct Row
    {
        juce::Component& child;
        juce::Rectangle<int> at784, at1000;
    };
    // The second column can't be had by scaling the first: bypass starts at 2, and 2 * 1000 / 784
    // = 2.55 would give 2, not 3. Both come from art coordinates whose fraction is lost only at
    // the end.
    const Row rows[] = {
        { editor->optionsButton, { 752, 4, 31, 19 }, { 959, 5, 39, 24 } },
        { editor->bypassButton, { 2, 4, 30, 19 }, { 3, 5, 38, 24 } },
        { editor->polarityButton, { 35, 4, 29, 19 }, { 44, 5, 36, 24 } },
        { editor->stageFocusSlider, { 66, 4, 29, 19 }, { 84, 5, 36, 24 } },
        { editor->centreButton, { 97, 4, 29, 19 }, { 123, 5, 36, 24 } },
        { editor->presetBar, { 279, 4, 225, 19 }, { 356, 5, 286, 24 } },
        { editor->abSwitch, { 550, 4, 48, 19 }, { 701, 5, 61, 24 } },
        { editor->abCopyButton, { 600, 4, 32, 19 }, { 765, 5, 40, 24 } },
        // Its art place, moved left just clear of the window's resize corner.
        { editor->stateButton, { 732, 771, 32, 16 }, { 939, 982, 41, 20 } },
    };
    // 1003 is the truncated height for a width of 1000 in this layout, so both sizes have its
    // proportions.
    for (const auto& [w, h] : { std::pair { 784, 787 }, std::pair { 1000, 1003 } })
    {
        editor->setSize (w, h);
        for (const auto& row : rows)
            EXPECT_EQ (row.child.getBounds(), w == 784 ? row.at784 : row.at1000) << row.child.getName() << " at " << w;
    }

    // The S button and the resize corner both show, side by side, at every size and layout.
    juce::Component* corner = nullptr;
    // The resize corner is a child that JUCE adds itself, so it is found by its type.
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    // Not all of these sizes fit the open layout: 784 x 630 and 1700 x 650 have the proportions of
    // layouts with fewer panels open (1700 / 784 * 300 = 650). The button has to stay clear of the
    // corner there too.
    for (const auto& [w, h] : { std::pair { 784, 787 }, std::pair { 784, 630 }, std::pair { 1000, 1003 }, std::pair { 1568, 1574 },
                                std::pair { 1700, 650 } })
    {
        editor->setSize (w, h);
        SCOPED_TRACE (juce::String (w) + " x " + juce::String (h));
        EXPECT_TRUE (corner->isVisible());
        EXPECT_TRUE (editor->stateButton.isVisible());
        EXPECT_FALSE (corner->getBounds().intersects (editor->stateButton.getBounds()));
        EXPECT_TRUE (editor->getLocalBounds().contains (editor->stateButton.getBounds()));
        EXPECT_EQ (corner->getBounds().getBottomRight(), editor->getLocalBounds().getBottomRight());
    }

    // A fractional art value truncates only after scaling.
    const art::Frame frame { 1000, 1003, 787.0f };
    EXPECT_EQ (art::toPixels (frame, 67.5f, 35.0f, 67.5f, 33.0f), juce::Rectangle<int> (43, 22, 43, 21));
}

// Gives A and B different values for a parameter and for a stored switch, so that both kinds of
// state are seen to move with the selection.
TEST_F (EditorWindow, ABSwitchKeepsEachSideAndCopyOverwritesTheInactiveOne)
{
    auto editor = open();
    // Remembered before anything is changed, because B is expected to start out with these values.
    const float defaultInput = parameter (ids::input);
    const auto defaultLink = stored (ids::link);

    // A: input +3 dB, link off.
    setParameter (ids::input, 3.0f);
    store (ids::link, 1);

    editor->abSwitch.setToggleState (true, juce::sendNotification); // to B: the Default state
    EXPECT_EQ (processor().abSelection, 1);
    EXPECT_FLOAT_EQ (parameter (ids::input), defaultInput);
    EXPECT_EQ (stored (ids::link).toString(), defaultLink.toString());
    EXPECT_EQ (editor->abCopyLook.getOffImage(), editor->abCopyLook.getStateImage (2)) << "B shows the arrows towards A";

    // B now differs from both A and the default, so a mix-up of the two sides would show in the
    // values read below.
    setParameter (ids::input, -6.0f);
    store (ids::link, 2);

    editor->abSwitch.setToggleState (false, juce::sendNotification); // back to A
    EXPECT_EQ (processor().abSelection, 0);
    EXPECT_FLOAT_EQ (parameter (ids::input), 3.0f);
    EXPECT_EQ ((int) stored (ids::link), 1);
    EXPECT_EQ (editor->abCopyLook.getOffImage(), editor->abCopyLook.getStateImage (0));

    editor->abSwitch.setToggleState (true, juce::sendNotification); // B again, as it was left
    EXPECT_FLOAT_EQ (parameter (ids::input), -6.0f);
    EXPECT_EQ ((int) stored (ids::link), 2);

    // Copy while B is active: A becomes B, nothing is loaded.
    editor->abCopyButton.setToggleState (true, juce::sendNotification);
    // The copy must leave the active side as it is; its effect shows only after the switch to A,
    // which then holds -6 instead of 3.
    EXPECT_FLOAT_EQ (parameter (ids::input), -6.0f);
    editor->abSwitch.setToggleState (false, juce::sendNotification);
    EXPECT_FLOAT_EQ (parameter (ids::input), -6.0f);
    EXPECT_EQ ((int) stored (ids::link), 2);

    // Copy while A is active: B becomes A.
    setParameter (ids::input, 9.0f);
    // The button is still on from the first copy, and setting the same state again would send
    // nothing. Switching it off silently lets the next line count as a change.
    editor->abCopyButton.setToggleState (false, juce::dontSendNotification);
    editor->abCopyButton.setToggleState (true, juce::sendNotification);
    // B held -6 until the copy, so reading 9 here proves that A's value was written over it.
    editor->abSwitch.setToggleState (true, juce::sendNotification);
    EXPECT_FLOAT_EQ (parameter (ids::input), 9.0f);
}

// If the state to be loaded can't be read, the current values stay, but the selection still moves
// so that it agrees with the switch.
TEST_F (EditorWindow, ABSwitchToARefusedSnapshotKeepsTheStateButTakesTheSelection)
{
    auto editor = open();
    setParameter (ids::input, 4.5f);
    // Replaces the snapshot that the switch to B loads with the 11 characters of the text, without
    // a terminator.
    processor().stateSnapshots[0].replaceAll ("not a state", 11);
    editor->abSwitch.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (processor().abSelection, 1);
    EXPECT_FLOAT_EQ (parameter (ids::input), 4.5f);
}

// Opening and closing both go through flags that a timer tick takes up, so each step is checked
// before and after a tick.
TEST_F (EditorWindow, AboutCardShowsAtTheNextTickAndClosesOnAClickOutsideItsLink)
{
    auto editor = open();
    guitest::DesktopWindow window (*editor);
    guitest::tick (*editor, PluginEditor::aboutTimer);
    ASSERT_TRUE (editor->pluginGUI.isVisible());

    // The overlay gets its bounds within this call, while the card and the hidden controls wait
    // for the tick.
    editor->showAboutOverlay();
    EXPECT_FALSE (editor->versionWindow.isVisible()) << "not before the next tick";
    EXPECT_EQ (editor->overlayImage.getBounds(), editor->getLocalBounds());

    // The refresh timer takes up the request as well, not just the about timer that the other
    // tests tick.
    guitest::tick (*editor, PluginEditor::refreshTimer);
    EXPECT_TRUE (editor->versionWindow.isVisible());
    for (auto* c : { (juce::Component*) &editor->pluginGUI, (juce::Component*) &editor->optionsButton,
                     (juce::Component*) &editor->presetBar, (juce::Component*) &editor->abSwitch,
                     (juce::Component*) &editor->stageFocusSlider })
        EXPECT_FALSE (c->isVisible());

    // The card is centred over the main panel's area, half its width.
    const auto card = editor->versionWindow.getBounds();
    EXPECT_EQ (card.getWidth(), editor->pluginGUI.mainPanel.getWidth() / 2);
    // Halving whole pixels can lose half a pixel, so the centre may be off by one.
    EXPECT_NEAR (card.getCentreX(), editor->getWidth() / 2, 1);
    EXPECT_NEAR (card.getCentreY(), editor->getHeight() / 2, 1);

    // Text and logo: the card is dark, its text white somewhere on the right half.
    const auto image = guitest::snapshot (editor->versionWindow);
    EXPECT_LT (image.getPixelAt (5, image.getHeight() / 2).getBrightness(), 0.25f);
    EXPECT_TRUE (editor->versionWindow.aboutText().contains ("Version 1.2.4"));
    EXPECT_TRUE (editor->versionWindow.aboutText().contains (editor->versionWindow.yearText));

    // Pressing the link (and letting go elsewhere, so no browser opens) keeps the card.
    auto& link = editor->versionWindow.hyperlink;
    window.drag (link, link.getLocalBounds().getCentre().toFloat(), { -40.0f, -40.0f });
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_TRUE (editor->versionWindow.isVisible());

    // A point near the window's top left corner, outside the centred card.
    window.click (*editor, { 10.0f, 10.0f });
    EXPECT_TRUE (editor->versionWindow.isVisible()) << "closes at the next tick";
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_FALSE (editor->versionWindow.isVisible());
    EXPECT_TRUE (editor->pluginGUI.isVisible());
    // On a stereo bus these two controls return with the rest; the mono test below expects them to
    // stay hidden.
    EXPECT_TRUE (editor->stageFocusSlider.isVisible());
    EXPECT_TRUE (editor->centreButton.isVisible());
}

// __DATE__ ends in the year, so the last four characters are enough, whatever the day's padding. A
// shorter text must not cause trouble: an empty one gives an empty year.
TEST (EditorVersionText, YearIsTheLastFourCharactersOfTheBuildDate)
{
    EXPECT_EQ (VersionWindowGui::yearOf ("Mar  4 2026"), "2026");
    EXPECT_EQ (VersionWindowGui::yearOf ("2026"), "2026");
    EXPECT_EQ (VersionWindowGui::yearOf (""), "");
    // The real build date changes, so just the length is checked.
    EXPECT_EQ (VersionWindowGui::yearOf (__DATE__).length(), 4);
}

// Closing the About card shows the controls again, and that step must not bring back the two that
// make no sense on a mono bus.
TEST_F (EditorWindow, MonoBusHidesStageFocusAndCenterFromTheFirstTickAndAfterTheAboutCard)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // The bus layout is set before the editor opens, so the first tick already finds a mono
    // processor.
    ASSERT_TRUE (processor().setBusesLayout (mono));

    auto editor = open();
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_FALSE (editor->stageFocusSlider.isVisible());
    EXPECT_FALSE (editor->centreButton.isVisible());
    EXPECT_TRUE (editor->polarityButton.isVisible());

    editor->showAboutOverlay();
    guitest::tick (*editor, PluginEditor::aboutTimer);
    // Closes the card without a click; the next tick restores the controls.
    editor->versionWindow.aboutShown = 0;
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_TRUE (editor->bypassButton.isVisible());
    EXPECT_FALSE (editor->stageFocusSlider.isVisible());
    EXPECT_FALSE (editor->centreButton.isVisible());
}

// Sets up by hand what a preset load leaves behind, then checks that the refresh timer brings the
// editor in line and clears the flags.
TEST_F (EditorWindow, PresetLoadIsTakenUpByTimer8)
{
    auto editor = open();
    store (ids::link, 1);       // unlinked
    store (ids::meterTheme, 2); // classic
    store (ids::redDotState, 1);
    // This entry and the two flags below start set, so finding them cleared shows that the tick
    // did it.
    processor().presetLoading = true;
    processor().modifiedPending = true;
    // This is the mark that the refresh timer looks for; the tick resets it, so one load is taken
    // up once.
    editor->presetBar.presetLoaded = 1;

    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_EQ (editor->presetBar.presetLoaded, 1) << "only timer 8 looks";

    guitest::tick (*editor, PluginEditor::refreshTimer);
    auto& main = editor->pluginGUI.mainPanel;
    EXPECT_EQ (editor->presetBar.presetLoaded, 0);
    EXPECT_FALSE (processor().presetLoading.load());
    EXPECT_FALSE (processor().modifiedPending.load());
    EXPECT_EQ ((int) stored (ids::redDotState), 0);
    // The window keeps its size on a preset load, and its width is written back into the state.
    EXPECT_EQ ((int) stored (ids::windowWidth), editor->getWidth());
    EXPECT_FALSE (main.linkButton.getToggleState());
    EXPECT_TRUE (main.meterThemeButton.getToggleState());
    // The images follow the theme: the classic one is there after this load and is let go again
    // when the theme returns to modern below.
    EXPECT_TRUE (main.vuClassicImage.isValid());

    // Missing entries: linked, modern theme.
    forget (ids::link);
    forget (ids::meterTheme);
    // Called directly, since no preset load is marked this time.
    editor->refreshFromState();
    EXPECT_TRUE (main.linkButton.getToggleState());
    EXPECT_FALSE (main.meterThemeButton.getToggleState());
    EXPECT_FALSE (main.vuClassicImage.isValid());
    EXPECT_TRUE (main.vuOffImage.isValid());
}

// The entry and both flags are cleared first, so what is found afterwards must come from the
// click.
TEST_F (EditorWindow, StateButtonStoresTheWidthAndMarksTheStateChanged)
{
    auto editor = open();
    forget (ids::windowWidth);
    processor().stateChanged = false;
    processor().modifiedPending = false;
    editor->stateButton.setToggleState (true, juce::sendNotification);
    EXPECT_EQ ((int) stored (ids::windowWidth), editor->getWidth());
    EXPECT_TRUE (processor().stateChanged.load());
    EXPECT_TRUE (processor().modifiedPending.load());
    EXPECT_EQ (stored (ids::version).toString(), "1.2.4");
}

// Checks the pixels of the lamps as well as the flag in each look, since a changed flag alone
// would not show that the images were loaded again.
TEST_F (EditorWindow, ColourBlindArtReloadsAtTheNextTickOfTimer8)
{
    auto editor = open();
    auto& main = editor->pluginGUI.mainPanel;
    auto& bar = editor->pluginGUI.lowerBar;

    // The colour of a lamp image: the mean of its strongly coloured, opaque pixels. Lit lamps are
    // green normally and cyan for colour-blind users.
    const auto lampColour = [] (const juce::Image& image) {
        float r = 0, g = 0, b = 0;
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 200 && c.getSaturation() > 0.4f)
                {
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                    ++n;
                }
        // Without a strongly coloured pixel the result is transparent black, which passes neither
        // colour test below, so a missing image fails the test and nothing is divided by zero.
        return n == 0 ? juce::Colour() : juce::Colour ((juce::uint8) (r / n), (juce::uint8) (g / n), (juce::uint8) (b / n));
    };
    const auto litCentre = [&] (const LAFs::ButtonLAF& look) { return lampColour (look.getOnImage()); };
    // The margin of 40 keeps greys and faint tints from passing, because their channels lie close
    // together.
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40; };
    const auto isCyan = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getBlue() > c.getRed() + 40; };

    EXPECT_TRUE (isGreen (litCentre (main.lowShelfLook))) << litCentre (main.lowShelfLook).toDisplayString (true);

    // Only the flag changes here; the editor gets no message and has to notice it at a timer tick.
    colourBlindEnabled.store (1.0f);
    guitest::tick (*editor, PluginEditor::aboutTimer);
    EXPECT_EQ (main.lowShelfLook.colourBlind, 0) << "timer 0 does not reload";
    guitest::tick (*editor, PluginEditor::refreshTimer);

    for (auto* look : { &main.lowShelfLook, &main.highShelfLook, &main.lowBiasLook, &main.highBiasLook,
                        &bar.lofiLook, &bar.modulationLook, &bar.dlyLook })
    {
        EXPECT_EQ (look->colourBlind, 1);
        EXPECT_TRUE (isCyan (litCentre (*look))) << litCentre (*look).toDisplayString (true);
    }
    EXPECT_EQ (bar.dlyIpsLook.colourBlind, 1);
    // This look is not in the list above: its lamp image comes from a getter of its own.
    EXPECT_TRUE (isCyan (lampColour (bar.dlyIpsLook.getLampImage (0, 1))));

    // Going back must reload too, so the art can't be stuck in the colour-blind set.
    colourBlindEnabled.store (0.0f);
    guitest::tick (*editor, PluginEditor::refreshTimer);
    EXPECT_TRUE (isGreen (litCentre (main.lowShelfLook)));
    EXPECT_EQ (bar.dlyIpsLook.colourBlind, 0);
}

// A host asks this way which parameter lies under the mouse. The expected indexes come from the
// parameters themselves, so the test holds if their order changes; -1 stands for a control without
// a parameter.
TEST_F (EditorWindow, ControlsMapToTheirHostParameters)
{
    auto editor = open();
    auto& state = processor().getParameterState();
    EXPECT_EQ (editor->getControlParameterIndex (editor->bypassButton), state.getParameter (ids::bypass)->getParameterIndex());
    EXPECT_EQ (editor->getControlParameterIndex (editor->stageFocusSlider), state.getParameter (ids::stageFocus)->getParameterIndex());
    EXPECT_EQ (editor->getControlParameterIndex (editor->pluginGUI.hissSlider), state.getParameter (ids::hiss)->getParameterIndex());
    EXPECT_EQ (editor->getControlParameterIndex (editor->abSwitch), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->pluginGUI.mainPanel.linkButton), -1) << "a stored value, no parameter";
}

// The power switch shows the opposite of bypass: it is on while bypass is off, from the moment the
// editor opens.
TEST_F (EditorWindow, BypassDrivesTheTapeFxPanelsPowerSwitch)
{
    auto editor = open();
    auto& fx = editor->pluginGUI.fxPanel;
    EXPECT_EQ (fx.bypassButton, &editor->bypassButton);
    EXPECT_TRUE (fx.powerSwitch.getToggleState()) << "in step from the start";

    setParameter (ids::bypass, 1.0f);
    // The fixture's setParameter does not pump, so the change is delivered to the controls here.
    guitest::pump();
    EXPECT_TRUE (editor->bypassButton.getToggleState());
    EXPECT_FALSE (fx.powerSwitch.getToggleState());
    EXPECT_EQ (editor->pluginGUI.fxPanel.tapeSpeedSlider, &editor->pluginGUI.mainPanel.tapeSpeedSlider);
}
