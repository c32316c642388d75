/*
 * Builds, lays out, paints and tears down the front panel, and carries values between its controls
 * and the processor. Host parameters travel through the bindings made by createAttachments before
 * the constructor body runs. Link, meter theme and screw have no binding: the constructor reads
 * them from state values, and the mouse, slider and button callbacks write them back. Link and
 * screw changes also raise processor.stateChanged, which the 250 ms heartbeat turns into a click
 * of infoDumpButton. Bypass is polled from its atomic, by the heartbeat for the lamps and by paint
 * for the meter overlay.
 */
#include "MainGUI.h"

#include "ArtBounds.h"
#include "EmbeddedResources.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "StateTree.h"

namespace
{
    /** A stored on/off state value (state + 1) as 0 or 1; missing or unreadable reads as 0 and
        gives missingValue. */
    int storedSwitch (PluginProcessor& p, const juce::String& id, int missingValue)
    {
        // The stored number is the state plus one, which leaves 0 free to mean "nothing stored": 2
        // gives 1 (on), 1 gives 0 (off), and 0 gives -1, which is replaced by missingValue. The
        // link passes 1 there and the theme 0, so a fresh state starts linked and with the
        // standard meters.
        const int k = StateTree::readSwitch (p.getStateValue (id, ids::extraSection)) - 1;
        return k < 0 ? missingValue : k;
    }
}

// Members are built in the order the header declares them, whatever the order of this list. The
// bindings are declared last because createAttachments reaches into processor and the controls,
// which must exist by then; a control declared after attachments would be bound before it is
// constructed.
MainGUI::MainGUI (PluginProcessor& p)
    : processor (p),
      leftMeter (
          &p, [this] { return processor.getPeakLevel (0, 0); }, [this] { return processor.getVuLevel (0, 0); },
          [this] { return processor.getPeakLevel (1, 0); }, [this] { return processor.getVuLevel (1, 0); }, 0),
      rightMeter (
          &p, [this] { return processor.getPeakLevel (0, 1); }, [this] { return processor.getVuLevel (0, 1); },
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

    // Background.
    backgroundImage = K507_IMAGE (_K507_background_main_png);

    // Meters, their option buttons kept in step.
    leftMeter.partnerButton = &rightMeter.getOptionButton();
    rightMeter.partnerButton = &leftMeter.getOptionButton();
    addAndMakeVisible (leftMeter);
    addAndMakeVisible (rightMeter);

    // Clicks anywhere on the panel reach mouseDown and mouseUp (theme click, screw release).
    addMouseListener (this, true);

    // Heartbeat.
    startTimer (heartbeatTimer, 250);
    // The first tick is run by hand so the lamps match Bypass and the tape mode at once instead of
    // 250 ms later.
    timerCallback (heartbeatTimer);

    // Link: on unless stored off.
    linkButton.setToggleState (storedSwitch (processor, ids::link, 1) != 0, juce::dontSendNotification);
    setupButton (linkButton, linkLook);
    // The toggle above was set without notification, so buttonClicked did not run and the state
    // was not marked as changed. The linker therefore has to be told here.
    sliderLinker.setLinked (linkButton.getToggleState());

    // Input, Output and the shelf-position switch with its two hot spots.
    setupSlider (inputSlider, inputLook);
    setupSlider (outputSlider, outputLook);
    setupSlider (shelfPositionSlider, shelfPositionLook);
    shelfPositionLook.showValueLabel = false;
    setupButton (shelfPositionUpButton, hotSpotLook);
    setupButton (shelfPositionDownButton, hotSpotLook);

    // Shelves, bias and the tape lamp groups. The low switches take clicks in their right 70 %,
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

    // Orange dots: a lit lamp whose knob stands at 0.
    updateOverlayLevels();

    // VU theme.
    meterThemeButton.setClickingTogglesState (true);
    // This button gets no bounds and is not set up as a panel control: it serves as the holder of
    // the theme's on/off state, flipped from mouseDown. That is why its listener is added directly
    // and not through setupButton.
    meterThemeButton.addListener (this);
    meterThemeButton.setToggleState (storedSwitch (processor, ids::meterTheme, 0) != 0, juce::dontSendNotification);
    // The stored theme was set silently, so the callback is called by hand to load the overlay
    // images and set both meters' theme.
    buttonClicked (&meterThemeButton);

    // Screw (clamped to its range; double-click or Alt-click returns it to 0).
    vuScrewSlider.setRange (StateTree::vuScrewLowest, StateTree::vuScrewHighest, 0.1);
    // The range must be set before the value, because a JUCE slider clamps a new value to the
    // range it has at that moment. The value is set silently, so sliderValueChanged does not pass
    // it on and both meters are given it below.
    vuScrewSlider.setValue (StateTree::readScrew (processor.getStateValue (ids::vuScrew, ids::extraSection)), juce::dontSendNotification);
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

    // The bindings go while every control they refer to is still alive, and after the linker has
    // been switched off, so nothing that happens during teardown is carried from Input to Output
    // or back.
    attachments.clear();

    removeMouseListener (this);
    meterThemeButton.removeListener (this);

    // This list and the button list below mirror the setupSlider and setupButton calls in the
    // constructor. A control added there belongs here too, so that it drops its pointers to the
    // panel and to its look.
    for (auto* slider : { &inputSlider, &outputSlider, &shelfPositionSlider, &lowShelfGainSlider, &highShelfGainSlider,
                          &lowBiasSlider, &highBiasSlider, &tapeModeSlider, &tapeFormulaSlider, &tapeSpeedSlider,
                          &vuScrewSlider })
    {
        slider->removeListener (this);
        slider->setLookAndFeel (nullptr);
    }

    // The element type is spelled out because linkButton is a juce::ToggleButton and the others
    // are MToggleButtons; a plain braced list of the two pointer types would not compile.
    for (auto* button : std::initializer_list<juce::Button*> { &linkButton, &shelfPositionUpButton, &shelfPositionDownButton,
                                                               &lowShelfButton, &highShelfButton, &lowBiasButton, &highBiasButton })
    {
        button->removeListener (this);
        button->setLookAndFeel (nullptr);
    }
}

ParameterBindings MainGUI::createAttachments()
{
    auto& state = processor.getParameterState();
    ParameterBindings made;
    auto button = [&] (const juce::String& id, juce::Button& b) { made.bind (state, id, b); };
    auto slider = [&] (const juce::String& id, juce::Slider& s) { made.bind (state, id, s); };

    // infoDumpButton is not shown on the panel. It exists so that a click from the heartbeat flips
    // its toggle state and, through this binding, changes the parameter.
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
    addArtControl (*this, slider, look, *this);
}

void MainGUI::setupButton (juce::Button& button, juce::LookAndFeel& look)
{
    addArtControl (*this, button, look, *this);
}

//==============================================================================
void MainGUI::resized()
{
    // The numbers below are artwork pixels, not logical ones: the tape lamp groups end at 1266 +
    // 205 = 1471, inside the 1568 of the art but far beyond the 784 of the base width.
    const auto frame = art::frameOf (*this, (float) baseHeight);
    art::setArtBounds (frame, 392, 50, 404, 203, leftMeter);
    art::setArtBounds (frame, 796, 50, 404, 203, rightMeter);
    // The screw is centred on the seam between the meters (761 + 35 = 796) and overlaps their
    // lower edge (210 is above 50 + 203 = 253), so presses there must be told apart from presses
    // on a meter in mouseDown.
    art::setArtBounds (frame, 761, 210, 70, 70, vuScrewSlider, vuScrewLook, 30, 30, 0.5f, 0.0f);
    art::setArtBounds (frame, 764, 463, 66, 40, linkButton, linkLook);
    art::setArtBounds (frame, 481, 277, 160, 230, inputSlider, inputLook);
    art::setArtBounds (frame, 939, 277, 160, 230, outputSlider, outputLook);
    art::setArtBounds (frame, 188, 130, 67.5f, 35, shelfPositionUpButton, hotSpotLook);
    art::setArtBounds (frame, 188, 149, 67.5f, 84, shelfPositionSlider, shelfPositionLook, 29.7f, 36.96f, 0.5f, 1.0f);
    // A full-range drag over 80 % of the switch's height, never less than a pixel.
    shelfPositionSlider.setMouseDragSensitivity (juce::jmax (1, (int) (0.8 * shelfPositionSlider.getHeight())));
    // Both hot spots overlap the switch, which spans rows 149 to 233: the upper one covers 130 to
    // 165 and this one 205 to 240.
    art::setArtBounds (frame, 188, 205, 67.5f, 35, shelfPositionDownButton, hotSpotLook);
    art::setArtBounds (frame, 60, 85, 120, 34, lowShelfButton, lowShelfLook);
    art::setArtBounds (frame, 101, 140, 93, 130, lowShelfGainSlider, lowShelfGainLook);
    art::setArtBounds (frame, 255, 85, 120, 34, highShelfButton, highShelfLook);
    art::setArtBounds (frame, 245, 140, 93, 130, highShelfGainSlider, highShelfGainLook);
    art::setArtBounds (frame, 734, 273, 118, 190, tapeModeSlider, tapeModeLook);
    art::setArtBounds (frame, 1266, 139, 205, 101, tapeFormulaSlider, tapeFormulaLook);
    art::setArtBounds (frame, 1266, 320, 205, 101, tapeSpeedSlider, tapeSpeedLook);
    art::setArtBounds (frame, 60, 268, 120, 34, lowBiasButton, lowBiasLook);
    art::setArtBounds (frame, 101, 322, 93, 130, lowBiasSlider, lowBiasRangeLook);
    art::setArtBounds (frame, 255, 268, 120, 34, highBiasButton, highBiasLook);
    art::setArtBounds (frame, 245, 322, 93, 130, highBiasSlider, highBiasRangeLook);
}

void MainGUI::paintFaces (juce::Graphics& g, bool bypassed) const
{
    // The height follows from the width and the image's own proportions in integer arithmetic,
    // multiplying before dividing: 510 * 784 / 1568 = 255, and at a width of 1000 it is 325. The
    // validity test also keeps the divisor from being zero.
    const int w = getWidth();
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, { 0.0f, 0.0f, (float) w, (float) (backgroundImage.getHeight() * w / backgroundImage.getWidth()) },
                     juce::RectanglePlacement::stretchToFit);

    // At most one overlay is drawn. Bypass wins over the classic faces, and its own classic
    // variant needs no case here because applyMeterTheme has already put the matching picture in
    // vuOffImage. Both overlays cover the whole panel, not just the meters.
    const auto all = getLocalBounds().toFloat();
    if (bypassed && vuOffImage.isValid())
        g.drawImage (vuOffImage, all, juce::RectanglePlacement::stretchToFit);
    if (meterThemeButton.getToggleState() && ! bypassed && vuClassicImage.isValid())
        g.drawImage (vuClassicImage, all, juce::RectanglePlacement::stretchToFit);
}

void MainGUI::paint (juce::Graphics& g)
{
    // The meters repaint their areas every 30 ms. Scaling the 2x art down for each of those
    // repaints would cost more than the meters themselves, so the faces are drawn once per size,
    // screen scale and look, and then only copied.
    const bool bypassed = bypassValue != nullptr && bypassValue->load() != 0.0f;
    // The key must hold everything paintFaces depends on, or a change would leave old faces on
    // screen. Including the pixel data pointers means that assigning another picture to one of the
    // public images rebuilds the cache at the next paint with no further call.
    const FaceKey key { getWidth(), getHeight(), g.getInternalContext().getPhysicalPixelScaleFactor(), bypassed,
                        meterThemeButton.getToggleState(), backgroundImage.getPixelData(), vuOffImage.getPixelData(),
                        vuClassicImage.getPixelData() };
    if (key.width <= 0 || key.height <= 0)
        return;

    if (! (key == faceKey) || ! faceCache.isValid())
    {
        const float scale = key.scale > 0.0f ? key.scale : 1.0f;
        faceCache = juce::Image (juce::Image::ARGB, juce::jmax (1, juce::roundToInt ((float) key.width * scale)),
                                 juce::jmax (1, juce::roundToInt ((float) key.height * scale)), true);
        juce::Graphics cacheGraphics (faceCache);
        // The scale comes from the rounded pixel size, not from key.scale, so the faces fill the
        // cache to its edge. At 784 x 255 and scale 1.25 the cache is 980 x 319 (318.75 rounded),
        // and the vertical factor is 319 / 255, slightly above 1.25.
        cacheGraphics.addTransform (juce::AffineTransform::scale ((float) faceCache.getWidth() / (float) key.width,
                                                                  (float) faceCache.getHeight() / (float) key.height));
        paintFaces (cacheGraphics, bypassed);
        faceKey = key;
    }
    g.drawImage (faceCache, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
void MainGUI::timerCallback (int timerID)
{
    if (timerID != heartbeatTimer)
        return;

    // exchange reads and clears the flag in one step, so a change flagged just after it is kept
    // for the next tick. Several changes within one interval give a single click.
    if (processor.stateChanged.exchange (false))
        infoDumpButton.triggerClick();

    // Any tape mode other than 0 darkens the speed and formula lamps but leaves the mode lamps
    // lit; Bypass darkens all three groups. With mode 1 and Bypass off, for example, only the mode
    // group stays lit.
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
    // The panel listens to its children as well, so eventComponent can be any control. The flag
    // tells sliderDragEnded that a mouse drag of the screw is under way and that mouseUp will do
    // the storing.
    if (e.eventComponent == &vuScrewSlider)
        screwPressed = true;

    // Only the meter bodies themselves: a press on a meter's option button or on the screw over
    // the meters arrives from that child instead.
    if (e.originalComponent != &leftMeter && e.originalComponent != &rightMeter)
        return;

    // The theme is a view setting: stored, but the project is not marked as changed.
    meterThemeButton.setToggleState (! meterThemeButton.getToggleState(), juce::sendNotification);
    // The notification above has already run applyMeterTheme. The value is stored as state plus
    // one, the form storedSwitch reads back: 2 for classic, 1 for standard.
    const int value = meterThemeButton.getToggleState() ? 2 : 1;
    processor.setStateValue (value, ids::meterTheme, ids::extraSection);
    processor.queueGlobalOption (value, ids::meterTheme, ids::extraSection);
}

void MainGUI::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent != &vuScrewSlider)
        return;

    // The slider handles the release before its mouse listeners do, so sliderDragEnded has by now
    // seen the flag still set and left the value alone. Clearing it here lets a later typed or
    // wheel change be stored there.
    screwPressed = false;
    storeScrew();
}

void MainGUI::storeScrew()
{
    const double v = vuScrewSlider.getValue();
    processor.setStateValue (v, ids::vuScrew, ids::extraSection);
    processor.queueGlobalOption (v, ids::vuScrew, ids::extraSection);
    // Raised after the value is written, so the heartbeat announces a state that already holds it.
    // While the panel is hidden the flag simply stays set until the heartbeat resumes.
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
        // The needles follow the screw during the drag; the value is stored when the gesture ends.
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
        // Unlike the theme and the screw, the link is stored in the state alone and not queued as
        // a global option.
        processor.setStateValue (linkButton.getToggleState() ? 2 : 1, ids::link, ids::extraSection);
        processor.stateChanged = true;
    }
    else if (button == &shelfPositionUpButton)
    {
        // Sent with notification so that the slider's binding passes the new position to the host
        // parameter. If the switch already stands there, the slider reports no change.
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
    // The Bypass picture differs by theme, while the standard theme needs no overlay when powered:
    // its null image fails the validity test in paintFaces and the background shows through.
    vuOffImage = classic ? K507_IMAGE (K507_X_overlay_VU_pwr_OFF_classic_png) : K507_IMAGE (K507_X_overlay_VU_pwr_OFF_png);
    vuClassicImage = classic ? K507_IMAGE (K507_X_overlay_VU_classic_png) : juce::Image();

    leftMeter.vuTheme = classic ? 1 : 0;
    rightMeter.vuTheme = classic ? 1 : 0;
    // Repainting the meter areas is enough to refresh the cache too, since the toggle state and
    // the image pointers are part of the key paint compares.
    repaint (leftMeter.getBounds());
    repaint (rightMeter.getBounds());
}

void MainGUI::refreshLinkFromState()
{
    // Set silently: a notification would reach buttonClicked, which would write the value just
    // read back into the state and mark the project as changed.
    linkButton.setToggleState (storedSwitch (processor, ids::link, 1) != 0, juce::dontSendNotification);
    sliderLinker.setLinked (linkButton.getToggleState());
}

void MainGUI::showingChanged (bool showing)
{
    // The constructor has already started the timer, so a first "showing" call finds it running
    // and does nothing. After a pause the immediate tick brings the lamps up to date and announces
    // any change flagged meanwhile.
    if (! showing)
        stopTimer (heartbeatTimer);
    else if (! isTimerRunning (heartbeatTimer))
    {
        startTimer (heartbeatTimer, 250);
        timerCallback (heartbeatTimer);
    }
}
