#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "SizedArt.h"

namespace LAFs
{
    /**
    The look of a knob, fader or multi-position switch (an MSlider): shows one frame of a vertical
    film strip chosen by the slider's value, and owns the slider's value label, which fades in while
    the mouse is over the control and out a second after it leaves.

    Styles:
      0 continuous: frame = round ((frames - 1) x proportion of the value); the slider's own
        dragging, right-button or Ctrl drag for fine (velocity) dragging.
      1 lamp group: two or three lamps, the one of the current value lit; a left click on a lamp
        selects its value, a right click steps to the next.
      2 stepped: frame = integer part of the value; left click +1, right click -1, wrapping over
        numSteps.

    Film-strip indexes:
      2, 3    large input / output knobs (151 frames)   9   screw head (140), overlay at value 0
      10, 11  small low / high knobs (121)              14  three-lamp group (rows; colour-blind variant)
      18      TAPE / THRU lamps (stacked)               19  15 / 30 lamps (side by side)
      20      900 / 456 lamps (side by side)            21  two-position switch (2 frames)
      23..26  small FX knobs (121)                      27  two-position FX switch (2 frames)
      28      three-position stereo selector (3)        29  tiny VU knob (81)
    Any other index has no strip and draws nothing.

    The look learns its slider at the first draw, and again at the first draw after its placement
    changes (setImageBounds or needsRegistration). A stepped or lamp-group slider is disabled while a
    mouse button is down on it, so that dragging cannot move it, and enabled again when the button
    comes up.

    The look draws through drawRotarySlider, so its slider has a rotary drag style
    (juce::Slider::RotaryHorizontalVerticalDrag); a linear slider would be drawn by the framework's
    own look, and the angle-following juce::Slider::Rotary would set a stepped or lamp control to
    the clicked angle before the click rule runs.

    Message thread only. The look must outlive its slider's use of it; its destructor stops its
    timers and leaves the slider.
*/
    class SliderLAF : public juce::Component,
                      public juce::LookAndFeel_V4,
                      public juce::MultiTimer,
                      public juce::Label::Listener,
                      public juce::KeyListener,
                      public juce::Slider::Listener
    {
    public:
        enum Style {
            continuous = 0,
            lampGroup = 1,
            stepped = 2
        };

        /** The film-strip indexes of the lamp groups (the art numbers of the table above). */
        enum LampArt {
            threeLampRows = 14,   ///< three lamps in rows, one art for all (colour-blind variant)
            tapeModeLamps = 18,   ///< TAPE / THRU, stacked
            tapeSpeedLamps = 19,  ///< 15 / 30, side by side
            tapeFormulaLamps = 20 ///< 900 / 456, side by side
        };

        /** Timer ids of the value label's fade-in, fade-out and the wait after the mouse leaves. */
        enum TimerIds {
            fadeInTimerId = 0,
            fadeOutTimerId = 1,
            exitWaitTimerId = 2
        };

        static constexpr int fadeInPeriodMs = 25;
        static constexpr int fadeOutPeriodMs = 50;
        static constexpr int exitWaitMs = 1000;

        SliderLAF (int imageIndex, int style);
        ~SliderLAF() override;

        /** Loads and cuts the strip (or lamp images) of index; the three-lamp group takes its
        colour-blind colours when colourBlind is set. */
        void loadFilmStrip (int index);

        /** A switched-off lamp group lights no lamp (index 14 shows its unlit-row image in every row).
        Repaints the slider. */
        void setSwitchedOff (bool off);

        /** The placement the art rule gives: the control's size w x h; then, each only when it is
        greater than 0, the drawn size and the image centre as fractions of the control's size.
        The next draw registers the look with its slider again. */
        void setImageBounds (float w, float h, float drawW, float drawH, float centreXFrac, float centreYFrac);

        //==============================================================================
        // Placement and settings; panels may write them directly (set needsRegistration after a change
        // of placement).
        float width = 90.0f, height = 90.0f;
        float drawWidth = 0.0f, drawHeight = 0.0f;
        float centreXFraction = 0.0f, centreYFraction = 0.0f;
        bool needsRegistration = true;
        /** The control has a value label. */
        bool showValueLabel = true;
        /** Positions of a stepped control. */
        int numSteps = 3;
        /** Colour-blind variant of index 14 (0 or 1); takes effect at loadFilmStrip. */
        int colourBlind = 0;

        //==============================================================================
        int getStyle() const noexcept { return style; }
        int getImageIndex() const noexcept { return imageIndex; }
        int getFrameCount() const noexcept { return frameCount; }
        /** Frame i of the strip as the art has it (decodes the strip; for checks of the art). */
        juce::Image getFrame (int i) const;
        /** The strip's frames at the size last drawn, or null when none are held. */
        const ImageService::Frames* getHeldFrames() const noexcept { return strip.getHeldFrames(); }
        /** Lets go of the strip's frames (its panel is hidden); the next draw makes them again. */
        void releaseArt() noexcept { strip.release(); }
        juce::Image getOverlayImage() const { return overlayImage; }
        juce::Image getSwitchedOffImage() const { return switchedOffImage; }
        /** Slice (0 unlit, 1 lit) of lamp (0 first .. 2 third). */
        juce::Image getLampImage (int lamp, int slice) const;
        bool isSwitchedOff() const noexcept { return switchedOff != 0; }
        /** Where the frame is drawn, in the slider's coordinates. */
        juce::Rectangle<float> getDrawnRectangle() const noexcept { return drawnRectangle; }
        /** Where lamp (0 .. 2) of a lamp group was drawn; these also take its clicks. */
        juce::Rectangle<float> getLampRectangle (int lamp) const;
        juce::Slider* getAttachedSlider() const noexcept { return attachedSlider.getComponent(); }
        juce::Label* getValueLabel() const noexcept { return valueLabel.getComponent(); }
        const juce::Font& getLabelFont() const noexcept { return labelFont; }

        /** What the last draw showed: the film-strip frame (-1 when it drew no frame), the lit lamp
        (-1 when none), and whether it drew the overlay. */
        int getLastFrameDrawn() const noexcept { return lastFrameDrawn; }
        int getLastLitLamp() const noexcept { return lastLitLamp; }
        bool lastDrawIncludedOverlay() const noexcept { return lastDrawnOverlay; }

        //==============================================================================
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;

        void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

        void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
        juce::Label* createSliderTextBox (juce::Slider&) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

        void timerCallback (int timerID) override;

        using juce::Component::keyPressed;
        bool keyPressed (const juce::KeyPress&, juce::Component*) override;

        void labelTextChanged (juce::Label*) override {}
        void sliderValueChanged (juce::Slider*) override {}

    private:
        void registerWith (juce::Slider&);
        void detachFromSlider();
        void updateDrawnRectangle();
        void drawImage (juce::Graphics&, const juce::Image&, juce::Rectangle<float>);
        juce::Point<int> artFrameSize() const;
        bool isActive() const noexcept;
        void repaintAttached();

        int style;
        int imageIndex;
        int switchedOff = 0;
        int frameCount = 100;
        // The film strip, made at the size it covers on screen when first drawn.
        SizedArt strip { {} };
        juce::Point<int> stripFrameSize; // of the art, from its header
        juce::Rectangle<float> drawnRectangle;
        juce::Image overlayImage;
        juce::Component::SafePointer<juce::Label> valueLabel;
        juce::Component::SafePointer<juce::Slider> attachedSlider;
        juce::Font labelFont;
        std::array<juce::Rectangle<float>, 3> lampRectangles;
        std::array<juce::Array<juce::Image>, 3> lampImages;
        juce::Image switchedOffImage;

        int lastFrameDrawn = -1;
        int lastLitLamp = -1;
        bool lastDrawnOverlay = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLAF)
    };
}
