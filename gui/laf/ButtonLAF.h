#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace LAFs
{
    /**
    The look of an image button: draws a toggle button as one of the stacked state images of an
    image set (chosen by an image index), and can make its button momentary (it switches itself
    off again after releaseMs) or blinking (while on, its image alternates every 500 ms).

    Image indexes and their art:
      0   nothing (an invisible hot spot over background art; any unknown index behaves the same)
      2   small lamp, red / green (colour-blind: magenta / cyan), orange dot overlay while its knob is at 0
      3   large lamp, red / green (colour-blind variant)
      5   bypass icon           6  polarity icon          19  A/B switch
      20  A/B copy arrows (four states, two pairs: setStateCopyVariant)
      21  options menu icon     25 save icon              26  save-as icon
      27  previous arrow        28 next arrow             29  small S button
      33  chain link            46 expand toggle, up/down 47  expand toggle, down/up
      48  RAW IN toggle         51 square panel button    52  centre rings

    Each image of height H with N states is cut into N slices of height H / N (integer division);
    slice 0 is drawn while the button is off and slice 1 while it is on.

    The object is a component only so that it can listen to its button's mouse events; it is never
    shown. It learns its button at the first draw (and again at the first draw after
    setImageBounds). One look may serve several hot spots (image index 0); a look that serves more
    than one button is never momentary or blinking, since its timers act on one button.

    Message thread only. The look must outlive its buttons' use of it (reset their look-and-feel
    before destroying it); its destructor stops its timers and leaves every button it listened to.
*/
    class ButtonLAF : public juce::Component,
                      public juce::LookAndFeel_V4,
                      public juce::MultiTimer,
                      public juce::Button::Listener
    {
    public:
        /** Timer ids of the momentary release and of the blink. */
        enum TimerIds {
            releaseTimerId = 3,
            blinkTimerId = 4
        };

        static constexpr int blinkPeriodMs = 500;

        /** What a click makes of the button, combined with |: it stays as clicked (latches), it
            switches itself off again after releaseMs (releasesItself), its image alternates every
            blinkPeriodMs while it is on (blinksWhileOn). */
        enum Behaviour {
            latches = 0,
            releasesItself = 1,
            blinksWhileOn = 2
        };

        explicit ButtonLAF (int imageIndex, int behaviour = latches);
        ~ButtonLAF() override;

        /** Loads and cuts the image set of index (colour-blind variant of 2 and 3 when colourBlind is
        set), then repaints the button. Called again after colourBlind changes; a lamp shown
        unlit by setImageState stays unlit. A new look loads its set when first drawn or asked
        for it, so a look whose panel never opens decodes nothing. */
        void loadImageSet (int index);

        /** -1 only repaints; 0 shows the set normally; any other value shows the off slice for both
        toggle states (the lamp looks unlit). */
        void setImageState (int state);

        /** Index 20 only: true shows the second pair of arrows (slices 2, 3), false the first. Does not
        repaint. */
        void setStateCopyVariant (bool second);

        /** Binds the overlay rule to a knob: the overlay (index 2) shows over the on image only while
        the knob's value truncated to hundredths is exactly 0. Repaints. */
        void setOverlayLevel (const juce::Slider& knob);

        /** The button's size w x h; the drawn image's size (drawW x drawH, or the whole button when
        drawW <= 0) and centre (cx, cy; the button's centre for values <= 0), in the button's pixels.
        The next draw registers the look with its button again. */
        void setImageBounds (float w, float h, float drawW, float drawH, float cx, float cy);

        //==============================================================================
        void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void mouseUp (const juce::MouseEvent&) override;
        void timerCallback (int timerID) override;
        void buttonClicked (juce::Button*) override {}

        //==============================================================================
        /** Chooses the colour-blind variant of indexes 2 and 3 (0 or 1); takes effect at loadImageSet. */
        int colourBlind = 0;
        /** Delay of the momentary release in ms (300; the preset bar uses 100). */
        int releaseMs = 300;

        //==============================================================================
        int getImageIndex() const noexcept { return imageIndex; }
        bool isMomentary() const noexcept { return momentary; }
        bool isBlinking() const noexcept { return blink; }
        int getStateCount() const { return loaded().stateCount; }
        /** Slice i of the loaded set (a null image when there is none). */
        juce::Image getStateImage (int i) const { return loaded().stateImages[i]; }
        juce::Image getOnImage() const { return loaded().onImage; }
        juce::Image getOffImage() const { return loaded().offImage; }
        juce::Image getOverlayImage() const { return loaded().overlayImage; }
        float getOverlayLevel() const noexcept { return overlayLevel; }
        /** Where the last draw placed the image, in the button's coordinates. */
        juce::Rectangle<float> getDrawnRectangle() const noexcept { return drawnRectangle; }
        /** The button the look draws (null before its first draw or once the button is gone). */
        juce::Button* getAttachedButton() const noexcept { return attachedButton.getComponent(); }
        /** The image the last draw put on screen (null when it drew none), and whether it drew the
        overlay over it. */
        juce::Image getLastDrawnImage() const { return lastDrawnImage; }
        bool lastDrawIncludedOverlay() const noexcept { return lastDrawnOverlay; }

    private:
        void registerWith (juce::Button&);
        void repaintAttached();

        int imageIndex;
        bool blinkPhase = true;
        bool blink;
        juce::Component::SafePointer<juce::Button> attachedButton;
        bool momentary;
        int stateCount = 2;
        /** The look with its image set loaded (the set is loaded on first need). */
        const ButtonLAF& loaded() const;
        void loadImages (int index);
        bool imagesLoaded = false;

        juce::Array<juce::Image> stateImages;
        juce::Image sourceImage;
        juce::Image onImage;
        juce::Image offImage;
        bool shownUnlit = false; // setImageState asked for the off slice in both toggle states
        juce::Rectangle<float> drawnRectangle;
        float width = 90.0f, height = 90.0f;
        float drawWidth = 0.0f, drawHeight = 0.0f;
        float centreX = 0.0f, centreY = 0.0f;
        bool needsRegistration = true;
        float overlayLevel = 0.0f;
        juce::Image overlayImage;

        // Every button this look listens to, so that the destructor can leave them all.
        juce::Array<juce::Component::SafePointer<juce::Button>> registeredButtons;
        juce::Image lastDrawnImage;
        bool lastDrawnOverlay = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonLAF)
    };
}
