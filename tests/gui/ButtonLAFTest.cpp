// Image buttons: which art each image index draws and how it is cut, the lamp overlay and image
// states, the momentary release and the blink, and buttons that outlive or share their look.
#include "GuiHarness.h"

#include "ButtonLAF.h"
#include "EmbeddedResources.h"

#include <cmath>
#include <optional>

using LAFs::ButtonLAF;

namespace
{
    /** A toggle button with its own look, in a parent that can go on the desktop. */
    struct LookedButton
    {
        // The parent is 20 larger than the button each way, which leaves a margin of 10 all round
        // once the button sits at (10, 10). Points given to the tests are relative to the button,
        // so the default size puts its middle at (30, 19).
        LookedButton (int index, int behaviour = ButtonLAF::latches, int w = 60, int h = 38)
            : look (index, behaviour)
        {
            parent.setSize (w + 20, h + 20);
            parent.addAndMakeVisible (button);
            button.setBounds (10, 10, w, h);
            button.setLookAndFeel (&look);
            // The last four zeros ask for no rectangle of their own, so the image fills the whole
            // w x h area.
            look.setImageBounds ((float) w, (float) h, 0, 0, 0, 0);
            button.onClick = [this] { ++clicks; };
        }

        // The button holds only a plain link to the look and does not own it, so the link is cut
        // here while both are still alive.
        ~LookedButton() { button.setLookAndFeel (nullptr); }

        /** Draws the button once (the look learns its button at its first draw). */
        juce::Image draw() { return guitest::snapshot (button); }

        // Declared first and so destroyed last: the button and the parent are gone before the look
        // is.
        ButtonLAF look;
        juce::Component parent;
        juce::ToggleButton button;
        // Counts calls of onClick only. A toggle state set with dontSendNotification leaves it
        // alone, so tests can prepare a state without disturbing the count.
        int clicks = 0;
    };

    // Compares identity, not content: two images match when they share one pixel buffer. Equal
    // pictures in separate buffers count as different, and two invalid images do not match,
    // although both their buffers are null.
    bool sameImage (const juce::Image& a, const juce::Image& b)
    {
        return a.isValid() && b.isValid() && a.getPixelData() == b.getPixelData();
    }

    struct ImageSetCase
    {
        int index;
        const char* data;
        int size;
        // Number of equal slices stacked from top to bottom in the art.
        int states;
    };

// BinaryData names the size of a resource after the resource itself plus "Size", so one identifier
// yields both the pointer and the byte count, and the two cannot be mismatched in a row.
#define K507_SET(index, id, states) \
    ImageSetCase { index, BinaryData::id, BinaryData::id##Size, states }
    // Index 20 is the only row with four states: two pairs of off and on, between which
    // setStateCopyVariant chooses.
    const ImageSetCase imageSets[] = {
        K507_SET (2, K507_LED_M_BTN_png, 2),
        K507_SET (3, K507_LED_L_BTN_png, 2),
        K507_SET (5, ICON_01_bypass_png, 2),
        K507_SET (6, ICON_02_phase_png, 2),
        K507_SET (19, ICON_11_state_switch_png, 2),
        K507_SET (20, ICON_12_state_copy_png, 4),
        K507_SET (21, ICON_15_menu_png, 2),
        K507_SET (25, ICON_06_save_png, 2),
        K507_SET (26, ICON_10_save_as_png, 2),
        K507_SET (27, ICON_07_arrow_LEFT_png, 2),
        K507_SET (28, ICON_09_arrow_RIGHT_png, 2),
        K507_SET (29, S_button_png, 2),
        K507_SET (33, K507_LED_BTN_lock_IO_png, 2),
        K507_SET (46, K507_XPND_REELS_png, 2),
        K507_SET (47, K507_XPND_FX_png, 2),
        K507_SET (48, K507_BTN_rawIN_png, 2),
        K507_SET (51, K507_BTN_FX_png, 2),
        K507_SET (52, ICON_04_center_png, 2),
    };
#undef K507_SET

    /** The pixel at the middle of slice i of a source cut into count states. */
    juce::Colour sourcePixel (const juce::Image& source, int count, int i)
    {
        // Integer division drops leftover rows. A source 76 high with count 2 gives h = 38, so
        // slice 1 is sampled at y = 38 + 19 = 57.
        const int h = source.getHeight() / count;
        return source.getPixelAt (source.getWidth() / 2, i * h + h / 2);
    }

    class ButtonLAFTest : public guitest::EditorFixture
    {};
}

TEST_F (ButtonLAFTest, EachIndexCutsItsArtIntoStatesOffFirst)
{
    for (const auto& set : imageSets)
    {
        SCOPED_TRACE ("index " + std::to_string (set.index));
        // Loaded separately from the look, so the slices are checked by size and pixel against the
        // uncut art.
        const auto source = EmbeddedResources::getImage (set.data, set.size);
        // No button is attached and nothing is drawn: the slices must be there as soon as the look
        // is constructed.
        ButtonLAF look (set.index, ButtonLAF::latches);

        // Stops the test on a wrong count, since the loop below would otherwise ask for slices
        // that do not exist or divide the source wrongly.
        ASSERT_EQ (look.getStateCount(), set.states);
        for (int i = 0; i < set.states; ++i)
        {
            const auto slice = look.getStateImage (i);
            ASSERT_TRUE (slice.isValid());
            EXPECT_EQ (slice.getWidth(), source.getWidth());
            EXPECT_EQ (slice.getHeight(), source.getHeight() / set.states);
            EXPECT_EQ (slice.getPixelAt (slice.getWidth() / 2, slice.getHeight() / 2), sourcePixel (source, set.states, i));
        }
        // Off is slice 0 and on is slice 1 for the four-state art too, as long as no variant has
        // been chosen.
        EXPECT_TRUE (sameImage (look.getOffImage(), look.getStateImage (0)));
        EXPECT_TRUE (sameImage (look.getOnImage(), look.getStateImage (1)));
        EXPECT_EQ (look.getOverlayImage().isValid(), set.index == 2) << "only the small lamp has an overlay";
    }
}

TEST_F (ButtonLAFTest, HotSpotsDrawNothingYetToggle)
{
    // Index 0 is an invisible switch over background art; unknown indexes behave the same.
    for (int index : { 0, 1, 4, 30, 99, -2 })
    {
        SCOPED_TRACE ("index " + std::to_string (index));
        LookedButton b (index);
        EXPECT_FALSE (b.look.getOnImage().isValid());
        EXPECT_FALSE (b.look.getOffImage().isValid());

        // Declared after b, so the window is closed before the parent it shows is destroyed.
        guitest::DesktopWindow window (b.parent);
        // The first click switches the button on and the second switches it off again, which makes
        // the two clicks counted below.
        for (bool expectOn : { true, false })
        {
            window.click (b.button, { 30, 19 });
            EXPECT_EQ (b.button.getToggleState(), expectOn);
            const auto image = b.draw();
            EXPECT_FALSE (b.look.getLastDrawnImage().isValid());
            // Samples near the top left corner, at the middle and near the bottom right corner of
            // the 60 x 38 button; a tolerance of 0 demands fully empty pixels.
            for (auto [x, y] : { std::pair (1, 1), std::pair (30, 19), std::pair (58, 36) })
                EXPECT_TRUE (guitest::pixelNear (image, x, y, juce::Colours::transparentBlack, 0));
        }
        EXPECT_EQ (b.clicks, 2);
    }
}

TEST_F (ButtonLAFTest, DrawsTheSliceOfItsToggleStateWhereItsBoundsSay)
{
    LookedButton b (5, ButtonLAF::latches, 60, 38);

    // The fourth and fifth numbers are the image's size, the last two its centre. Left is 20 - 30
    // / 2 = 5 and top is 12 - 19 / 2 = 2.5, the rectangle expected below.
    b.look.setImageBounds (60, 38, 30, 19, 20, 12);
    auto offPicture = b.draw();
    EXPECT_EQ (b.look.getDrawnRectangle(), juce::Rectangle<float> (5, 2.5f, 30, 19));
    EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (0)));

    // With zeros the rectangle becomes the full 60 x 38 at the origin, so the earlier placement
    // must not linger.
    b.look.setImageBounds (60, 38, 0, 0, 0, 0);
    b.button.setToggleState (true, juce::dontSendNotification);
    auto onPicture = b.draw();
    EXPECT_EQ (b.look.getDrawnRectangle(), juce::Rectangle<float> (0, 0, 60, 38));
    EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (1)));

    // The picture is the slice stretched over the rectangle: compare a pixel of each state.
    const auto source = K507_IMAGE (ICON_01_bypass_png);
    // Stretching blends neighbouring pixels, hence the tolerance of 24. The sample points are the
    // centres of the two drawn rectangles: (30, 19) for the full one and (20, 12) for the small
    // one.
    EXPECT_TRUE (guitest::pixelNear (onPicture, 30, 19, sourcePixel (source, 2, 1), 24));
    EXPECT_TRUE (guitest::pixelNear (offPicture, 20, 12, sourcePixel (source, 2, 0), 24));
    // The small rectangle ends at x = 35 and y = 21.5, so (50, 30) lies beyond both edges.
    EXPECT_TRUE (guitest::pixelNear (offPicture, 50, 30, juce::Colours::transparentBlack, 0)) << "outside the drawn rectangle";
}

TEST_F (ButtonLAFTest, ColourBlindLampsKeepTheirToggleState)
{
    const std::pair<int, const char*> lamps[] = { { 2, BinaryData::K507_LED_M_CB_BTN_png }, { 3, BinaryData::K507_LED_L_CB_BTN_png } };
    // Runs parallel to lamps: entry i is the byte count of the art in lamps[i], so the order of
    // both must agree.
    const int sizes[] = { BinaryData::K507_LED_M_CB_BTN_pngSize, BinaryData::K507_LED_L_CB_BTN_pngSize };

    for (int i = 0; i < 2; ++i)
    {
        LookedButton b (lamps[i].first);
        b.button.setToggleState (true, juce::dontSendNotification);
        b.draw();
        // Holding this copy keeps the old pixel buffer alive. Without it the new slice could be
        // allocated at the same address and sameImage would wrongly report a match.
        const auto before = b.look.getLastDrawnImage();

        // The flag is set before the reload, and it is loadImageSet that is expected to swap the
        // art. The index stays the same, and so must the button's toggle state.
        b.look.colourBlind = 1;
        b.look.loadImageSet (lamps[i].first);
        b.draw();

        const auto variant = EmbeddedResources::getImage (lamps[i].second, sizes[i]);
        EXPECT_TRUE (b.button.getToggleState());
        EXPECT_FALSE (sameImage (b.look.getLastDrawnImage(), before));
        const auto drawn = b.look.getLastDrawnImage();
        EXPECT_EQ (drawn.getPixelAt (drawn.getWidth() / 2, drawn.getHeight() / 2), sourcePixel (variant, 2, 1));
    }
}

TEST_F (ButtonLAFTest, OrangeDotShowsOnALitLampOnlyWhileItsKnobIsAtZero)
{
    // The knob's value counts truncated to hundredths.
    const struct
    {
        // Truncation works towards zero on both sides: 0.0099 gives 0.99 hundredths and -0.004
        // gives -0.4, both counted as 0, while 0.01 and -0.01 give 1 and -1 and hide the dot.
        double knob;
        bool on;
        bool dot;
    } cases[] = {
        { 0.0, true, true },
        { 0.0, false, false },
        { 0.004, true, true },
        { 0.0099, true, true },
        { 0.01, true, false },
        { 0.5, true, false },
        { -0.004, true, true },
        { -0.01, true, false },
        { 0.004, false, false },
        { 12.0, false, false },
    };

    LookedButton b (2, ButtonLAF::latches, 60, 35);
    juce::Slider knob;
    // The range has to contain each value of the table, because a slider clamps what lies outside.
    // No interval is given, so small values such as 0.004 are not snapped to a step.
    knob.setRange (-1.0, 20.0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("knob " + std::to_string (c.knob) + (c.on ? " on" : " off"));
        knob.setValue (c.knob, juce::dontSendNotification);
        // Handed over again after each change of value, before the draw that is to show its
        // effect.
        b.look.setOverlayLevel (knob);
        b.button.setToggleState (c.on, juce::dontSendNotification);
        b.draw();
        EXPECT_EQ (b.look.lastDrawIncludedOverlay(), c.dot);
    }

    // The dot is really painted: at the overlay's most opaque spot the lit lamp changes colour.
    knob.setValue (0.0);
    b.look.setOverlayLevel (knob);
    b.button.setToggleState (true, juce::dontSendNotification);
    const auto dotted = b.draw();
    const auto overlay = b.look.getOverlayImage();
    juce::Point<int> spot;
    // Starting below the lowest alpha means the first pixel is taken even if it is fully
    // transparent, so spot is set for any overlay that has pixels. Later pixels replace it only
    // when strictly more opaque.
    int best = -1;
    for (int y = 0; y < overlay.getHeight(); ++y)
        for (int x = 0; x < overlay.getWidth(); ++x)
            if ((int) overlay.getPixelAt (x, y).getAlpha() > best)
                best = overlay.getPixelAt (x, y).getAlpha(), spot = { x, y };
    // Converts overlay pixels to button pixels, as the art is stretched over 60 x 35. In an
    // overlay 120 wide, x = 80 lands on 80 * 60 / 120 = 40. Multiplying first keeps the integer
    // division from losing the fraction.
    const int sx = spot.x * 60 / overlay.getWidth(), sy = spot.y * 35 / overlay.getHeight();
    knob.setValue (1.0);
    b.look.setOverlayLevel (knob);
    // Same lamp, still on, but with the knob away from zero: the dot is the only thing that should
    // differ between the two pictures.
    const auto lit = b.draw();
    EXPECT_FALSE (guitest::samePixel (dotted, lit, sx, sy, 20));
    EXPECT_GT (dotted.getPixelAt (sx, sy).getRed(), 200) << "orange";
}

TEST_F (ButtonLAFTest, ImageStateShowsALampUnlitWhateverItsToggleState)
{
    LookedButton b (2);
    b.button.setToggleState (true, juce::dontSendNotification);
    b.draw();

    const struct
    {
        int state;
        // Expected slice while the toggle state stays on. State 0 follows the toggle state (slice
        // 1), a positive state such as 1 or 7 forces the unlit slice 0, and -1 keeps whatever was
        // in force before.
        int slice;
    } steps[] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { -1, 1 }, { 7, 0 }, { 0, 1 } };
    // All steps act on the same look, so their order matters: -1 gives slice 0 after state 1 but
    // slice 1 after state 0.
    for (const auto& s : steps)
    {
        SCOPED_TRACE ("state " + std::to_string (s.state));
        b.look.setImageState (s.state);
        b.draw();
        EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (s.slice)));
        EXPECT_TRUE (b.button.getToggleState());
    }
}

TEST_F (ButtonLAFTest, StateCopyVariantPicksTheArrowPair)
{
    LookedButton copy (20);
    // Moves the off and on pair from slices 0 and 1 to slices 2 and 3; passing false moves it
    // back.
    copy.look.setStateCopyVariant (true);
    EXPECT_TRUE (sameImage (copy.look.getOffImage(), copy.look.getStateImage (2)));
    EXPECT_TRUE (sameImage (copy.look.getOnImage(), copy.look.getStateImage (3)));
    copy.button.setToggleState (true, juce::dontSendNotification);
    copy.draw();
    EXPECT_TRUE (sameImage (copy.look.getLastDrawnImage(), copy.look.getStateImage (3)));

    copy.look.setStateCopyVariant (false);
    EXPECT_TRUE (sameImage (copy.look.getOffImage(), copy.look.getStateImage (0)));
    EXPECT_TRUE (sameImage (copy.look.getOnImage(), copy.look.getStateImage (1)));

    // Index 19 has only two slices, so a shift to slices 2 and 3 would leave it without art.
    ButtonLAF other (19, ButtonLAF::latches);
    const auto on = other.getOnImage();
    other.setStateCopyVariant (true);
    EXPECT_TRUE (sameImage (other.getOnImage(), on)) << "other indexes ignore it";
}

TEST_F (ButtonLAFTest, MomentaryButtonFallsBackWithoutASecondClick)
{
    for (int releaseMs : { 300, 100 })
    {
        SCOPED_TRACE ("release " + std::to_string (releaseMs));
        LookedButton b (25, ButtonLAF::releasesItself);
        // Set before the click, because the click starts the release timer with this interval.
        b.look.releaseMs = releaseMs;
        int stateChanges = 0;
        b.button.onStateChange = [&] { ++stateChanges; };
        // The draw attaches the look to the button. It has to come before the click, or the look
        // would not know which button to release.
        b.draw();

        guitest::DesktopWindow window (b.parent);
        window.click (b.button, { 30, 19 });
        ASSERT_TRUE (b.button.getToggleState());
        EXPECT_EQ (b.clicks, 1);
        ASSERT_TRUE (b.look.isTimerRunning (ButtonLAF::releaseTimerId));
        EXPECT_EQ (b.look.getTimerInterval (ButtonLAF::releaseTimerId), releaseMs);
        EXPECT_FALSE (b.look.isTimerRunning (ButtonLAF::blinkTimerId));

        // The click causes state changes of its own, so the count is taken after it and only the
        // release is measured.
        const int changesBefore = stateChanges;
        // Called directly instead of waiting for the timer, which keeps the test independent of
        // real time. One call must both switch the button off and stop the timer.
        b.look.timerCallback (ButtonLAF::releaseTimerId);
        EXPECT_FALSE (b.button.getToggleState());
        EXPECT_FALSE (b.look.isTimerRunning (ButtonLAF::releaseTimerId));
        EXPECT_EQ (b.clicks, 1) << "the release is no click";
        EXPECT_EQ (stateChanges, changesBefore) << "nor a state notification";
        b.draw();
        EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (0)));
    }
}

TEST_F (ButtonLAFTest, BlinkingButtonAlternatesItsOnImage)
{
    LookedButton b (26, ButtonLAF::blinksWhileOn);
    b.draw();
    guitest::DesktopWindow window (b.parent);
    window.click (b.button, { 30, 19 });
    ASSERT_TRUE (b.button.getToggleState());
    ASSERT_TRUE (b.look.isTimerRunning (ButtonLAF::blinkTimerId));
    EXPECT_EQ (b.look.getTimerInterval (ButtonLAF::blinkTimerId), 500);

    // The click leaves the lit slice 1 showing, so the first tick switches to slice 0 and the
    // following ones alternate. Only the picture changes; the timer goes on.
    for (int slice : { 0, 1, 0, 1 })
    {
        b.look.timerCallback (ButtonLAF::blinkTimerId);
        b.draw();
        EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (slice)));
    }
    EXPECT_TRUE (b.look.isTimerRunning (ButtonLAF::blinkTimerId)) << "keeps running";

    // A new release starts the phase again.
    window.click (b.button, { 30, 19 });
    // The first of the two clicks switches the button off and the second switches it on again, so
    // the next tick is the first of a new phase and shows slice 0.
    window.click (b.button, { 30, 19 });
    b.look.timerCallback (ButtonLAF::blinkTimerId);
    b.draw();
    EXPECT_TRUE (sameImage (b.look.getLastDrawnImage(), b.look.getStateImage (0)));
}

TEST_F (ButtonLAFTest, LookSharedByTwoHotSpotsNeitherReleasesNorBlinks)
{
    // Both behaviours are requested, yet the look must report neither after two buttons have drawn
    // with it. Declared before the buttons, it also outlives them.
    ButtonLAF shared (0, ButtonLAF::blinksWhileOn | ButtonLAF::releasesItself);
    juce::Component parent;
    parent.setSize (200, 60);
    juce::ToggleButton first, second;
    for (auto* b : { &first, &second })
    {
        parent.addAndMakeVisible (*b);
        b->setLookAndFeel (&shared);
    }
    first.setBounds (0, 0, 100, 60);
    second.setBounds (100, 0, 100, 60);
    shared.setImageBounds (100, 60, 0, 0, 0, 0);
    // Each button is drawn once so that the look meets both of them before its behaviour is
    // queried.
    guitest::snapshot (first);
    shared.setImageBounds (100, 60, 0, 0, 0, 0);
    guitest::snapshot (second);

    EXPECT_FALSE (shared.isMomentary());
    EXPECT_FALSE (shared.isBlinking());
    {
        guitest::DesktopWindow window (parent);
        window.click (first, { 50, 30 });
        window.click (second, { 50, 30 });
    }
    // Both stay on after their single click, which shows that no release was applied to either.
    EXPECT_TRUE (first.getToggleState());
    EXPECT_TRUE (second.getToggleState());
    EXPECT_FALSE (shared.isTimerRunning (ButtonLAF::releaseTimerId));
    EXPECT_FALSE (shared.isTimerRunning (ButtonLAF::blinkTimerId));

    first.setLookAndFeel (nullptr);
    second.setLookAndFeel (nullptr);
}

TEST_F (ButtonLAFTest, ButtonAndLookMayGoInEitherOrder)
{
    // The button goes first: the look's timers and destructor must not touch it.
    {
        ButtonLAF look (25, ButtonLAF::blinksWhileOn | ButtonLAF::releasesItself);
        {
            juce::Component parent;
            parent.setSize (80, 58);
            juce::ToggleButton button;
            parent.addAndMakeVisible (button);
            button.setBounds (10, 10, 60, 38);
            button.setLookAndFeel (&look);
            look.setImageBounds (60, 38, 0, 0, 0, 0);
            // Attaches the look to this button, so there is a link that must be dropped when the
            // button dies at the end of the inner block.
            guitest::snapshot (button);
            guitest::DesktopWindow window (parent);
            window.click (button, { 30, 19 });
            button.setLookAndFeel (nullptr);
        }
        // The look must have noticed the button's end by itself. The two callbacks below then run
        // with nothing attached and must simply return.
        EXPECT_EQ (look.getAttachedButton(), nullptr);
        look.timerCallback (ButtonLAF::releaseTimerId);
        look.timerCallback (ButtonLAF::blinkTimerId);
    }

    // The look goes first: the button no longer calls it on clicks.
    juce::Component parent;
    parent.setSize (80, 58);
    juce::ToggleButton button;
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 60, 38);
    {
        ButtonLAF look (25, ButtonLAF::blinksWhileOn | ButtonLAF::releasesItself);
        button.setLookAndFeel (&look);
        look.setImageBounds (60, 38, 0, 0, 0, 0);
        guitest::snapshot (button);
        // The button has been drawn, so the look is attached to it; the look is then destroyed at
        // the end of this block while the button lives on.
        button.setLookAndFeel (nullptr);
    }
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    guitest::DesktopWindow window (parent);
    // Clicks after the look is gone. A callback still registered by the look would be reached
    // here; only the button's own onClick may run, once.
    window.click (button, { 30, 19 });
    EXPECT_EQ (clicks, 1);
}
