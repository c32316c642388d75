#include "MainGUI.h"

#include "EmbeddedResources.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"

namespace
{
    /** A stored on/off state value (state + 1) as 0 or 1; missing or unreadable reads as 0 and
        gives missingValue. */
    int storedSwitch (PluginProcessor& p, const juce::String& id, int missingValue)
    {
        const int k = (int) p.getStateValue (id, ids::extraSection) - 1;
        return k < 0 ? missingValue : k;
    }
}

MainGUI::MainGUI (PluginProcessor& p)
    : processor (p),
      leftMeter (&p, [this] { return processor.getPeakLevel (0, 0); }, [this] { return processor.getVuLevel (0, 0); },
                 [this] { return processor.getPeakLevel (1, 0); }, [this] { return processor.getVuLevel (1, 0); }, 0),
      rightMeter (&p, [this] { return processor.getPeakLevel (0, 1); }, [this] { return processor.getVuLevel (0, 1); },
                  [this] { return processor.getPeakLevel (1, 1); }, [this] { return processor.getVuLevel (1, 1); }, 1),
      inputSlider (ids::input),
      outputSlider (ids::output),
      linkButton (ids::link),
      lowShelfButton (ids::lowShelfSwitch),
      lowShelfGainSlider (ids::lowShelfGain),
      highShelfButton (ids::highShelfSwitch),
      highShelfGainSlider (ids::highShelfGain),
      lowBiasButton (ids::lowBiasSwitch),
      lowBiasSlider (ids::lowBias),
      highBiasButton (ids::highBiasSwitch),
      highBiasSlider (ids::highBias),
      tapeModeSlider (ids::tapeMode),
      tapeFormulaSlider (ids::tapeFormula),
      tapeSpeedSlider (ids::tapeSpeed),
      shelfPositionSlider (ids::shelfPosition),
      sliderLinker (p, inputSlider, outputSlider),
      vuScrewSlider (ids::vuScrew),
      bypassValue (p.getParameterState().getRawParameterValue (ids::bypass)),
      attachments (createAttachments())
{
    shelfPositionUpButton.setHitRectangle (0.0f, 0.0f, 1.0f, 1.0f);
    shelfPositionDownButton.setHitRectangle (0.0f, 0.0f, 1.0f, 1.0f);

    // 1. Background.
    backgroundImage = K507_IMAGE (_K507_background_main_png);

    // 2. Meters, their option buttons kept in step.
    leftMeter.partnerButton = &rightMeter.getOptionButton();
    rightMeter.partnerButton = &leftMeter.getOptionButton();
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    // 3. Clicks anywhere on the panel reach mouseDown and mouseUp (theme click, screw release).
    addMouseListener (this, true);

    // 4. Heartbeat.
    startTimer (heartbeatTimer, 250);
    timerCallback (heartbeatTimer);

    // 5. Link: on unless stored off.
    linkButton.setToggleState (storedSwitch (processor, ids::link, 1) != 0, juce::dontSendNotification);
    setupButton (linkButton, linkLook);
    sliderLinker.setLinked (linkButton.getToggleState());

    // 6, 7. Input, Output and the shelf-position switch with its two hot spots.
    setupSlider (inputSlider, inputLook);
    setupSlider (outputSlider, outputLook);
    setupSlider (shelfPositionSlider, shelfPositionLook);
    shelfPositionLook.showValueLabel = false;
    setupButton (shelfPositionUpButton, hotSpotLook);
    setupButton (shelfPositionDownButton, hotSpotLook);

    // 8. Shelves, bias and the tape lamp groups. The low switches take clicks in their right 70 %,
    // the high ones in their left 75 %.
    setupSlider (lowShelfGainSlider, lowShelfGainLook);
    lowShelfButton.setHitRectangle (0.3f, 0.0f, 0.8f, 1.0f);
    setupButton (lowShelfButton, lowShelfLook);
    setupSlider (highShelfGainSlider, highShelfGainLook);
    highShelfButton.setHitRectangle (0.0f, 0.0f, 0.75f, 1.0f);
    setupButton (highShelfButton, highShelfLook);
    lowBiasButton.setHitRectangle (0.3f, 0.0f, 0.8f, 1.0f);
    setupButton (lowBiasButton, lowBiasLook);
    setupSlider (lowBiasSlider, lowBiasRangeLook);
    highBiasButton.setHitRectangle (0.0f, 0.0f, 0.75f, 1.0f);
    setupButton (highBiasButton, highBiasLook);
    setupSlider (highBiasSlider, highBiasRangeLook);
    setupSlider (tapeModeSlider, tapeModeLook);
    setupSlider (tapeFormulaSlider, tapeFormulaLook);
    setupSlider (tapeSpeedSlider, tapeSpeedLook);

    // 9. Orange dots: a lit lamp whose knob stands at 0.
    updateOverlayLevels();

    // 10. VU theme.
    meterThemeButton.setClickingTogglesState (true);
    meterThemeButton.addListener (this);
    meterThemeButton.setToggleState (storedSwitch (processor, ids::meterTheme, 0) != 0, juce::dontSendNotification);
    buttonClicked (&meterThemeButton);

    // 11. Screw (clamped to its range; double-click or Alt-click returns it to 0).
    const float screw = (float) (double) processor.getStateValue (ids::vuScrew, ids::extraSection);
    vuScrewSlider.setRange (-5.0, 5.0, 0.1);
    vuScrewSlider.setValue (std::isfinite (screw) ? screw : 0.0f, juce::dontSendNotification);
    vuScrewSlider.setDoubleClickReturnValue (true, 0.0);
    setupSlider (vuScrewSlider, vuScrewLook);
    leftMeter.setScrew ((float) vuScrewSlider.getValue());
    rightMeter.setScrew ((float) vuScrewSlider.getValue());

    // The attachments' first updates are over: from now on user gestures link Input and Output.
    sliderLinker.setActive (true);
}

MainGUI::~MainGUI()
{
    stopTimer (heartbeatTimer);
    sliderLinker.setActive (false);

    while (! attachments.empty())
        attachments.pop_back();

    removeMouseListener (this);
    meterThemeButton.removeListener (this);

    for (auto* slider : { &inputSlider, &outputSlider, &shelfPositionSlider, &lowShelfGainSlider, &highShelfGainSlider,
                          &lowBiasSlider, &highBiasSlider, &tapeModeSlider, &tapeFormulaSlider, &tapeSpeedSlider,
                          &vuScrewSlider })
    {
        slider->removeListener (this);
        slider->setLookAndFeel (nullptr);
    }

    for (auto* button : std::initializer_list<juce::Button*> { &linkButton, &shelfPositionUpButton, &shelfPositionDownButton,
                                                               &lowShelfButton, &highShelfButton, &lowBiasButton, &highBiasButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

std::vector<MainGUI::Attachment> MainGUI::createAttachments()
{
    auto& state = processor.getParameterState();
    std::vector<Attachment> made;
    made.reserve (15);

    auto button = [&] (const juce::String& id, juce::Button& b)
    {
        made.push_back ({ std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, id, b), nullptr });
    };
    auto slider = [&] (const juce::String& id, juce::Slider& s)
    {
        made.push_back ({ nullptr, std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, id, s) });
    };

    button (ids::infoDump, infoDumpButton);
    slider (ids::input, inputSlider);
    slider (ids::output, outputSlider);
    slider (ids::shelfPosition, shelfPositionSlider);
    button (ids::lowShelfSwitch, lowShelfButton);
    slider (ids::lowShelfGain, lowShelfGainSlider);
    button (ids::highShelfSwitch, highShelfButton);
    slider (ids::highShelfGain, highShelfGainSlider);
    slider (ids::tapeSpeed, tapeSpeedSlider);
    slider (ids::tapeMode, tapeModeSlider);
    slider (ids::tapeFormula, tapeFormulaSlider);
    button (ids::lowBiasSwitch, lowBiasButton);
    slider (ids::lowBias, lowBiasSlider);
    button (ids::highBiasSwitch, highBiasButton);
    slider (ids::highBias, highBiasSlider);
    return made;
}

void MainGUI::setupSlider (juce::Slider& slider, juce::LookAndFeel& look)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setLookAndFeel (&look);
    slider.addListener (this);
    addAndMakeVisible (slider);
}

void MainGUI::setupButton (juce::Button& button, juce::LookAndFeel& look)
{
    button.setClickingTogglesState (true);
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.addListener (this);
}

//==============================================================================
juce::Rectangle<int> MainGUI::placeArt (juce::Component& c, float x, float y, float w, float h)
{
    const double sx = 0.5 * getWidth() / baseWidth, sy = 0.5 * getHeight() / baseHeight;
    const juce::Rectangle<int> r ((int) (x * sx), (int) (y * sy), (int) (w * sx), (int) (h * sy));
    c.setBounds (r);
    return r;
}

void MainGUI::placeKnob (MSlider& s, LAFs::SliderLAF& look, float x, float y, float w, float h,
                         float dw, float dh, float cx, float cy)
{
    const auto r = placeArt (s, x, y, w, h);
    look.setImageBounds ((float) r.getWidth(), (float) r.getHeight(),
                         dw > 0 ? (float) (dw * 0.5 * getWidth() / baseWidth) : 0.0f,
                         dh > 0 ? (float) (dh * 0.5 * getHeight() / baseHeight) : 0.0f, cx, cy);
}

void MainGUI::placeButton (juce::Button& b, LAFs::ButtonLAF& look, float x, float y, float w, float h)
{
    const auto r = placeArt (b, x, y, w, h);
    look.setImageBounds ((float) r.getWidth(), (float) r.getHeight(), 0, 0, 0, 0);
}

void MainGUI::resized()
{
    placeArt (leftMeter, 392, 50, 404, 203);
    placeArt (rightMeter, 796, 50, 404, 203);
    placeKnob (vuScrewSlider, vuScrewLook, 761, 210, 70, 70, 30, 30, 0.5f, 0.0f);
    placeButton (linkButton, linkLook, 764, 463, 66, 40);
    placeKnob (inputSlider, inputLook, 481, 277, 160, 230);
    placeKnob (outputSlider, outputLook, 939, 277, 160, 230);
    placeButton (shelfPositionUpButton, hotSpotLook, 188, 130, 67.5f, 35);
    placeKnob (shelfPositionSlider, shelfPositionLook, 188, 149, 67.5f, 84, 29.7f, 36.96f, 0.5f, 1.0f);
    // A full-range drag over 80 % of the switch's height, never less than a pixel.
    shelfPositionSlider.setMouseDragSensitivity (juce::jmax (1, (int) (0.8 * shelfPositionSlider.getHeight())));
    placeButton (shelfPositionDownButton, hotSpotLook, 188, 205, 67.5f, 35);
    placeButton (lowShelfButton, lowShelfLook, 60, 85, 120, 34);
    placeKnob (lowShelfGainSlider, lowShelfGainLook, 101, 140, 93, 130);
    placeButton (highShelfButton, highShelfLook, 255, 85, 120, 34);
    placeKnob (highShelfGainSlider, highShelfGainLook, 245, 140, 93, 130);
    placeKnob (tapeModeSlider, tapeModeLook, 734, 273, 118, 190);
    placeKnob (tapeFormulaSlider, tapeFormulaLook, 1266, 139, 205, 101);
    placeKnob (tapeSpeedSlider, tapeSpeedLook, 1266, 320, 205, 101);
    placeButton (lowBiasButton, lowBiasLook, 60, 268, 120, 34);
    placeKnob (lowBiasSlider, lowBiasRangeLook, 101, 322, 93, 130);
    placeButton (highBiasButton, highBiasLook, 255, 268, 120, 34);
    placeKnob (highBiasSlider, highBiasRangeLook, 245, 322, 93, 130);
}

void MainGUI::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, { 0.0f, 0.0f, (float) w, (float) (backgroundImage.getHeight() * w / backgroundImage.getWidth()) },
                     juce::RectanglePlacement::stretchToFit);

    const bool bypassed = bypassValue != nullptr && bypassValue->load() != 0.0f;
    const auto all = getLocalBounds().toFloat();
    if (bypassed && vuOffImage.isValid())
        g.drawImage (vuOffImage, all, juce::RectanglePlacement::stretchToFit);
    if (meterThemeButton.getToggleState() && ! bypassed && vuClassicImage.isValid())
        g.drawImage (vuClassicImage, all, juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
void MainGUI::timerCallback (int timerID)
{
    if (timerID != heartbeatTimer)
        return;

    if (processor.stateChanged.exchange (false))
        infoDumpButton.triggerClick();

    const int m = (int) tapeModeSlider.getValue();
    const int b = bypassValue != nullptr ? (int) bypassValue->load() : 0;
    tapeSpeedLook.setSwitchedOff (m != 0 || b != 0);
    tapeFormulaLook.setSwitchedOff (m != 0 || b != 0);
    tapeModeLook.setSwitchedOff (b != 0);

    for (auto* look : { &linkLook, &lowShelfLook, &highShelfLook, &lowBiasLook, &highBiasLook })
        look->setImageState (b);
}

void MainGUI::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == &vuScrewSlider)
        screwPressed = true;

    if (! leftMeter.isMouseOver (false) && ! rightMeter.isMouseOver (false))
        return;

    // The theme is a view setting: stored, but the project is not marked as changed.
    meterThemeButton.setToggleState (! meterThemeButton.getToggleState(), juce::sendNotification);
    const int value = meterThemeButton.getToggleState() ? 2 : 1;
    processor.setStateValue (value, ids::meterTheme, ids::extraSection);
    processor.queueGlobalOption (value, ids::meterTheme, ids::extraSection);
}

void MainGUI::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &vuScrewSlider)
        return;

    screwPressed = false;
    storeScrew();
}

void MainGUI::storeScrew()
{
    const double v = vuScrewSlider.getValue();
    processor.setStateValue (v, ids::vuScrew, ids::extraSection);
    processor.queueGlobalOption (v, ids::vuScrew, ids::extraSection);
    processor.stateChanged = true;
}

void MainGUI::sliderDragEnded (juce::Slider* s)
{
    // A value typed into the screw's label (or set by the wheel) ends a gesture with no mouse
    // button held on the screw: it is stored as a released drag is.
    if (s == &vuScrewSlider && ! screwPressed)
        storeScrew();
}

void MainGUI::updateOverlayLevels()
{
    lowShelfLook.setOverlayLevel (lowShelfGainSlider);
    highShelfLook.setOverlayLevel (highShelfGainSlider);
    lowBiasLook.setOverlayLevel (lowBiasSlider);
    highBiasLook.setOverlayLevel (highBiasSlider);
}

void MainGUI::sliderValueChanged (juce::Slider* s)
{
    if (s == &vuScrewSlider)
    {
        leftMeter.setScrew ((float) vuScrewSlider.getValue());
        rightMeter.setScrew ((float) vuScrewSlider.getValue());
    }
    updateOverlayLevels();
}

void MainGUI::buttonClicked (juce::Button* button)
{
    if (button == &linkButton)
    {
        sliderLinker.setLinked (linkButton.getToggleState());
        processor.setStateValue (linkButton.getToggleState() ? 2 : 1, ids::link, ids::extraSection);
        processor.stateChanged = true;
    }
    else if (button == &shelfPositionUpButton)
    {
        shelfPositionSlider.setValue (1.0, juce::sendNotification);
    }
    else if (button == &shelfPositionDownButton)
    {
        shelfPositionSlider.setValue (0.0, juce::sendNotification);
    }
    else if (button == &meterThemeButton)
    {
        applyMeterTheme();
    }
}

void MainGUI::applyMeterTheme()
{
    const bool classic = meterThemeButton.getToggleState();
    vuOffImage = classic ? K507_IMAGE (K507_X_overlay_VU_pwr_OFF_classic_png) : K507_IMAGE (K507_X_overlay_VU_pwr_OFF_png);
    vuClassicImage = classic ? K507_IMAGE (K507_X_overlay_VU_classic_png) : juce::Image();

    leftMeter.vuTheme = classic ? 1 : 0;
    rightMeter.vuTheme = classic ? 1 : 0;
    repaint (leftMeter.getBounds());
    repaint (rightMeter.getBounds());
}

void MainGUI::refreshLinkFromState()
{
    linkButton.setToggleState (storedSwitch (processor, ids::link, 1) != 0, juce::dontSendNotification);
    sliderLinker.setLinked (linkButton.getToggleState());
}
