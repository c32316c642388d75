// Hit rectangles of sliders and toggle buttons, tried with clicks through a real window: a
// point outside the rectangle reaches whatever lies beneath.
#include "GuiHarness.h"

#include "MSlider.h"
#include "MToggleButton.h"

namespace
{
    // Counts mouse presses. One instance listens to the control and another to its parent, which
    // shows which of the two received a click.
    struct CountingListener : juce::MouseListener
    {
        void mouseDown (const juce::MouseEvent&) override { ++downs; }
        int downs = 0;
    };

    struct HitCase
    {
        bool slider;
        int hitShape; // sliders only
        // Left, top, width and height as fractions of the control's size, not pixels.
        juce::Rectangle<float> fractions;
        // Whole pixels in the control's own coordinates, not the parent's.
        int x, y;
        bool accepted;
    };

    class ControlsHitTest : public guitest::EditorFixture
    {};
}

TEST_F (ControlsHitTest, ClicksCountOnlyInsideTheHitRectangle)
{
    // Controls are 100 x 40. Points stay a pixel or more off the rectangles' edges.
    const juce::Rectangle<float> all (0, 0, 1, 1), leftPart (0, 0, 0.35f, 1), rightPart (0.3f, 0, 0.8f, 1),
        leftThreeQuarters (0, 0, 0.75f, 1), leftSixTenths (0, 0, 0.6f, 1), lowerHalf (0, 0.5f, 1, 0.5f);
    // Fractions scale by 100 across and 40 down: leftPart ends at 35, so 33 hits and 37 misses;
    // lowerHalf starts at 20, so y = 18 misses. rightPart would run to 110 and still accepts 98. {
    // 1, 1, 1, 1 } begins at the far corner and leaves nothing to hit. For sliders only shape 1
    // applies the rectangle.
    const HitCase cases[] = {
        { true, 1, leftPart, 33, 20, true },
        { true, 1, leftPart, 37, 20, false },
        { true, 0, leftPart, 37, 20, true },
        { true, 2, leftPart, 90, 20, true },
        { true, 1, lowerHalf, 50, 10, false },
        { true, 1, lowerHalf, 50, 30, true },
        { true, 1, { 1, 1, 1, 1 }, 50, 20, false },
        { true, 0, { 1, 1, 1, 1 }, 50, 20, true },
        { false, 0, all, 2, 2, true },
        { false, 0, all, 97, 37, true },
        { false, 0, rightPart, 28, 20, false },
        { false, 0, rightPart, 32, 20, true },
        { false, 0, rightPart, 98, 20, true },
        { false, 0, leftThreeQuarters, 73, 20, true },
        { false, 0, leftThreeQuarters, 77, 20, false },
        { false, 0, leftSixTenths, 58, 20, true },
        { false, 0, leftSixTenths, 62, 20, false },
        { false, 0, lowerHalf, 50, 18, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slider ? "slider" : "button") + " shape " + juce::String (c.hitShape) + " rect "
                      + c.fractions.toString() + " at " + juce::String (c.x) + ", " + juce::String (c.y));
        juce::Component parent;
        parent.setSize (140, 80);
        CountingListener underneath;
        // The false leaves out events of child components. With true, the parent would also count
        // clicks that the control accepted.
        parent.addMouseListener (&underneath, false);

        MSlider slider ("slider");
        MToggleButton button ("button");
        // The cast gives both branches of the conditional a common type, as the two control
        // classes are unrelated to each other.
        juce::Component& control = c.slider ? static_cast<juce::Component&> (slider) : button;
        parent.addAndMakeVisible (control);
        control.setBounds (20, 20, 100, 40);
        CountingListener onControl;
        control.addMouseListener (&onControl, false);
        if (c.slider)
        {
            // A text box would be a child component taking clicks of its own inside the slider's
            // area.
            slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            // Written field by field because setHitRectangle would select shape 1, and the cases
            // need shapes 0 and 2 as well.
            slider.hitShape = c.hitShape;
            slider.hitRectX = c.fractions.getX();
            slider.hitRectY = c.fractions.getY();
            slider.hitRectW = c.fractions.getWidth();
            slider.hitRectH = c.fractions.getHeight();
        }
        else
        {
            button.setHitRectangle (c.fractions.getX(), c.fractions.getY(), c.fractions.getWidth(), c.fractions.getHeight());
        }

        EXPECT_EQ (control.hitTest (c.x, c.y), c.accepted);
        {
            guitest::DesktopWindow window (parent);
            // The quarter pixel keeps the click inside the pixel that hitTest was asked about.
            window.click (control, { (float) c.x + 0.25f, (float) c.y + 0.25f });
        }
        EXPECT_EQ (onControl.downs, c.accepted ? 1 : 0);
        EXPECT_EQ (underneath.downs, c.accepted ? 0 : 1) << "the parent gets what the control refuses";
        if (! c.slider)
        {
            // The button starts off, so an accepted click leaves it on and a refused one leaves it
            // off.
            EXPECT_EQ (button.getToggleState(), c.accepted);
        }
        // Components do not own their listeners, and these two are destroyed before the components
        // they were added to, so they are taken off first.
        control.removeMouseListener (&onControl);
        parent.removeMouseListener (&underneath);
    }

    // The setter of a slider selects the rectangle.
    MSlider slider;
    slider.setSize (100, 40);
    // The right edge falls at 0.35 * 100 = 35, so x = 37 is refused without hitShape being set by
    // hand.
    slider.setHitRectangle (0, 0, 0.35f, 1);
    EXPECT_EQ (slider.hitShape, 1);
    EXPECT_FALSE (slider.hitTest (37, 20));
}
