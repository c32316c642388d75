/*
 * Draws the tape deck, lights its lamps from the parameters and the host transport, and passes
 * clicks on its invisible switches to controls owned elsewhere. paint() records where each lamp
 * lies and whether it was drawn lit; the timer compares that record with the current state and
 * asks for a repaint where they differ. Timer and pictures are kept only while the panel shows.
 */
#include "FXGUI.h"

#include "ParameterIds.h"
#include "ArtBounds.h"
#include "PluginProcessor.h"

namespace
{
    constexpr int lampPeriodMs = 250;
    constexpr float artBaseHeight = 330.0f;

    // Artwork coordinates, on the same scale as the switch rectangles in resized(): the POWER lamp
    // starts at x 211, its switch at 220.
    struct ArtRect
    {
        float x, y, w, h;
    };

    // Where each lamp sits on the deck artwork, in lamp order.
    constexpr std::array<ArtRect, FXGUI::numLamps> lampArt { {
        { 211.0f, 521.0f, 136.0f, 75.0f },  // POWER
        { 339.0f, 520.0f, 99.0f, 42.0f },   // 30 IPS
        { 1132.0f, 521.0f, 91.0f, 41.0f },  // LOAD
        { 431.0f, 559.0f, 87.0f, 37.0f },   // PRE
        { 1227.0f, 559.0f, 109.0f, 37.0f }, // PLAY
        { 1029.0f, 559.0f, 109.0f, 37.0f }, // RECORD
        { 1135.0f, 559.0f, 94.0f, 37.0f },  // STOP
        { 434.0f, 522.0f, 90.0f, 42.0f },   // SYNC
    } };
}

FXGUI::FXGUI (PluginProcessor& p)
    : processor (p),
      animation (p)
{
    addAndMakeVisible (animation); // first child: under the four switches

    auto& state = processor.getParameterState();
    // Looked up by id once; painting and the timer then read through the kept pointers.
    bypassValue = state.getRawParameterValue (ids::bypass);
    ipsValue = state.getRawParameterValue (ids::tapeSpeed);
    tapeModeValue = state.getRawParameterValue (ids::tapeMode);

    setupButton (powerSwitch, powerLook);
    setupButton (speedSwitch, speedLook);
    setupButton (preButton, preLook);
    setupButton (syncButton, syncLook);
}

FXGUI::~FXGUI()
{
    stopTimer (0);
    // JUCE requires that no component still refers to a LookAndFeel when it is destroyed, so the
    // looks are detached first.
    for (auto* button : { &powerSwitch, &speedSwitch, &preButton, &syncButton })
        button->setLookAndFeel (nullptr);
}

void FXGUI::setupButton (juce::ToggleButton& button, LAFs::ButtonLAF& look)
{
    addArtControl (*this, button, look, *this);
}

void FXGUI::showingChanged (bool showing)
{
    if (showing)
    {
        startTimer (0, lampPeriodMs);
        return;
    }
    stopTimer (0);
    // A hidden deck holds no pictures; they are made again when it shows.
    background.release();
    for (auto& lamp : lampImages)
        lamp.release();
}

//==============================================================================
void FXGUI::resized()
{
    animation.setBounds (getLocalBounds());
    const auto frame = art::frameOf (*this, artBaseHeight);
    art::setArtBounds (frame, 220, 520, 120, 80, powerSwitch, powerLook);
    art::setArtBounds (frame, 350, 520, 70, 40, speedSwitch, speedLook);
    art::setArtBounds (frame, 440, 520, 70, 40, syncButton, syncLook);
    art::setArtBounds (frame, 440, 560, 70, 40, preButton, preLook);
}

// Bypass darkens every lamp, POWER included. Otherwise, with Tape SW at 0, speed at 1 and the host
// stopped, POWER, 30 IPS, STOP and SYNC are lit; moving Tape SW to 1 swaps 30 IPS and SYNC for
// LOAD and PRE.
bool FXGUI::isLampLit (int lamp) const
{
    if (loadParameterValue (bypassValue) != 0.0f)
        return false;

    const auto tapeMode = loadParameterValue (tapeModeValue);
    const bool playing = processor.isHostPlaying();
    switch (lamp)
    {
        case power: return true;
        case ips30: return loadParameterValue (ipsValue) == 1.0f && tapeMode == 0.0f;
        case load:
        case pre: return tapeMode == 1.0f;
        case play:
        case record: return playing;
        case stop: return ! playing;
        case sync: return tapeMode == 0.0f;
        default: return false;
    }
}

void FXGUI::paint (juce::Graphics& g)
{
    // Fits the picture to the panel's width and keeps its proportions; the test also prevents a
    // division by zero.
    if (const auto art = background.getArtFrameSize(); art.x > 0)
        background.draw (g, 0, { 0.0f, 0.0f, (float) getWidth(), (float) (getWidth() * art.y / art.x) });

    for (int i = 0; i < numLamps; ++i)
    {
        const auto& r = lampArt[(size_t) i];
        // Stored for dark lamps too, because the timer needs the area of a lamp that is about to
        // light.
        lampAreas[(size_t) i] = TapeFXAnimation::artArea (*this, r.x, r.y, r.w, r.h);
        lampShownLit[(size_t) i] = isLampLit (i);
        if (lampShownLit[(size_t) i])
            lampImages[(size_t) i].draw (g, 0, lampAreas[(size_t) i]);
    }
}

void FXGUI::timerCallback (int timerID)
{
    if (timerID != 0 || visibility.stoppedShowing())
        return;

    // A lamp follows the transport and the parameters within one period; unchanged lamps cost nothing.
    for (int i = 0; i < numLamps; ++i)
        if (isLampLit (i) != lampShownLit[(size_t) i])
            repaint (lampAreas[(size_t) i].getSmallestIntegerContainer());
}

void FXGUI::buttonClicked (juce::Button* button)
{
    // The targets are SafePointers, null until set and again once the control is deleted, so each
    // branch checks first. sendNotification makes the target tell its own listeners.
    if (button == &powerSwitch)
    {
        // Power on means not bypassed; the editor's bypass button carries the parameter.
        if (bypassButton != nullptr)
            bypassButton->setToggleState (! powerSwitch.getToggleState(), juce::sendNotification);
    }
    else if (button == &speedSwitch)
    {
        // Toggled off sends 1.0, the value isLampLit() needs for 30 IPS.
        if (tapeSpeedSlider != nullptr)
            tapeSpeedSlider->setValue (speedSwitch.getToggleState() ? 0.0 : 1.0, juce::sendNotification);
    }
    else if (button == &preButton || button == &syncButton)
    {
        // Their own toggle states mean nothing: each click only sets Tape SW.
        if (tapeModeSlider != nullptr)
            tapeModeSlider->setValue (button == &preButton ? 1.0 : 0.0, juce::sendNotification);
    }
}
