/*
 * Stacks the editor's panels, draws the strips and Hiss lamp around them, and runs the Ctrl+Alt
 * audition of the knobs. The two expand toggles and the processor's editor height drive the
 * geometry, so both have to be current when resized() runs. Painting and the lamp's repaint areas
 * are worked out from the same values. The audition goes by component names, which double as
 * parameter ids, and auditionedIds remembers what has to be undone when the container is hidden or
 * destroyed.
 */
#include "PluginGUI.h"

#include "ArtBounds.h"
#include "EmbeddedResources.h"
#include "ParameterIds.h"

PluginGUI::PluginGUI (PluginProcessor& p)
    : processor (p),
      fxPanel (p),
      mainPanel (p),
      lowerBar (p)
{
    bindings.bind (processor.getParameterState(), ids::hiss, hissSlider);

    topStripImage = K507_IMAGE (_K507_background_bar_png);
    woodStripImage = K507_IMAGE (_K507_background_main_woodbar_png);
    hissLampImage = K507_IMAGE (K507_X_overlay_HISS_png);

    // Children added later lie in front, so this order decides which panel wins where their bounds
    // overlap.
    addAndMakeVisible (fxPanel);
    addAndMakeVisible (mainPanel);
    addAndMakeVisible (lowerBar);

    addMouseListener (this, true);

    startTimer (auditionTimer, 20);
    // The first key check runs now instead of 20 ms from now.
    timerCallback (auditionTimer);

    setupButton (fxExpandToggle, fxExpandLook);
    setupButton (lowBarExpandToggle, lowBarExpandLook);
    setupSlider (hissSlider, hissLook);

    // The tape FX panel's speed switch follows IPS SW from the start.
    fxPanel.tapeSpeedSlider = &mainPanel.tapeSpeedSlider;
    mainPanel.tapeSpeedSlider.addListener (this);
    // Adding a listener does not report the current value, so this call passes on the switch's
    // starting position.
    sliderValueChanged (&mainPanel.tapeSpeedSlider);
    fxPanel.tapeModeSlider = &mainPanel.tapeModeSlider;
}

PluginGUI::~PluginGUI()
{
    // A knob switched off by the audition must not stay off once the editor is gone.
    stopTimer (auditionTimer);
    // This reaches into knobs owned by the main panel and the lower bar, so it has to run while
    // those members are alive, as they are in the destructor body.
    releaseAllAuditions();

    // The main panel goes before the tape FX panel: its selectors must not be reached after.
    mainPanel.tapeSpeedSlider.removeListener (this);
    fxPanel.tapeSpeedSlider = nullptr;
    fxPanel.tapeModeSlider = nullptr;
    removeMouseListener (this);

    bindings.clear();
    fxExpandToggle.setLookAndFeel (nullptr);
    lowBarExpandToggle.setLookAndFeel (nullptr);
    hissSlider.setLookAndFeel (nullptr);
}

// Ignores the modifier keys, unlike releaseAudition(). What is not listed in auditionedIds is left
// alone, and since the list ends up empty, a second call changes nothing.
void PluginGUI::releaseAllAuditions()
{
    for (auto* control : auditionControls())
        if (auditionedIds.contains (control->getName()))
        {
            control->setAlpha (1.0f);
            control->setEnabled (true);
        }
    for (const auto& id : auditionedIds)
        processor.setParameterEnabled (id, 1);
    auditionedIds.clear();
}

void PluginGUI::visibilityChanged()
{
    // Hidden (the About card), nothing can be auditioned and no key release would be seen.
    setKeyCheckRunning (isVisible());
}

// Both visibilityChanged() and showingWatcher call this, so repeated calls with the same value
// must be harmless. A timer already running is not restarted.
void PluginGUI::setKeyCheckRunning (bool shouldRun)
{
    if (shouldRun)
    {
        if (! isTimerRunning (auditionTimer))
            startTimer (auditionTimer, 20);
    }
    else
    {
        stopTimer (auditionTimer);
        releaseAllAuditions();
    }
}

void PluginGUI::setupButton (juce::Button& button, LAFs::ButtonLAF& look)
{
    addArtControl (*this, button, look, *this);
}

void PluginGUI::setupSlider (juce::Slider& slider, LAFs::SliderLAF& look)
{
    addArtControl (*this, slider, look, *this);
}

// The layout divides by this value, so an editorHeight of zero or less falls back to the full
// height.
float PluginGUI::baseHeight() const noexcept
{
    return processor.editorHeight > 0.0f ? processor.editorHeight : layout::fullHeight;
}

// Horizontal art units scale by W / art::baseWidth, vertical ones by H / E. The lamp starts at x
// 622 and is 15 wide, so its centre, 629.5, is also that of the Hiss knob (606.25 + 46.5 / 2). Its
// top is at 251 with the deck closed, just above the knob at 258; an open deck moves both down by
// its height.
juce::Rectangle<float> PluginGUI::hissLampBounds() const noexcept
{
    const float W = (float) getWidth(), H = (float) getHeight(), E = baseHeight();
    return { W * 1244.0f * 0.5f / art::baseWidth, (layout::deckHeight * (float) fxOpen() + 251.0f) * H / E,
             W * 30.0f * 0.5f / art::baseWidth, H * 13.0f * 0.5f / E };
}

//==============================================================================
void PluginGUI::resized()
{
    // Logical heights become pixels through H / E. With both panels open the lower bar runs from
    // 330 + 25 + 255 = 610 to 787, so it meets the window's bottom edge when E is 787. If E does
    // not match the expand states, everything is stretched or cut off.
    const int W = getWidth(), H = getHeight();
    const float E = baseHeight();
    const int fx = fxOpen(), low = lowBarOpen();

    // The bounds are set even for a closed panel, so it already has its size when it is shown.
    fxPanel.setVisible (fx == 1);
    const float top = layout::topBarHeight, deck = layout::deckHeight, main = layout::mainPanelHeight;
    fxPanel.setBounds (0, (int) (H * top / E), W, (int) (H * deck / E));
    // The main panel starts one unit down, over the deck's last row of pixels.
    mainPanel.setBounds (0, (int) ((deck * fx + top + 1.0f) * H / E), W, (int) (H * main / E));
    // The main panel ends one unit below this top edge, and the lower bar, being in front, covers
    // that unit.
    lowerBar.setVisible (low == 1);
    lowerBar.setBounds (0, (int) ((deck * fx + top + main) * H / E), W, (int) (H * layout::lowerBarHeight / E));

    // Two small tabs at the top centre of the main panel and at the window's bottom edge.
    const float mw = (float) mainPanel.getWidth(), my = (float) mainPanel.getY();
    // Both sides come from the width, so the tab keeps its shape when the height changes: W = 1000
    // gives 25 by 19 after truncation.
    const float tabW = W * 0.025f, tabH = W * 0.025f * 0.79f;
    fxExpandToggle.setBounds ((int) (mw * 0.495f), (int) (my + mw * 0.004f), (int) tabW, (int) tabH);
    fxExpandLook.setImageBounds ((float) fxExpandToggle.getWidth(), (float) fxExpandToggle.getHeight(), 0, 0, 0, 0);
    lowBarExpandToggle.setBounds ((int) (mw * 0.495f), (int) (H - 1.1f * tabH), (int) tabW, (int) tabH);
    lowBarExpandLook.setImageBounds ((float) lowBarExpandToggle.getWidth(), (float) lowBarExpandToggle.getHeight(), 0, 0, 0, 0);

    hissSlider.setBounds ((int) (W * 606.25f / art::baseWidth), (int) ((deck * fx + 258.0f) * H / E),
                          (int) (W * 46.5f / art::baseWidth), (int) (H * 35.0f / E));
    const art::Frame frame { W, H, E };
    hissLook.setImageBounds ((float) hissSlider.getWidth(), (float) hissSlider.getHeight(),
                             (float) frame.x (34.0), (float) frame.y (34.0), 0.5f, 0.0f);
}

void PluginGUI::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    // The height follows the image's proportions: a 2000 by 50 image at W = 1000 is drawn 25 high.
    // The validity test also keeps a missing image's zero width out of the division.
    if (topStripImage.isValid())
        g.drawImage (topStripImage, { 0.0f, 0.0f, (float) W, (float) (W * topStripImage.getHeight() / topStripImage.getWidth()) },
                     juce::RectanglePlacement::stretchToFit);

    if (lowBarOpen() == 0 && woodStripImage.isValid())
        g.drawImage (woodStripImage,
                     { 0.0f, H - 20.0f * H / baseHeight(), (float) W, (float) (W * woodStripImage.getHeight() / woodStripImage.getWidth()) },
                     juce::RectanglePlacement::stretchToFit);
}

void PluginGUI::paintOverChildren (juce::Graphics& g)
{
    // The lamp lies over the main panel, so it is drawn after the children. The area is kept so
    // that sliderValueChanged() can clear the lamp where it was last drawn.
    if (hissSlider.getValue() > 0.0)
    {
        hissLampArea = hissLampBounds();
        g.drawImage (hissLampImage, hissLampArea, juce::RectanglePlacement::stretchToFit);
    }
}

void PluginGUI::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &hissSlider)
    {
        // Where the lamp was last drawn and where it belongs now: the first change after opening
        // has no last area yet, and the lamp must show at once.
        repaint (hissLampArea.getSmallestIntegerContainer());
        repaint (hissLampBounds().getSmallestIntegerContainer());
    }
    else if (slider == &mainPanel.tapeSpeedSlider)
    {
        // Value 0 turns the switch on and other values turn it off; the notification lets the
        // switch's own listeners follow.
        fxPanel.speedSwitch.setToggleState (slider->getValue() == 0.0, juce::sendNotification);
        repaint();
    }
}

//==============================================================================
std::array<juce::Component*, 13> PluginGUI::auditionControls()
{
    // A control added here needs a component name equal to its parameter id, and the array size
    // changes in the header too.
    return { &lowerBar.wowKnob, &lowerBar.flutterKnob, &lowerBar.lofiRangeKnob, &lowerBar.dlyHpKnob,
             &lowerBar.dlyLpKnob, &lowerBar.dlyFbKnob, &lowerBar.dlyOffsetKnob, &lowerBar.dlyBlendKnob,
             &mainPanel.lowShelfGainSlider, &mainPanel.highShelfGainSlider, &mainPanel.lowBiasSlider,
             &mainPanel.highBiasSlider, &hissSlider };
}

// The public overloads read the keys afresh; the timer passes one shared reading to the private
// ones.
void PluginGUI::engageAudition (juce::Component& control)
{
    engageAudition (control, modifierKeys());
}

void PluginGUI::releaseAudition (juce::Component& control)
{
    releaseAudition (control, modifierKeys());
}

void PluginGUI::engageAudition (juce::Component& control, juce::ModifierKeys mods)
{
    if (! (mods.isCtrlDown() && mods.isAltDown()) || ! control.isMouseOverOrDragging (true))
        return;

    const auto id = control.getName();
    // While the keys stay held, later ticks find the parameter already off and do nothing.
    if (processor.isParameterEnabled (id))
    {
        processor.setParameterEnabled (id, 0);
        auditionedIds.addIfNotAlreadyThere (id);
        control.setAlpha (0.5f);
        control.setEnabled (false);
        control.repaint();
    }
}

void PluginGUI::releaseAudition (juce::Component& control, juce::ModifierKeys mods)
{
    // Both keys must be up. With just one held, nothing is engaged or released, and a knob also
    // stays off when the mouse leaves it, so several can be off at once.
    if (mods.isCtrlDown() || mods.isAltDown())
        return;

    const auto id = control.getName();
    if (! processor.isParameterEnabled (id))
    {
        processor.setParameterEnabled (id, 1);
        auditionedIds.removeString (id);
        control.setAlpha (1.0f);
        control.setEnabled (true);
        control.repaint();
    }
}

juce::ModifierKeys PluginGUI::modifierKeys() const
{
    // The real-time state asks the system directly, so a key pressed or released without a mouse
    // or key event reaching the window is still noticed.
    return modifierSource ? modifierSource() : juce::ModifierKeys::getCurrentModifiersRealtime();
}

void PluginGUI::timerCallback (int timerID)
{
    if (timerID != auditionTimer)
        return;

    // One look at the keyboard per tick, for all thirteen knobs.
    const auto mods = modifierKeys();
    const auto controls = auditionControls();
    for (auto* c : controls)
        engageAudition (*c, mods);
    // Engaging needs both keys down and releasing needs both up, so with one shared reading the
    // two passes cannot undo each other.
    for (auto* c : controls)
        releaseAudition (*c, mods);
}
