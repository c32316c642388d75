/*
 * Draws a slider as a frame of a film strip, a stepped switch or a group of lamps, and fades its
 * value label in and out with the mouse. The constructor loads the art, but the look meets its
 * slider at the first draw after setImageBounds, where registerWith adds the listeners. Each draw
 * of a lamp group records the rectangles that mouseDown later uses to find the lamp under the
 * pointer. createSliderTextBox keeps hold of the label, and three timers work on it: one fades it
 * in, one waits after the mouse leaves, one fades it out.
 */
#include "SliderLAF.h"

#include "EmbeddedResources.h"
#include "JuceCompat.h"

#include <cmath>

namespace LAFs
{
    namespace
    {
        // Pairs each strip with its number of frames, which becomes frameCount and so sets how
        // finely a knob's travel is divided. An index with no case gives an empty resource, which
        // loadFilmStrip tells by its null data.
        ImageService::Resource stripOf (int index)
        {
            switch (index)
            {
                case 2: return K507_STRIP (K507_KNBIG_OUT_png, 151);
                case 3: return K507_STRIP (K507_KNBIG_IN_png, 151);
                case 9: return K507_STRIP (K507_KNsml_SCREW_png, 140);
                case 10: return K507_STRIP (K507_KNsml_LO_png, 121);
                case 11: return K507_STRIP (K507_KNsml_HI_png, 121);
                case 21: return K507_STRIP (K507_SWITCH_png, 2);
                case 23: return K507_STRIP (K507_KNsmlFX1_png, 121);
                case 24: return K507_STRIP (K507_KNsmlFX2_png, 121);
                case 25: return K507_STRIP (K507_KNsmlFX3_png, 121);
                case 26: return K507_STRIP (K507_KNsmlFX4_png, 121);
                case 27: return K507_STRIP (K507_SWITCH_FX_png, 2);
                case 28: return K507_STRIP (SLD_04_stereo_png, 3);
                case 29: return K507_STRIP (K507_KNsmlVU_png, 81);
                default: return {};
            }
        }

        bool isLampGroup (int index)
        {
            return index == SliderLAF::threeLampRows || index == SliderLAF::tapeModeLamps
                || index == SliderLAF::tapeSpeedLamps || index == SliderLAF::tapeFormulaLamps;
        }
    }

    SliderLAF::SliderLAF (int index, int sliderStyle)
        : style (sliderStyle),
          imageIndex (index),
          labelFont (K507_FONT (17.0f, juce::Font::plain))
    {
        loadFilmStrip (imageIndex);
    }

    SliderLAF::~SliderLAF()
    {
        for (int id : { fadeInTimerId, fadeOutTimerId, exitWaitTimerId })
            stopTimer (id);
        // The slider may outlive the look, and it can hold callbacks that capture this, so they
        // must be taken off here.
        detachFromSlider();
    }

    void SliderLAF::loadFilmStrip (int index)
    {
        if (isLampGroup (index))
        {
            frameCount = index == threeLampRows ? 3 : 2;

            juce::Image lamps[3];
            if (index == threeLampRows)
            {
                const auto lamp = colourBlind != 0 ? K507_IMAGE (K507_LED_L_CB_BTN_png) : K507_IMAGE (K507_LED_L_BTN_png);
                lamps[0] = lamps[1] = lamps[2] = lamp;
                switchedOffImage = K507_IMAGE (K507_LED_L_BTN_OFF_png);
            }
            else if (index == tapeModeLamps)
            {
                lamps[0] = K507_IMAGE (K507_BTN_TAPE_png);
                lamps[1] = K507_IMAGE (K507_BTN_THRU_png);
            }
            else if (index == tapeSpeedLamps)
            {
                lamps[0] = K507_IMAGE (K507_BTN_15_png);
                lamps[1] = K507_IMAGE (K507_BTN_30_png);
            }
            else
            {
                lamps[0] = K507_IMAGE (K507_BTN_900_png);
                lamps[1] = K507_IMAGE (K507_BTN_456_png);
            }

            // Each lamp image is cut in two: slice 0 is the unlit face, slice 1 the lit one drawn
            // over it.
            for (int i = 0; i < 3; ++i)
                lampImages[(size_t) i] = lamps[i].isValid() ? ImageService::cutStrip (lamps[i], 2) : juce::Array<juce::Image>();
            return;
        }

        if (const auto resource = stripOf (index); resource.data != nullptr)
        {
            frameCount = resource.frameCount;
            strip = SizedArt (resource);
            stripFrameSize = strip.getArtFrameSize();
        }
        if (index == 9)
            overlayImage = K507_IMAGE (K507_KNsml_SCREW_OVERLAP_png);
    }

    juce::Image SliderLAF::getFrame (int i) const
    {
        if (! juce::isPositiveAndBelow (i, frameCount))
            return {};
        const auto native = ImageService::shared().getFrames (stripOf (imageIndex));
        return native != nullptr ? native->getWholeFrame (i) : juce::Image();
    }

    juce::Image SliderLAF::getLampImage (int lamp, int slice) const
    {
        return juce::isPositiveAndBelow (lamp, 3) ? lampImages[(size_t) lamp][slice] : juce::Image();
    }

    juce::Rectangle<float> SliderLAF::getLampRectangle (int lamp) const
    {
        return juce::isPositiveAndBelow (lamp, 3) ? lampRectangles[(size_t) lamp] : juce::Rectangle<float>();
    }

    void SliderLAF::setSwitchedOff (bool off)
    {
        // Changes the drawing of lamp groups alone: strips and stepped switches ignore it, and
        // mouseDown does not test it, so clicks still change the value.
        switchedOff = off ? 1 : 0;
        repaintAttached();
    }

    void SliderLAF::setImageBounds (float w, float h, float drawW, float drawH, float centreXFrac, float centreYFrac)
    {
        width = w;
        height = h;
        // A draw size or centre of 0 or less keeps the previous value instead of clearing it. The
        // centre is a fraction of the control's width and of the drawn frame's height.
        if (drawW > 0.0f)
            drawWidth = drawW;
        if (drawH > 0.0f)
            drawHeight = drawH;
        if (centreXFrac > 0.0f)
            centreXFraction = centreXFrac;
        if (centreYFrac > 0.0f)
            centreYFraction = centreYFrac;
        needsRegistration = true;
    }

    bool SliderLAF::isActive() const noexcept
    {
        return attachedSlider != nullptr && imageIndex != 0;
    }

    void SliderLAF::repaintAttached()
    {
        if (isActive())
            attachedSlider->repaint();
    }

    //==============================================================================
    void SliderLAF::detachFromSlider()
    {
        if (auto* slider = attachedSlider.getComponent())
        {
            slider->removeMouseListener (this);
            slider->removeKeyListener (this);
            // Only these two styles had the callbacks set by registerWith; clearing them for the
            // others would remove handlers that belong to someone else.
            if (style == lampGroup || style == stepped)
            {
                slider->onDragStart = nullptr;
                slider->onDragEnd = nullptr;
            }
        }
        attachedSlider = nullptr;
    }

    void SliderLAF::registerWith (juce::Slider& slider)
    {
        // Called for its side effect: it sets labelFont's height from the parent's width, so that
        // a label made from here on has the right text size.
        getSliderLayout (slider);
        if (attachedSlider.getComponent() != &slider)
            detachFromSlider();
        attachedSlider = &slider;
        slider.addMouseListener (this, true);
        slider.addKeyListener (this);

        if (style == lampGroup || style == stepped)
        {
            // Clicks, not drags, change these controls: the slider is disabled while a button is down
            // on it (its own drag handling then does nothing) and enabled again when the button comes
            // up, so wheel, focus, accessibility and the host's gestures keep working between clicks.
            auto disabledForClick = std::make_shared<bool> (false);
            // The shared flag records that this click did the disabling, so onDragEnd does not
            // enable a slider that was already disabled for another reason.
            slider.onDragStart = [this, disabledForClick] {
                if (isActive() && attachedSlider->isEnabled())
                {
                    *disabledForClick = true;
                    attachedSlider->setEnabled (false);
                }
            };
            slider.onDragEnd = [this, disabledForClick] {
                if (*disabledForClick && attachedSlider != nullptr)
                {
                    *disabledForClick = false;
                    attachedSlider->setEnabled (true);
                }
            };

            if (auto* label = valueLabel.getComponent(); label != nullptr && showValueLabel)
                label->setVisible (false);
        }
        else
        {
            // The size given here does not place the label: getSliderLayout does that.
            slider.setTextBoxStyle (showValueLabel ? juce::Slider::TextBoxBelow : juce::Slider::NoTextBox, false,
                                    (int) width, (int) (height * 0.01f));
        }

        // Comes last because setTextBoxStyle may have replaced the label; it starts invisible and
        // the fade-in timer brings it up.
        if (auto* label = valueLabel.getComponent(); label != nullptr && showValueLabel)
            label->setAlpha (0.0f);
    }

    void SliderLAF::updateDrawnRectangle()
    {
        const float w0 = (float) stripFrameSize.x;
        const float h0 = (float) stripFrameSize.y;

        // No frame to take the aspect ratio from (no strip, a lamp group, a failed decode) or no width
        // to place it in: the frame, if any, fills the control.
        if (w0 <= 0.0f || width <= 0.0f)
        {
            drawnRectangle = { 0.0f, 0.0f, width, height };
            return;
        }

        // Nothing set: the frame spans the width and keeps its aspect, so a 100 x 120 frame in a
        // control 50 wide is drawn 50 x 60.
        if (drawWidth <= 0.0f && drawHeight <= 0.0f && centreXFraction <= 0.0f && centreYFraction <= 0.0f)
        {
            drawnRectangle = { 0.0f, 0.0f, width, width * h0 / w0 };
            return;
        }

        // The height follows from drawWidth and the aspect; beyond the test above, drawHeight
        // serves only the default centre. For a 40 x 50 frame, width 100 and drawWidth 80, dh is
        // 100. With no centre given, the x fraction becomes 0.4 and x is 40 - 40 = 0; a given 0.5
        // makes x 10.
        const float dw = drawWidth;
        const float dh = dw * h0 / w0;
        // The computed fraction is stored, so it stands for later draws until setImageBounds
        // brings a positive one.
        if (centreXFraction == 0.0f)
            centreXFraction = drawWidth * 0.5f / width;
        if (centreYFraction == 0.0f && dh > 0.0f)
            centreYFraction = drawHeight * 0.5f / dh;
        drawnRectangle = { centreXFraction * width - dw / 2.0f, centreYFraction * dh - dh / 2.0f, dw, dh };
    }

    void SliderLAF::drawImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area)
    {
        if (image.isValid())
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit);
    }

    void SliderLAF::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float, juce::Slider& slider)
    {
        if (needsRegistration)
        {
            registerWith (slider);
            needsRegistration = false;
        }

        updateDrawnRectangle();
        lastFrameDrawn = -1;
        lastLitLamp = -1;
        lastDrawnOverlay = false;

        const double value = slider.getValue();
        const int v = (int) value;

        auto drawFrame = [&] (int frame) {
            if (juce::isPositiveAndBelow (frame, strip.getFrameCount()) && stripFrameSize.x > 0)
            {
                strip.draw (g, frame, drawnRectangle);
                lastFrameDrawn = frame;
            }
        };

        if (style == stepped)
        {
            drawFrame (v);
        }
        else if (style == lampGroup
                 && (imageIndex == tapeModeLamps || imageIndex == tapeSpeedLamps || imageIndex == tapeFormulaLamps))
        {
            if (imageIndex == tapeModeLamps)
            {
                lampRectangles[0] = { 0.0f, 0.0f, width, height / 2.0f };
                lampRectangles[1] = { 0.0f, height / 2.0f, width, height / 2.0f };
            }
            else
            {
                lampRectangles[0] = { 0.0f, 0.0f, width / 2.0f, height };
                lampRectangles[1] = { width / 2.0f, 0.0f, width / 2.0f, height };
            }

            // Both unlit faces go down first and the lit one on top of its lamp; any other value
            // draws no lamp at all.
            if (v == 0 || v == 1)
            {
                drawImage (g, getLampImage (0, 0), lampRectangles[0]);
                drawImage (g, getLampImage (1, 0), lampRectangles[1]);
                if (switchedOff == 0)
                {
                    drawImage (g, getLampImage (v, 1), lampRectangles[(size_t) v]);
                    lastLitLamp = v;
                }
            }
        }
        else if (style == lampGroup && imageIndex == threeLampRows)
        {
            for (int row = 0; row < 3; ++row)
                lampRectangles[(size_t) row] = { 0.0f, (float) row * height / 3.0f, width, height / 3.0f };

            if (switchedOff != 0)
            {
                for (auto& row : lampRectangles)
                    drawImage (g, switchedOffImage, row);
            }
            else if (v >= 0 && v <= 2)
            {
                for (int row = 0; row < 3; ++row)
                    drawImage (g, getLampImage (row, 0), lampRectangles[(size_t) row]);
                drawImage (g, getLampImage (v, 1), lampRectangles[(size_t) v]);
                lastLitLamp = v;
            }
        }
        else
        {
            // Halves round away from zero, so a two-position switch at its midpoint shows its second frame.
            const double proportion = slider.valueToProportionOfLength (value);
            // The proportion follows the slider's skew. With 151 frames a proportion of 0.25 gives
            // 37.5 and so frame 38.
            drawFrame ((int) std::lround ((frameCount - 1) * proportion));
        }

        // Rounded to four decimals, so a value of 0.00004 still counts as 0 while 0.0001 does not.
        if (std::round (value * 10000.0) / 10000.0 == 0.0 && overlayImage.isValid())
        {
            drawImage (g, overlayImage, drawnRectangle);
            lastDrawnOverlay = true;
        }
    }

    //==============================================================================
    juce::Label* SliderLAF::createSliderTextBox (juce::Slider& slider)
    {
        auto* label = LookAndFeel_V4::createSliderTextBox (slider);
        label->setJustificationType (juce::Justification::centred);
        label->setFont (labelFont);
        label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
        label->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xffffffff));
        label->setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x99));
        label->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::black);
        label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        // The slider owns the label and may make a new one when its look or text box changes, so
        // the fade code follows the latest one made.
        valueLabel = label;
        return label;
    }

    // Besides returning the layout it sets labelFont's height. With a parent 1000 wide and a
    // slider 100 x 120, th is 22, tw 160 and the font 17.6 px; x is -80 + 50 = -30 and y is 108 -
    // 11 = 97, so the label is centred across the slider, may be wider than it, and ends near its
    // bottom. The slider area is left empty, which drawRotarySlider does not use.
    juce::Slider::SliderLayout SliderLAF::getSliderLayout (juce::Slider& slider)
    {
        // JUCE asks for the layout as soon as the look is set, which may be before the slider has a
        // parent: the label is then of no size until the slider is placed in its panel.
        const double pw = slider.getParentComponent() != nullptr ? (double) slider.getParentWidth() : 0.0;
        const int th = (int) (pw * 0.835 * 0.027);
        const int tw = (int) (pw * 0.16);
        labelFont.setHeight ((float) th * 0.8f);

        const double w = slider.getWidth(), h = slider.getHeight();
        juce::Slider::SliderLayout layout;
        layout.textBoxBounds = { -(tw / 2) - (int) (w * -0.5), (int) (h - pw * 0.835 * 0.0135) - th / 2, tw, th };
        return layout;
    }

    void SliderLAF::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
    {
        // Fills nothing; the call, made as the editor paints, is used to give the editor the
        // label's alignment and font. The limit matters while the font height is 0, before the
        // slider has a parent.
        editor.setJustification (juce::Justification::centred);
        const auto height = juce::jlimit (0.1f, 10000.0f, labelFont.getHeight());
        editor.applyFontToAllText (K507_FONT (height, juce::Font::plain).withHorizontalScale (labelFont.getHorizontalScale()));
    }

    //==============================================================================
    void SliderLAF::mouseMove (const juce::MouseEvent&)
    {
        // A running fade-in is left alone: restarting the timer on each move would reset its
        // period, and a steady stream of moves could keep it from ticking.
        if (! isTimerRunning (fadeInTimerId))
        {
            stopTimer (fadeOutTimerId);
            startTimer (fadeInTimerId, fadeInPeriodMs);
        }
    }

    void SliderLAF::mouseEnter (const juce::MouseEvent&)
    {
        stopTimer (fadeOutTimerId);
        startTimer (fadeInTimerId, fadeInPeriodMs);
    }

    void SliderLAF::mouseExit (const juce::MouseEvent&)
    {
        // The fade-out does not start yet: the pointer may have gone to the label, which the
        // waiting tick checks.
        startTimer (exitWaitTimerId, exitWaitMs);
    }

    void SliderLAF::mouseDown (const juce::MouseEvent& event)
    {
        if (! isActive())
            return;

        auto& slider = *attachedSlider;
        const auto mods = event.mods;

        // The modifier given is what swaps the slider's drag mode: with the left button Ctrl does
        // it, with the right button the button itself does, so a right drag is swapped throughout.
        if (mods.isLeftButtonDown())
            slider.setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::ctrlModifier);
        else if (mods.isRightButtonDown())
            slider.setVelocityModeParameters (0.01, 0, 0.1, true, juce::ModifierKeys::rightButtonModifier);

        const int current = (int) slider.getValue();

        if (style == stepped)
        {
            // Left steps up and right steps down, wrapping at both ends: with numSteps 3, left
            // takes 2 to 0 and right takes 0 to 2. setValue works although onDragStart has
            // disabled the slider.
            int v = current;
            if (mods.isLeftButtonDown())
                ++v;
            else if (mods.isRightButtonDown())
                --v;
            if (v >= numSteps)
                v = 0;
            if (v < 0)
                v = numSteps - 1;
            slider.setValue (v, juce::sendNotification);
            return;
        }

        if (style != lampGroup || ! isLampGroup (imageIndex))
            return;

        // Lamps answer to exactly one button without modifier keys; the stepped style has returned
        // above and has no such limit.
        const int buttons = (mods.isLeftButtonDown() ? 1 : 0) + (mods.isRightButtonDown() ? 1 : 0) + (mods.isMiddleButtonDown() ? 1 : 0);
        if (buttons != 1 || mods.isAnyModifierKeyDown())
            return;

        // The listener also hears the slider's children, so the position is converted to the
        // slider's own coordinates before the lamps are tested.
        const auto position = event.getEventRelativeTo (&slider).position;
        const juce::Point<float> pixel ((float) std::lround (position.x), (float) std::lround (position.y));

        int v = -1;
        if (imageIndex == threeLampRows)
        {
            if (mods.isLeftButtonDown())
            {
                // Rectangles exclude their lower edge: in a control 90 high the rows start at 0,
                // 30 and 60, and y = 30 belongs to row 1. A click outside all three leaves v at -1
                // and changes nothing.
                for (int row = 0; row < 3; ++row)
                    if (lampRectangles[(size_t) row].contains (pixel))
                        v = row;
            }
            else if (mods.isRightButtonDown())
            {
                v = current + 1 > 2 ? 0 : current + 1;
            }
        }
        else
        {
            // A left click that misses lamp 0 counts as lamp 1, wherever it lands; a right click
            // swaps the two.
            if (mods.isLeftButtonDown())
                v = lampRectangles[0].contains (pixel) ? 0 : 1;
            else if (mods.isRightButtonDown())
                v = current == 0 ? 1 : 0;
        }

        if (v >= 0)
            slider.setValue (v, juce::sendNotificationAsync);
    }

    bool SliderLAF::keyPressed (const juce::KeyPress&, juce::Component*)
    {
        juce::ignoreUnused (juce::ModifierKeys::getCurrentModifiersRealtime());
        return false;
    }

    //==============================================================================
    void SliderLAF::timerCallback (int timerID)
    {
        auto* label = valueLabel.getComponent();
        if (! isActive() || label == nullptr || ! showValueLabel)
        {
            // Nothing to fade: a tick could do nothing, so the timer stops until the mouse comes back.
            stopTimer (timerID);
            return;
        }

        // An invisible label must not open an editor on a click. The test uses the opacity before
        // this tick's step, so a label fading in from 0 becomes editable on the second tick.
        label->setEditable (label->getAlpha() >= 0.01f, false, false);

        if (timerID == fadeInTimerId)
        {
            label->setAlpha (label->getAlpha() + 0.2f);
            if (label->getAlpha() >= 1.0f)
                stopTimer (fadeInTimerId);
        }
        else if (timerID == exitWaitTimerId)
        {
            // This timer keeps ticking until the pointer is off both slider and label and no
            // editor is open; only then does the fade-out begin.
            if (! attachedSlider->isMouseOverOrDragging() && ! label->isMouseOverOrDragging()
                && label->getCurrentTextEditor() == nullptr)
            {
                stopTimer (exitWaitTimerId);
                startTimer (fadeOutTimerId, fadeOutPeriodMs);
            }
        }
        else if (timerID == fadeOutTimerId)
        {
            label->setAlpha (label->getAlpha() - 0.1f);
            if (label->getAlpha() <= 0.0f)
            {
                stopTimer (fadeOutTimerId);
                // False keeps what was typed: an editor opened during the fade-out is closed with
                // its text taken over.
                label->hideEditor (false);
            }
        }
    }
}
