// Film-strip knobs, stepped selectors and lamp groups: which frame or lamp a value shows, where
// it is drawn, what clicks do (through a real peer), the value label's layout and fades, and
// controls whose look or label goes away.
#include "GuiHarness.h"

#include "EmbeddedResources.h"
#include "ImageService.h"
#include "MSlider.h"
#include "ParameterIds.h"
#include "SliderLAF.h"

#include <cmath>

using LAFs::SliderLAF;

namespace
{
    constexpr int panelWidth = 784;

    /** An MSlider with its own look inside a panel-wide parent. */
    struct LookedSlider
    {
        LookedSlider (int index, int style, double min, double max, double step, int w = 91, int h = 90)
            : look (index, style),
              slider ("control")
        {
            parent.setSize (panelWidth, h + 40);
            slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            slider.setRange (min, max, step);
            parent.addAndMakeVisible (slider);
            slider.setLookAndFeel (&look);
            slider.setBounds (20, 20, w, h);
            look.setImageBounds ((float) w, (float) h, 0, 0, 0, 0);
            slider.onValueChange = [this] { ++notifications; };
        }

        ~LookedSlider() { slider.setLookAndFeel (nullptr); }

        juce::Image draw() { return guitest::snapshot (slider); }

        /** The value v, then a draw; returns the frame drawn. */
        int frameAt (double v)
        {
            slider.setValue (v, juce::dontSendNotification);
            draw();
            return look.getLastFrameDrawn();
        }

        SliderLAF look;
        juce::Component parent;
        MSlider slider;
        int notifications = 0;
    };

    /** Counts the host gestures of one parameter. */
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        explicit GestureCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~GestureCounter() override { parameter.removeListener (this); }
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

        juce::AudioProcessorParameter& parameter;
        std::atomic<int> begins { 0 }, ends { 0 };
    };

    class SliderLAFTest : public guitest::EditorFixture
    {};
}

TEST_F (SliderLAFTest, EachStripIsCutIntoItsFrames)
{
    const struct
    {
        int index;
        int frames;
        int frameWidth;
        int frameHeight;
    } strips[] = {
        { 2, 151, 160, 161 },
        { 3, 151, 160, 161 },
        { 9, 140, 34, 34 },
        { 10, 121, 93, 91 },
        { 11, 121, 92, 90 },
        { 21, 2, 29, 36 },
        { 23, 121, 91, 90 },
        { 24, 121, 90, 90 },
        { 25, 121, 89, 90 },
        { 26, 121, 91, 90 },
        { 27, 2, 28, 36 },
        { 28, 3, 58, 38 },
        { 29, 81, 30, 30 },
    };
    for (const auto& s : strips)
    {
        SCOPED_TRACE ("strip " + std::to_string (s.index));
        SliderLAF look (s.index, 0);
        ASSERT_EQ (look.getFrameCount(), s.frames);
        for (int i : { 0, s.frames / 2, s.frames - 1 })
        {
            const auto frame = look.getFrame (i);
            ASSERT_TRUE (frame.isValid());
            EXPECT_EQ (frame.getBounds(), juce::Rectangle<int> (s.frameWidth, s.frameHeight));
        }
        EXPECT_FALSE (look.getFrame (s.frames).isValid());
        EXPECT_EQ (look.getOverlayImage().isValid(), s.index == 9);
        ImageService::shared().releaseUnused();
    }

    // Lamp groups: each lamp image in an unlit top half and a lit bottom half.
    const struct
    {
        int index;
        int lamps;
        int frames;
        juce::Rectangle<int> half;
    } groups[] = {
        { 14, 3, 3, { 200, 35 } }, { 18, 2, 2, { 118, 93 } }, { 19, 2, 2, { 101, 101 } }, { 20, 2, 2, { 101, 101 } }
    };
    for (const auto& g : groups)
    {
        SCOPED_TRACE ("group " + std::to_string (g.index));
        SliderLAF look (g.index, 1);
        EXPECT_EQ (look.getFrameCount(), g.frames);
        EXPECT_FALSE (look.getFrame (0).isValid()) << "a group has no frames to draw";
        EXPECT_EQ (look.getLampImage (0, 0).getBounds(), g.half);
        EXPECT_EQ (look.getLampImage (0, 1).getBounds(), g.half);
        EXPECT_EQ (look.getLampImage (2, 0).isValid(), g.lamps == 3);
        EXPECT_EQ (look.getSwitchedOffImage().isValid(), g.index == 14);
    }
    // The three-lamp group switches to its colour-blind lamps on a reload.
    const auto normal = K507_IMAGE (K507_LED_L_BTN_png), variant = K507_IMAGE (K507_LED_L_CB_BTN_png);
    juce::Point<int> differs { -1, -1 };
    for (int y = 35; y < 70 && differs.x < 0; ++y)
        for (int x = 0; x < 200; ++x)
            if (normal.getPixelAt (x, y) != variant.getPixelAt (x, y))
            {
                differs = { x, y };
                break;
            }
    ASSERT_GE (differs.x, 0);
    SliderLAF delaySpeed (14, 1);
    delaySpeed.colourBlind = 1;
    delaySpeed.loadFilmStrip (14);
    for (int lamp = 0; lamp < 3; ++lamp)
        EXPECT_EQ (delaySpeed.getLampImage (lamp, 1).getPixelAt (differs.x, differs.y - 35), variant.getPixelAt (differs.x, differs.y));
    EXPECT_EQ (delaySpeed.getFrameCount(), 3);

    const auto tape = K507_IMAGE (K507_BTN_TAPE_png);
    SliderLAF tapeMode (18, 1);
    EXPECT_EQ (tapeMode.getLampImage (0, 1).getPixelAt (59, 46), tape.getPixelAt (59, 93 + 46)) << "lit half is the bottom";
}

TEST_F (SliderLAFTest, ContinuousKnobsMapTheirValueOntoTheFrames)
{
    // Halves round away from zero: 150 x 0.75 = 112.5 shows frame 113, and a two-position
    // switch at its midpoint shows its second frame.
    const struct
    {
        int index;
        double min, max, value;
        int frame;
    } cases[] = {
        { 3, 0, 1, 0.0, 0 },
        { 3, 0, 1, 0.5, 75 },
        { 3, 0, 1, 1.0, 150 },
        { 3, 0, 1, 0.75, 113 },
        { 2, -18, 18, 9, 113 },
        { 10, 0, 1, 0.25, 30 },
        { 11, 0, 10, 10, 120 },
        { 9, 0, 1, 1.0, 139 },
        { 29, -1, 1, 0.0, 40 },
        { 21, 0, 1, 0.5, 1 },
        { 21, 0, 1, 0.49, 0 },
        { 27, 0, 1, 1.0, 1 },
        { 24, 0, 100, 37.5, 45 },
        { 25, 0, 100, 100, 120 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("strip " + std::to_string (c.index) + " at " + std::to_string (c.value));
        LookedSlider s (c.index, 0, c.min, c.max, 0);
        EXPECT_EQ (s.frameAt (c.value), c.frame);
    }

    // The Input knob follows the skewed proportion of its parameter, not its linear value.
    LookedSlider input (3, 0, -18, 18, 0);
    auto* parameter = processor().getParameterState().getParameter (ids::input);
    ASSERT_NE (parameter, nullptr);
    juce::SliderParameterAttachment attachment (*parameter, input.slider, nullptr);
    for (double dB : { -18.0, -6.0, 0.0, 3.5, 12.0, 18.0 })
    {
        SCOPED_TRACE (dB);
        const auto proportion = parameter->getNormalisableRange().convertTo0to1 ((float) dB);
        EXPECT_EQ (input.frameAt (dB), (int) std::lround (150.0 * proportion));
    }
    EXPECT_NE (input.frameAt (-6.0), (int) std::lround (150.0 * 12.0 / 36.0)) << "the knob is skewed";
}

TEST_F (SliderLAFTest, StrippedControlDrawsItsFrameInThePlacedRectangle)
{
    // Default placement: the control's width and the frame's aspect ratio.
    LookedSlider big (3, 0, 0, 1, 0, 80, 80);
    big.draw();
    EXPECT_EQ (big.look.getDrawnRectangle(), juce::Rectangle<float> (0, 0, 80, 80.5f));

    // A given drawn width and centre: a 34 x 34 screw drawn 20 wide centred in a 40-wide control.
    LookedSlider screw (9, 0, 0, 1, 0, 40, 40);
    screw.look.setImageBounds (40, 40, 20, 20, 0.5f, 0);
    screw.draw();
    EXPECT_EQ (screw.look.getDrawnRectangle(), juce::Rectangle<float> (10, 0, 20, 20));
    EXPECT_FLOAT_EQ (screw.look.centreYFraction, 0.5f) << "the missing centre is worked out and kept";

    // The frame is the picture: the middle of the drawn rectangle shows the frame's middle.
    LookedSlider knob (10, 0, 0, 1, 0, 93, 91);
    knob.slider.setValue (0.5, juce::dontSendNotification);
    const auto picture = knob.draw();
    const auto frame = knob.look.getFrame (60);
    EXPECT_TRUE (guitest::pixelNear (picture, 46, 45, frame.getPixelAt (46, 45), 3));
    EXPECT_TRUE (guitest::pixelNear (picture, 1, 1, frame.getPixelAt (1, 1), 3));
}

TEST_F (SliderLAFTest, ControlsWithoutAFrameToMeasureFillTheirBounds)
{
    // No strip, a lamp group, an unknown index: frame 0 has no width. Every placement gives a
    // finite rectangle (the whole control), never a division by zero.
    for (int index : { 0, 14, 18, 19, 99 })
        for (float drawWidth : { 0.0f, 30.0f })
        {
            SCOPED_TRACE ("index " + std::to_string (index) + " drawn width " + std::to_string (drawWidth));
            LookedSlider s (index, index == 0 || index == 99 ? 0 : 1, 0, 1, 1, 60, 50);
            s.look.setImageBounds (60, 50, drawWidth, drawWidth, 0, 0);
            s.draw();
            const auto r = s.look.getDrawnRectangle();
            EXPECT_EQ (r, juce::Rectangle<float> (0, 0, 60, 50));
            EXPECT_TRUE (std::isfinite (s.look.centreXFraction) && std::isfinite (s.look.centreYFraction));
        }
}

TEST_F (SliderLAFTest, IndexZeroDrawsNothingAndIgnoresClicks)
{
    LookedSlider s (0, 2, 0, 2, 1, 58, 38);
    s.slider.setValue (1, juce::dontSendNotification);
    const auto picture = s.draw();
    EXPECT_EQ (s.look.getLastFrameDrawn(), -1);
    for (auto [x, y] : { std::pair (1, 1), std::pair (29, 19), std::pair (56, 36) })
        EXPECT_TRUE (guitest::pixelNear (picture, x, y, juce::Colours::transparentBlack, 0));

    guitest::DesktopWindow window (s.parent);
    window.click (s.slider, { 29, 19 });
    window.click (s.slider, { 29, 19 }, guitest::DesktopWindow::right());
    EXPECT_EQ (s.slider.getValue(), 1.0);
}

TEST_F (SliderLAFTest, SteppedSelectorStepsAndWrapsOnClicks)
{
    const struct
    {
        double start;
        juce::ModifierKeys button;
        double expected;
    } cases[] = {
        { 2, guitest::DesktopWindow::left(), 0 },
        { 2, guitest::DesktopWindow::right(), 1 },
        { 0, guitest::DesktopWindow::right(), 2 },
        { 1, guitest::DesktopWindow::left(), 2 },
        { 0, guitest::DesktopWindow::left(), 1 },
        { 1, guitest::DesktopWindow::middle(), 1 },
    };
    LookedSlider s (28, 2, 0, 2, 1, 58, 38);
    s.draw();
    guitest::DesktopWindow window (s.parent);
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("from " + std::to_string (c.start));
        s.slider.setValue (c.start, juce::dontSendNotification);
        window.click (s.slider, { 20, 19 }, c.button);
        EXPECT_EQ (s.slider.getValue(), c.expected);
        s.draw();
        EXPECT_EQ (s.look.getLastFrameDrawn(), (int) c.expected);
    }

    // More steps than frames: the count wraps, frames beyond the strip draw nothing.
    s.look.numSteps = 5;
    s.slider.setRange (0, 4, 1);
    s.slider.setValue (2, juce::dontSendNotification);
    window.click (s.slider, { 20, 19 });
    EXPECT_EQ (s.slider.getValue(), 3.0);
    s.draw();
    EXPECT_EQ (s.look.getLastFrameDrawn(), -1);
    window.click (s.slider, { 20, 19 }, guitest::DesktopWindow::right());
    window.click (s.slider, { 20, 19 }, guitest::DesktopWindow::right());
    window.click (s.slider, { 20, 19 }, guitest::DesktopWindow::right());
    window.click (s.slider, { 20, 19 }, guitest::DesktopWindow::right());
    EXPECT_EQ (s.slider.getValue(), 4.0);

    // The listeners hear of the changes asynchronously.
    s.notifications = 0;
    window.click (s.slider, { 20, 19 });
    EXPECT_EQ (s.notifications, 0);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return s.notifications == 1; }));
}

TEST_F (SliderLAFTest, ClickedSelectorStaysUsableAndReportsEveryGesture)
{
    // Stepped and lamp-group controls are disabled while a button is down on them, so that a
    // drag cannot move them; afterwards they are enabled again: the wheel, focus, accessibility
    // and the host's gestures keep working for the next click.
    LookedSlider s (28, 2, 0, 2, 1, 58, 38);
    auto* parameter = processor().getParameterState().getParameter (ids::stageFocus);
    ASSERT_NE (parameter, nullptr);
    juce::SliderParameterAttachment attachment (*parameter, s.slider, nullptr);
    GestureCounter gestures (*parameter);
    s.slider.setValue (0);
    guitest::pump();
    s.draw();

    guitest::DesktopWindow window (s.parent);
    for (int click = 1; click <= 3; ++click)
    {
        SCOPED_TRACE ("click " + std::to_string (click));
        window.mouseMove (s.slider, { 20, 19 });
        window.mouseDown (s.slider, { 20, 19 });
        EXPECT_FALSE (s.slider.isEnabled()) << "held down";
        window.mouseUp (s.slider, { 20, 19 });
        EXPECT_TRUE (s.slider.isEnabled());
        EXPECT_EQ (gestures.begins.load(), click);
        EXPECT_EQ (gestures.ends.load(), click);
    }
    guitest::pump();
    EXPECT_EQ (s.slider.getValue(), 0.0) << "three steps of a three-position control";
    EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getValue()), 0.0f);

    // The wheel still turns it, as one more gesture.
    window.wheel (s.slider, { 20, 19 }, 0.5f);
    EXPECT_EQ (s.slider.getValue(), 1.0);
    EXPECT_TRUE (s.slider.isEnabled());
    EXPECT_EQ (gestures.begins.load(), 4);
    EXPECT_EQ (gestures.ends.load(), 4);

    // A drag moves it by its click only.
    window.drag (s.slider, { 20, 30 }, { 20, -200 });
    EXPECT_EQ (s.slider.getValue(), 2.0);
    EXPECT_TRUE (s.slider.isEnabled());

    // A control the panel disabled stays disabled.
    s.slider.setEnabled (false);
    window.click (s.slider, { 20, 19 });
    EXPECT_FALSE (s.slider.isEnabled());
}

TEST_F (SliderLAFTest, LampGroupsTakeClicksOnTheirLamps)
{
    using W = guitest::DesktopWindow;
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    const auto ctrlRight = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier);
    const auto twoButtons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
    // Controls 60 x 90 (index 18: lamps stacked) and 90 x 60 (19, 20: side by side); 90 x 105
    // for the three rows of index 14.
    const struct
    {
        int index;
        int w, h;
        double start;
        juce::Point<float> at;
        juce::ModifierKeys mods;
        double expected;
    } cases[] = {
        { 18, 60, 90, 0, { 30, 70 }, W::left(), 1 },
        { 18, 60, 90, 1, { 30, 20 }, W::left(), 0 },
        { 18, 60, 90, 1, { 30, 70 }, W::left(), 1 },
        { 18, 60, 90, 0, { 30, 20 }, W::right(), 1 },
        { 18, 60, 90, 1, { 30, 20 }, W::right(), 0 },
        { 18, 60, 90, 0, { 30, 70 }, shift, 0 },
        { 18, 60, 90, 0, { 30, 70 }, ctrlRight, 0 },
        { 18, 60, 90, 0, { 30, 70 }, W::middle(), 0 },
        { 19, 90, 60, 0, { 70, 30 }, W::left(), 1 },
        { 19, 90, 60, 1, { 20, 30 }, W::left(), 0 },
        { 20, 90, 60, 1, { 44, 30 }, W::left(), 0 },
        { 20, 90, 60, 0, { 46, 30 }, W::left(), 1 },
        { 20, 90, 60, 1, { 70, 30 }, W::right(), 0 },
        { 14, 90, 105, 0, { 45, 80 }, W::left(), 2 },
        { 14, 90, 105, 2, { 45, 50 }, W::left(), 1 },
        { 14, 90, 105, 1, { 45, 10 }, W::left(), 0 },
        { 14, 90, 105, 2, { 45, 50 }, W::right(), 0 },
        { 14, 90, 105, 0, { 45, 50 }, W::right(), 1 },
        { 14, 90, 105, 1, { 45, 10 }, shift, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("group " + std::to_string (c.index) + " from " + std::to_string (c.start) + " at "
                      + c.at.toString().toStdString());
        LookedSlider s (c.index, 1, 0, c.index == 14 ? 2 : 1, 1, c.w, c.h);
        s.slider.setValue (c.start, juce::dontSendNotification);
        s.draw();
        guitest::DesktopWindow window (s.parent);
        window.mouseMove (s.slider, c.at);
        window.mouseDown (s.slider, c.at, c.mods);
        window.mouseUp (s.slider, c.at, c.mods);
        EXPECT_EQ (s.slider.getValue(), c.expected);
        if (c.mods == W::left() && c.expected != c.start)
        {
            EXPECT_TRUE (guitest::pumpUntil ([&] { return s.notifications == 1; })) << "listeners told asynchronously";
        }
    }

    // Twice pressed at once: no lamp is chosen.
    LookedSlider s (18, 1, 0, 1, 1, 60, 90);
    s.draw();
    guitest::DesktopWindow window (s.parent);
    window.mouseMove (s.slider, { 30, 70 });
    window.mouseDown (s.slider, { 30, 70 }, W::right());
    window.mouseDown (s.slider, { 30, 70 }, twoButtons);
    window.mouseUp (s.slider, { 30, 70 });
    EXPECT_EQ (s.slider.getValue(), 1.0) << "the right press alone toggled it";
}

TEST_F (SliderLAFTest, LampGroupsLightTheLampOfTheirValueUnlessSwitchedOff)
{
    // Three rows drawn at the lamps' own size, so pixels compare exactly.
    LookedSlider rows (14, 1, 0, 2, 1, 200, 105);
    rows.slider.setValue (1, juce::dontSendNotification);
    auto picture = rows.draw();
    EXPECT_EQ (rows.look.getLastLitLamp(), 1);
    const auto unlit = rows.look.getLampImage (0, 0), lit = rows.look.getLampImage (1, 1);
    // A point on the lamp's lens (left part of the row) that differs between unlit and lit.
    juce::Point<int> lens;
    for (int x = 0; x < 70 && lens.isOrigin(); ++x)
        for (int y = 0; y < 35; ++y)
            if (std::abs ((int) unlit.getPixelAt (x, y).getGreen() - (int) lit.getPixelAt (x, y).getGreen()) > 60)
            {
                lens = { x, y };
                break;
            }
    ASSERT_FALSE (lens.isOrigin());
    EXPECT_TRUE (guitest::pixelNear (picture, lens.x, lens.y, unlit.getPixelAt (lens.x, lens.y), 3));
    EXPECT_TRUE (guitest::pixelNear (picture, lens.x, 35 + lens.y, lit.getPixelAt (lens.x, lens.y), 3));
    EXPECT_TRUE (guitest::pixelNear (picture, lens.x, 70 + lens.y, unlit.getPixelAt (lens.x, lens.y), 3));

    rows.look.setSwitchedOff (true);
    for (double v : { 0.0, 1.0, 2.0, 5.0 })
    {
        rows.slider.setValue (v, juce::dontSendNotification);
        picture = rows.draw();
        EXPECT_EQ (rows.look.getLastLitLamp(), -1);
        const auto off = rows.look.getSwitchedOffImage();
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE (guitest::pixelNear (picture, lens.x, row * 35 + lens.y, off.getPixelAt (lens.x, lens.y), 3));
    }

    // Values outside the group light nothing.
    rows.look.setSwitchedOff (false);
    rows.slider.setValue (2.0, juce::dontSendNotification);
    rows.draw();
    EXPECT_EQ (rows.look.getLastLitLamp(), 2);

    // Two-lamp groups: switched off, both lamps show unlit.
    LookedSlider pair (19, 1, 0, 1, 1, 101, 101);
    pair.slider.setValue (1, juce::dontSendNotification);
    pair.draw();
    EXPECT_EQ (pair.look.getLastLitLamp(), 1);
    pair.look.setSwitchedOff (true);
    picture = pair.draw();
    EXPECT_EQ (pair.look.getLastLitLamp(), -1);
    EXPECT_TRUE (pair.look.getLampRectangle (1) == juce::Rectangle<float> (50.5f, 0, 50.5f, 101));
}

TEST_F (SliderLAFTest, ScrewCapShowsOnlyAtZero)
{
    // The value counts rounded to four decimals.
    const struct
    {
        double value;
        bool cap;
    } cases[] = {
        { 0.0, true }, { 0.00004, true }, { -0.00004, true }, { 0.0001, false }, { -0.0001, false }, { 0.5, false }
    };
    LookedSlider screw (9, 0, -1, 1, 0, 34, 34);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        screw.slider.setValue (c.value, juce::dontSendNotification);
        screw.draw();
        EXPECT_EQ (screw.look.lastDrawIncludedOverlay(), c.cap);
    }

    // Other strips have no cap to draw at zero.
    LookedSlider knob (10, 0, 0, 1, 0);
    knob.frameAt (0.0);
    EXPECT_FALSE (knob.look.lastDrawIncludedOverlay());
}

TEST_F (SliderLAFTest, RightButtonDragMovesAKnobFinely)
{
    const auto dragBy = [] (juce::ModifierKeys mods) {
        LookedSlider s (10, 0, 0, 1, 0, 93, 91);
        s.slider.setValue (0.5, juce::dontSendNotification);
        s.draw();
        guitest::DesktopWindow window (s.parent);
        window.drag (s.slider, { 46, 45 }, { 46, -15 }, mods, 12);
        return s.slider.getValue() - 0.5;
    };
    const double coarse = dragBy (guitest::DesktopWindow::left());
    const double fine = dragBy (guitest::DesktopWindow::right());
    EXPECT_GT (coarse, 0.1);
    EXPECT_GE (fine, 0.0);
    EXPECT_LT (fine, coarse / 4) << "coarse " << coarse << ", fine " << fine;
}

TEST_F (SliderLAFTest, ValueLabelSitsCentredJustAboveTheBottomEdge)
{
    // Sized from the panel's width: in a 784-wide panel a 91 x 90 knob gets a 125 x 17 label.
    LookedSlider s (10, 0, 0, 1, 0, 91, 90);
    s.draw();
    auto* label = s.look.getValueLabel();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (-17, 73, 125, 17));
    EXPECT_NEAR (s.look.getLabelFont().getHeight(), 13.6f, 1e-4f);
    EXPECT_TRUE (label->isVisible());
    EXPECT_EQ (label->getAlpha(), 0.0f) << "hidden until the mouse comes";
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (0x99000000));

    // Before the knob has a parent (the look is often set first) there is no panel to size from.
    MSlider orphan;
    SliderLAF look (10, 0);
    orphan.setBounds (0, 0, 91, 90);
    orphan.setLookAndFeel (&look);
    EXPECT_TRUE (look.getSliderLayout (orphan).textBoxBounds.isEmpty());
    EXPECT_LE (look.getLabelFont().getHeight(), 0.1f) << "the smallest height a font takes";
    orphan.setLookAndFeel (nullptr);

    // Switches without a label, and stepped or lamp controls, show none.
    LookedSlider lever (21, 0, 0, 1, 1, 29, 36);
    lever.look.showValueLabel = false;
    lever.draw();
    EXPECT_EQ (lever.look.getValueLabel(), nullptr);
    for (auto [index, style] : { std::pair (28, 2), std::pair (18, 1) })
    {
        LookedSlider selector (index, style, 0, 1, 1, 58, 38);
        selector.draw();
        ASSERT_NE (selector.look.getValueLabel(), nullptr);
        EXPECT_FALSE (selector.look.getValueLabel()->isVisible());
    }
}

TEST_F (SliderLAFTest, ValueLabelFadesInOverTheKnobAndOutAfterItLeaves)
{
    LookedSlider s (10, 0, 0, 1, 0, 91, 90);
    s.draw();
    auto* label = s.look.getValueLabel();
    ASSERT_NE (label, nullptr);
    guitest::DesktopWindow window (s.parent);

    // In: 5 ticks of 25 ms; editable on a single click once it shows at all.
    window.mouseMove (s.slider, { 46, 45 });
    ASSERT_TRUE (s.look.isTimerRunning (SliderLAF::fadeInTimerId));
    EXPECT_EQ (s.look.getTimerInterval (SliderLAF::fadeInTimerId), 25);
    for (int tick = 1; tick <= 5; ++tick)
    {
        s.look.timerCallback (SliderLAF::fadeInTimerId);
        EXPECT_EQ (label->isEditableOnSingleClick(), tick > 1) << tick;
        EXPECT_EQ (s.look.isTimerRunning (SliderLAF::fadeInTimerId), tick < 5) << tick;
    }
    EXPECT_EQ (label->getAlpha(), 1.0f);
    EXPECT_FALSE (label->isEditableOnDoubleClick());

    // Out: a second after the mouse leaves, then steps of 0.1 every 50 ms.
    window.moveAway();
    ASSERT_TRUE (s.look.isTimerRunning (SliderLAF::exitWaitTimerId));
    EXPECT_EQ (s.look.getTimerInterval (SliderLAF::exitWaitTimerId), 1000);
    s.look.timerCallback (SliderLAF::exitWaitTimerId);
    EXPECT_FALSE (s.look.isTimerRunning (SliderLAF::exitWaitTimerId));
    ASSERT_TRUE (s.look.isTimerRunning (SliderLAF::fadeOutTimerId));
    EXPECT_EQ (s.look.getTimerInterval (SliderLAF::fadeOutTimerId), 50);
    int ticks = 0;
    while (s.look.isTimerRunning (SliderLAF::fadeOutTimerId) && ticks < 20)
    {
        s.look.timerCallback (SliderLAF::fadeOutTimerId);
        ++ticks;
    }
    EXPECT_GE (ticks, 10);
    EXPECT_LE (ticks, 11);
    EXPECT_EQ (label->getAlpha(), 0.0f);

    // The mouse coming back during a fade-out brings the label in again.
    window.mouseMove (s.slider, { 46, 45 });
    s.look.timerCallback (SliderLAF::fadeInTimerId);
    window.moveAway();
    s.look.timerCallback (SliderLAF::exitWaitTimerId);
    s.look.timerCallback (SliderLAF::fadeOutTimerId);
    window.mouseMove (s.slider, { 46, 45 });
    EXPECT_FALSE (s.look.isTimerRunning (SliderLAF::fadeOutTimerId));
    EXPECT_TRUE (s.look.isTimerRunning (SliderLAF::fadeInTimerId));
    guitest::tick (s.look, SliderLAF::fadeInTimerId, 5);
    EXPECT_EQ (label->getAlpha(), 1.0f);

    // An open editor keeps the label up, in the label's font size, until it closes.
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    guitest::snapshot (s.slider);
    EXPECT_NEAR (editor->getFont().getHeight(), s.look.getLabelFont().getHeight(), 1e-3f);
    window.moveAway();
    guitest::tick (s.look, SliderLAF::exitWaitTimerId, 3);
    EXPECT_TRUE (s.look.isTimerRunning (SliderLAF::exitWaitTimerId));
    EXPECT_FALSE (s.look.isTimerRunning (SliderLAF::fadeOutTimerId));
    label->hideEditor (false);
    s.look.timerCallback (SliderLAF::exitWaitTimerId);
    EXPECT_TRUE (s.look.isTimerRunning (SliderLAF::fadeOutTimerId));
}

TEST_F (SliderLAFTest, LabelReplacedOrSliderGoneLeavesTheLookSafe)
{
    // The framework replaces the label when the text-box style or the look changes.
    LookedSlider s (10, 0, 0, 1, 0);
    s.draw();
    ASSERT_NE (s.look.getValueLabel(), nullptr);
    s.slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    EXPECT_EQ (s.look.getValueLabel(), nullptr);
    for (int id : { 0, 1, 2 })
        s.look.timerCallback (id);

    SliderLAF other (11, 0);
    s.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 91, 0);
    ASSERT_NE (s.look.getValueLabel(), nullptr);
    s.slider.setLookAndFeel (&other);
    EXPECT_EQ (s.look.getValueLabel(), nullptr);
    s.look.timerCallback (SliderLAF::fadeInTimerId);
    s.slider.setLookAndFeel (&s.look);

    // The slider goes first.
    SliderLAF look (28, 2);
    {
        juce::Component parent;
        parent.setSize (panelWidth, 60);
        MSlider slider;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        parent.addAndMakeVisible (slider);
        slider.setBounds (0, 0, 58, 38);
        slider.setLookAndFeel (&look);
        guitest::snapshot (slider);
        ASSERT_EQ (look.getAttachedSlider(), &slider);
        guitest::DesktopWindow window (parent);
        window.mouseMove (slider, { 20, 19 });
        slider.setLookAndFeel (nullptr);
    }
    EXPECT_EQ (look.getAttachedSlider(), nullptr);
    look.setSwitchedOff (true);
    guitest::tick (look, SliderLAF::fadeInTimerId, 2);

    // The look goes first: the slider keeps no callback into it and still takes clicks.
    juce::Component parent;
    parent.setSize (panelWidth, 60);
    MSlider slider;
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRange (0, 2, 1);
    parent.addAndMakeVisible (slider);
    slider.setBounds (0, 0, 58, 38);
    {
        SliderLAF gone (28, 2);
        slider.setLookAndFeel (&gone);
        guitest::snapshot (slider);
        EXPECT_TRUE (slider.onDragStart != nullptr);
        slider.setLookAndFeel (nullptr);
    }
    EXPECT_TRUE (slider.onDragStart == nullptr);
    EXPECT_TRUE (slider.onDragEnd == nullptr);
    guitest::DesktopWindow window (parent);
    window.click (slider, { 20, 19 });
    EXPECT_TRUE (slider.isEnabled());
}
