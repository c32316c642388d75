/*
 * Draws a toggle button as one of the slices cut from an image sheet, and runs its self-release
 * and blinking on two timers. loaded() reads the sheet on first need, fills stateImages and picks
 * offImage and onImage; a draw then shows one of the two by toggle state. The first draw after
 * setImageBounds also hooks the look to the button as mouse listener, so clicks start no timer
 * before that. mouseUp starts the timers, whose callback switches the attached button off or swaps
 * onImage.
 */
#include "ButtonLAF.h"

#include "EmbeddedResources.h"

namespace LAFs
{
    namespace
    {
        struct ImageSet
        {
            juce::Image image;
            int states = 0; // 0: leaves the look's state count as it is
        };

        // Indexes 2 and 3 alone have a colour-blind sheet; an index with no case gets a null
        // image, which the draw skips.
        ImageSet imageSetOf (int index, bool colourBlind)
        {
            switch (index)
            {
                case 2: return { colourBlind ? K507_IMAGE (K507_LED_M_CB_BTN_png) : K507_IMAGE (K507_LED_M_BTN_png), 2 };
                case 3: return { colourBlind ? K507_IMAGE (K507_LED_L_CB_BTN_png) : K507_IMAGE (K507_LED_L_BTN_png), 2 };
                case 5: return { K507_IMAGE (ICON_01_bypass_png) };
                case 6: return { K507_IMAGE (ICON_02_phase_png) };
                case 19: return { K507_IMAGE (ICON_11_state_switch_png) };
                case 20: return { K507_IMAGE (ICON_12_state_copy_png), 4 };
                case 21: return { K507_IMAGE (ICON_15_menu_png) };
                case 25: return { K507_IMAGE (ICON_06_save_png) };
                case 26: return { K507_IMAGE (ICON_10_save_as_png) };
                case 27: return { K507_IMAGE (ICON_07_arrow_LEFT_png) };
                case 28: return { K507_IMAGE (ICON_09_arrow_RIGHT_png) };
                case 29: return { K507_IMAGE (S_button_png) };
                case 33: return { K507_IMAGE (K507_LED_BTN_lock_IO_png) };
                case 46: return { K507_IMAGE (K507_XPND_REELS_png) };
                case 47: return { K507_IMAGE (K507_XPND_FX_png) };
                case 48: return { K507_IMAGE (K507_BTN_rawIN_png) };
                case 51: return { K507_IMAGE (K507_BTN_FX_png) };
                case 52: return { K507_IMAGE (ICON_04_center_png) };
                default: return {};
            }
        }
    }

    ButtonLAF::ButtonLAF (int index, int behaviour)
        : imageIndex (index),
          blink ((behaviour & blinksWhileOn) != 0),
          momentary ((behaviour & releasesItself) != 0)
    {
    }

    ButtonLAF::~ButtonLAF()
    {
        stopTimer (releaseTimerId);
        stopTimer (blinkTimerId);

        // A deleted button reads as null through its SafePointer; the ones still alive must drop
        // this object, or their next event would call a dead listener.
        for (auto& button : registeredButtons)
            if (auto* b = button.getComponent())
            {
                b->removeMouseListener (this);
                b->removeListener (this);
            }
    }

    const ButtonLAF& ButtonLAF::loaded() const
    {
        if (! imagesLoaded)
            const_cast<ButtonLAF*> (this)->loadImages (imageIndex); // a cache of what the index names
        return *this;
    }

    void ButtonLAF::loadImageSet (int index)
    {
        loadImages (index);
        if (imageIndex != 0)
            repaintAttached();
    }

    void ButtonLAF::loadImages (int index)
    {
        // Set before the art is known to be valid, so a sheet that fails to load is not tried
        // again on each draw.
        imagesLoaded = true;
        const auto set = imageSetOf (index, colourBlind != 0);
        sourceImage = set.image;
        if (index == 2)
            overlayImage = K507_IMAGE (K507_LED_BTN_orange_png);
        if (set.states > 0)
            stateCount = set.states;

        // Integer division: a sheet 202 high with 4 states gives slices of 50, and the last 2 rows
        // are never shown.
        const int sliceHeight = sourceImage.isValid() ? sourceImage.getHeight() / stateCount : 0;
        for (int i = 0; i < stateCount; ++i)
        {
            const auto slice = sourceImage.isValid() ? sourceImage.getClippedImage ({ 0, i * sliceHeight, sourceImage.getWidth(), sliceHeight })
                                                     : juce::Image();
            stateImages.set (i, slice);
        }

        // A lamp its panel shows unlit stays unlit in the new art (the colour-blind reload).
        offImage = stateImages[0];
        onImage = shownUnlit ? stateImages[0] : (stateCount > 1 ? stateImages[1] : juce::Image());
    }

    void ButtonLAF::setImageState (int state)
    {
        // The slices must exist before they are assigned below; -1 changes neither image but still
        // loads and repaints.
        loaded();
        if (state == 0)
        {
            shownUnlit = false;
            offImage = stateImages[0];
            onImage = stateImages[1];
        }
        else if (state != -1)
        {
            shownUnlit = true;
            offImage = stateImages[0];
            onImage = stateImages[0];
        }
        repaintAttached();
    }

    void ButtonLAF::setStateCopyVariant (bool second)
    {
        if (imageIndex != 20)
            return;

        // Reloading resets offImage and onImage to slices 0 and 1, so the pair is chosen after it.
        // The repaint it requests is carried out later from the message loop, by when the chosen
        // pair is in place.
        loadImageSet (20);
        const int first = second ? 2 : 0;
        offImage = stateImages[first];
        onImage = stateImages[first + 1];
    }

    void ButtonLAF::setOverlayLevel (const juce::Slider& knob)
    {
        // Truncates toward zero: 0.009 gives 0 and counts as zero, 0.015 gives 0.01 and hides the
        // overlay. The knob is not kept, so this must be called again whenever its value changes.
        overlayLevel = (float) (int) (knob.getValue() * 100.0) / 100.0f;
        repaintAttached();
    }

    void ButtonLAF::setImageBounds (float w, float h, float drawW, float drawH, float cx, float cy)
    {
        width = w;
        height = h;
        centreX = cx > 0.0f ? cx : w * 0.5f;
        centreY = cy > 0.0f ? cy : h * 0.5f;
        drawWidth = drawW > 0.0f ? drawW : w;
        // drawW decides for both sizes: without a positive drawW, drawH is ignored.
        drawHeight = drawW > 0.0f ? drawH : h;
        needsRegistration = true;
    }

    void ButtonLAF::registerWith (juce::Button& button)
    {
        bool known = false;
        for (auto& b : registeredButtons)
            known = known || b.getComponent() == &button;

        if (! known)
        {
            // Deleted buttons are dropped before counting, so a button that replaces a deleted one
            // does not make the look count as shared.
            registeredButtons.removeIf ([] (auto& b) { return b.getComponent() == nullptr; });
            registeredButtons.add (&button);
            if (registeredButtons.size() > 1)
            {
                // The timers act on one button; a look shared by several hot spots keeps none.
                momentary = false;
                blink = false;
                stopTimer (releaseTimerId);
                stopTimer (blinkTimerId);
            }
        }

        attachedButton = &button;
        // JUCE ignores a listener that is already registered, so registering the same button again
        // after setImageBounds doubles nothing.
        button.addMouseListener (this, true);
        button.addListener (this);
    }

    void ButtonLAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
    {
        if (needsRegistration)
        {
            registerWith (button);
            needsRegistration = false;
        }

        drawnRectangle = { centreX - drawWidth * 0.5f, centreY - drawHeight * 0.5f, drawWidth, drawHeight };
        loaded();

        const bool on = button.getToggleState();
        lastDrawnImage = on ? onImage : offImage;
        lastDrawnOverlay = false;

        if (lastDrawnImage.isValid())
            g.drawImage (lastDrawnImage, drawnRectangle, juce::RectanglePlacement::stretchToFit);

        // Only index 2 loads an overlay. The level starts at 0, so the dot shows over the lit lamp
        // until setOverlayLevel brings another value.
        if (overlayLevel == 0.0f && on && overlayImage.isValid())
        {
            g.drawImage (overlayImage, drawnRectangle, juce::RectanglePlacement::stretchToFit);
            lastDrawnOverlay = true;
        }
    }

    void ButtonLAF::mouseUp (const juce::MouseEvent&)
    {
        if (momentary)
            startTimer (releaseTimerId, releaseMs);
        if (blink)
        {
            // Starting from true makes the first tick, 500 ms after the release, show slice 0.
            // Ticks change onImage alone, so a button that is off looks steady.
            blinkPhase = true;
            startTimer (blinkTimerId, blinkPeriodMs);
        }
    }

    void ButtonLAF::timerCallback (int timerID)
    {
        if (timerID == releaseTimerId)
        {
            // With no notification, the release does not reach the button's listeners as a second
            // click.
            if (auto* button = attachedButton.getComponent())
                button->setToggleState (false, juce::dontSendNotification);
            stopTimer (releaseTimerId);
        }
        else if (timerID == blinkTimerId)
        {
            loaded();
            onImage = blinkPhase ? stateImages[0] : stateImages[1];
            blinkPhase = ! blinkPhase;
            repaintAttached();
        }
    }

    void ButtonLAF::repaintAttached()
    {
        if (imageIndex == 0)
            return;
        if (auto* button = attachedButton.getComponent())
            button->repaint();
    }
}
