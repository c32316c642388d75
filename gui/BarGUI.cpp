/*
 * Runs a bar of switches and knobs bound to plug-in parameters, and shows with lamps, switched-off
 * looks and a dark overlay when tape mode or bypass takes over. The constructor binds the
 * controls, gives them their looks and sets the first state; showingChanged() then starts or stops
 * two timers. One timer refreshes the lamps and the other fades the overlay. A click updates the
 * dependent looks at once, without waiting for the lamp timer.
 */
#include "BarGUI.h"

#include "ArtBounds.h"
#include "EmbeddedResources.h"
#include "PluginProcessor.h"

namespace
{
    // The lamps are polled 5 times a second, while the fade advances 40 times a second.
    constexpr int lampPeriodMs = 200;
    constexpr int dimPeriodMs = 25;
    // The bar's logical height, so the y values in resized() are measured on art 354 pixels high.
    constexpr float artBaseHeight = 177.0f;

    // The looks repaint their control on every call; these skip the calls that change nothing, so
    // the lamp update repaints only what changes.
    void showUnlit (LAFs::ButtonLAF& look, bool unlit)
    {
        // The current state is read back from the picture: an on image equal to state image 0
        // counts as unlit.
        const bool shownUnlit = look.getOnImage() == look.getStateImage (0);
        if (shownUnlit != unlit)
            look.setImageState (unlit ? 1 : 0);
    }

    void showSwitchedOff (LAFs::SliderLAF& look, bool off)
    {
        if (look.isSwitchedOff() != off)
            look.setSwitchedOff (off);
    }
}

BarGUI::BarGUI (PluginProcessor& p)
    : processor (p)
{
    auto& state = processor.getParameterState();
    // The pointers are kept so that the timers read the values without a lookup by ID on every
    // tick.
    tapeModeValue = state.getRawParameterValue (ids::tapeMode);
    bypassValue = state.getRawParameterValue (ids::bypass);

    // The switches are bound before the setup calls, because setupSwitch() may run
    // buttonClicked(), which reads their toggle states.
    bindings.bind (state, ids::modulationSwitch, modulationSwitch);
    bindings.bind (state, ids::modulationMode, modModeKnob);
    bindings.bind (state, ids::wow, wowKnob);
    bindings.bind (state, ids::flutter, flutterKnob);
    bindings.bind (state, ids::flange, flangeSwitch);
    bindings.bind (state, ids::lofiSwitch, lofiSwitch);
    bindings.bind (state, ids::lofiRange, lofiRangeKnob);
    bindings.bind (state, ids::delaySwitch, dlySwitch);
    bindings.bind (state, ids::delayFeedback, dlyFbKnob);
    bindings.bind (state, ids::delayOffset, dlyOffsetKnob);
    bindings.bind (state, ids::delayBlend, dlyBlendKnob);
    bindings.bind (state, ids::delaySpeed, dlyIpsKnob);
    bindings.bind (state, ids::delayLowPass, dlyLpKnob);
    bindings.bind (state, ids::delayHighPass, dlyHpKnob);

    setupSwitch (modulationSwitch, modulationLook, true);
    modModeLook.showValueLabel = false;
    setupKnob (modModeKnob, modModeLook);
    setupSwitch (modeZeroArea, modeAreaLook, false);
    setupSwitch (modeOneArea, modeAreaLook, false);
    setupKnob (flutterKnob, flutterLook);
    setupKnob (wowKnob, wowLook);
    setupSwitch (flangeSwitch, flangeLook, false);
    // Only the lamp end of the Lo-fi switch and the lamp column of DLY Ips take clicks.
    lofiSwitch.setHitRectangle (0.0f, 0.0f, 0.6f, 1.0f);
    setupSwitch (lofiSwitch, lofiLook, false);
    setupKnob (lofiRangeKnob, lofiRangeLook);
    dlyIpsKnob.setHitRectangle (0.0f, 0.0f, 0.35f, 1.0f);
    setupKnob (dlyIpsKnob, dlyIpsLook);
    setupKnob (dlyFbKnob, dlyFbLook);
    setupKnob (dlyOffsetKnob, dlyOffsetLook);
    setupKnob (dlyBlendKnob, dlyBlendLook);
    setupKnob (dlyLpKnob, dlyLpLook);
    setupKnob (dlyHpKnob, dlyHpLook);
    setupSwitch (dlySwitch, dlyLook, true);

    // The timers start once the bar is on screen; the lamps and the darkening are right from the start.
    updateLamps();
    stepDimming();
    dimLevel = tapeIsOn() ? maxDimLevel : 0.0f;
}

BarGUI::~BarGUI()
{
    stopTimer (lampTimer);
    stopTimer (dimTimer);
    bindings.clear();
    // The looks are members, so each child lets go of its look before they are destroyed.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

void BarGUI::setupSwitch (juce::Button& button, juce::LookAndFeel& look, bool clickNow)
{
    addArtControl (*this, button, look, *this);
    // Running the click handler by hand brings the looks that depend on this switch into line with
    // its state.
    if (clickNow)
        buttonClicked (&button);
}

void BarGUI::setupKnob (MSlider& knob, LAFs::SliderLAF& look)
{
    addArtControl (*this, knob, look, *this);
}

bool BarGUI::tapeIsOn() const noexcept
{
    // The cast truncates, so a value between 0 and 1 counts as off.
    return (int) loadParameterValue (tapeModeValue) != 0;
}

juce::Rectangle<float> BarGUI::getDimArea() const noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    // At 784 x 177 the area starts 39.2 from the left and is 705.6 wide and 155.76 high, so both
    // side edges and the bottom 12 percent stay undimmed.
    return { 0.05f * w, 0.0f, 0.9f * w, 0.88f * h };
}

void BarGUI::showingChanged (bool showing)
{
    if (! showing)
    {
        stopTimer (lampTimer);
        stopTimer (dimTimer);
        // A closed bar holds no pictures; they are made again when it opens.
        background.release();
        // A new knob needs its look in this list, or its art is not released when the bar closes.
        for (auto* look : { &lofiRangeLook, &modModeLook, &flutterLook, &wowLook, &dlyFbLook, &dlyOffsetLook,
                            &dlyBlendLook, &dlyIpsLook, &dlyLpLook, &dlyHpLook })
            look->releaseArt();
        return;
    }

    // A change made while nobody looked shows at once, as on opening.
    updateLamps();
    dimLevel = tapeIsOn() ? maxDimLevel : 0.0f;
    repaint();
    // The first lamp tick comes only after a full period, so the state has to be set by hand
    // before this.
    startTimer (lampTimer, lampPeriodMs);
    startTimer (dimTimer, dimPeriodMs);
}

//==============================================================================
void BarGUI::resized()
{
    // The frame takes the current size, so the art coordinates below stay fixed however the bar is
    // scaled.
    const auto frame = art::frameOf (*this, artBaseHeight);
    auto placeSwitch = [&frame] (juce::Button& button, LAFs::ButtonLAF& look, float x, float y, float w, float h) {
        art::setArtBounds (frame, x, y, w, h, button, look);
    };
    auto placeKnob = [&frame] (MSlider& knob, LAFs::SliderLAF& look, float x, float y, float w, float h,
                               float drawW = 0.0f, float drawH = 0.0f, float centreX = 0.0f, float centreY = 0.0f) {
        art::setArtBounds (frame, x, y, w, h, knob, look, drawW, drawH, centreX, centreY);
    };

    placeSwitch (lofiSwitch, lofiLook, 138, 48, 200, 35);
    placeKnob (lofiRangeKnob, lofiRangeLook, 148, 155, 90, 140);
    placeSwitch (modulationSwitch, modulationLook, 407, 48, 200, 35);
    // The knob spans y 167 to 251. The two areas placed next cover its upper part down to 188 and
    // its lower part from 218, so a click there picks a mode directly.
    placeKnob (modModeKnob, modModeLook, 545, 167, 67.5f, 84, 29.7f, 36.96f, 0.5f, 1.0f);
    // Both areas share one look, which keeps the size from the last call; they must therefore have
    // the same width and height.
    placeSwitch (modeOneArea, modeAreaLook, 540, 155, 67.5f, 33);
    placeSwitch (modeZeroArea, modeAreaLook, 540, 218, 67.5f, 33);
    placeKnob (wowKnob, wowLook, 440, 155, 90, 140);
    placeKnob (flutterKnob, flutterLook, 615, 155, 90, 140);
    placeSwitch (flangeSwitch, flangeLook, 292, 150, 102, 102);
    placeSwitch (dlySwitch, dlyLook, 1054, 48, 200, 35);
    placeKnob (dlyFbKnob, dlyFbLook, 877, 155, 89, 140);
    placeKnob (dlyOffsetKnob, dlyOffsetLook, 1034, 155, 89, 140);
    placeKnob (dlyBlendKnob, dlyBlendLook, 1189, 155, 91, 140);
    placeKnob (dlyIpsKnob, dlyIpsLook, 1345, 148, 228, 120);
    placeKnob (dlyHpKnob, dlyHpLook, 834, 48, 120, 70, 34, 34, 0.5f, 0);
    placeKnob (dlyLpKnob, dlyLpLook, 1339, 48, 120, 70, 34, 34, 0.5f, 0);
}

void BarGUI::paint (juce::Graphics& g)
{
    // The height follows the picture's proportions, not the bar's height: at width 784 a 1568 x
    // 354 picture is drawn 177 high. The test on art.x also prevents a division by zero.
    if (const auto art = background.getArtFrameSize(); art.x > 0)
        background.draw (g, 0, { 0.0f, 0.0f, (float) getWidth(), (float) (getWidth() * art.y / art.x) });
}

void BarGUI::paintOverChildren (juce::Graphics& g)
{
    // The overlay is painted after the children so that it darkens them too, but being only paint
    // it does not block their clicks.
    if (dimLevel <= 0.0f)
        return;
    g.setColour (juce::Colours::black.withAlpha (dimLevel));
    g.fillRect (getDimArea());
}

//==============================================================================
void BarGUI::buttonClicked (juce::Button* button)
{
    if (button == &dlySwitch)
    {
        // The speed knob looks off only when both the delay switch and tape mode are off.
        showSwitchedOff (dlyIpsLook, ! dlySwitch.getToggleState() && ! tapeIsOn());
    }
    else if (button == &modulationSwitch)
    {
        const bool off = ! modulationSwitch.getToggleState() && ! tapeIsOn();
        showSwitchedOff (modModeLook, off);
        showUnlit (flangeLook, off);
    }
    else if (button == &modeZeroArea || button == &modeOneArea)
    {
        // The areas' own toggle states mean nothing; the knob's attachment writes the parameter.
        modModeKnob.setValue (button == &modeOneArea ? 1.0 : 0.0, juce::sendNotificationAsync);
    }
}

void BarGUI::timerCallback (int timerID)
{
    if (visibility.stoppedShowing())
        return;

    if (timerID == lampTimer)
        updateLamps();
    else if (timerID == dimTimer)
        stepDimming();
}

void BarGUI::updateLamps()
{
    const bool tapeOn = tapeIsOn();
    // Tape mode and bypass each darken all three section lamps, whatever the switches say.
    const bool dark = tapeOn || (int) loadParameterValue (bypassValue) != 0;

    showUnlit (lofiLook, dark);
    showUnlit (modulationLook, dark);
    showUnlit (dlyLook, dark);

    // The dependent controls of a section that is on follow the lamps; those of a section that
    // is off look off again once Tape SW is back to 0 (as its switch shows them when clicked).
    const bool modulationDependentsOff = modulationSwitch.getToggleState() ? dark : ! tapeOn;
    // With the switch on and bypass set, the dependents look off. With the switch off and tape
    // mode on they do not, although the lamps are dark.
    showSwitchedOff (modModeLook, modulationDependentsOff);
    showUnlit (flangeLook, modulationDependentsOff);
    showSwitchedOff (dlyIpsLook, dlySwitch.getToggleState() ? dark : ! tapeOn);
}

void BarGUI::stepDimming()
{
    // The level is capped at float constants, so each fade ends and the repaints stop.
    const auto tapeMode = loadParameterValue (tapeModeValue);
    // Once the level reaches its end, neither branch applies and the function returns before the
    // repaint. A value other than 0 or 1 leaves the level as it is.
    if (tapeMode == 1.0f && dimLevel != maxDimLevel)
        dimLevel = juce::jmin (maxDimLevel, dimLevel + dimStep);
    else if (tapeMode == 0.0f && dimLevel != 0.0f)
        dimLevel = juce::jmax (0.0f, dimLevel - dimStep);
    else
        return;

    // Rounding outwards includes the edge pixels that the overlay covers only in part.
    repaint (getDimArea().getSmallestIntegerContainer());
}
