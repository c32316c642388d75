#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/**
    Every image of the editor, one function each, at its exact pixel size and layout. Film strips
    and multi-state images stack their pieces vertically with equal heights.
*/
namespace artwork
{
using juce::Image;

/** A stack of frames of frameWidth x frameHeight, each drawn by drawFrame in frame-local
        coordinates (the graphics context is clipped to the frame). */
Image stack (int frameWidth, int frameHeight, int frames,
             const std::function<void (juce::Graphics&, int frame)>& drawFrame);

// Panels (PanelArt.cpp).
Image mainBackground();
Image topStrip();
Image woodStrip();
Image lowerBarBackground();
Image hissLamp();
Image logo();

// VU meters (MeterArt.cpp).
void meterHousing (juce::Graphics& g);
void meterFace (juce::Graphics& g, bool classic, bool powered);
Image vuOverlay (bool classic, bool poweredOff);
Image needleStrip (bool red);
Image meterGlow (int channel, bool high);
Image overloadLed (bool on);
Image rawInToggle();

// Tape deck (DeckArt.cpp).
Image deckBackground();
Image thruOverlay();
Image headModule();
Image headSpinStrip();
Image reelStrip (int style, int frames, int width);
Image deckLamp (int index);

// Controls (ControlArt.cpp).
Image bigKnobStrip (uint32_t seed);
Image smallKnobStrip (int width, int height, int frames, uint32_t seed);
Image screwStrip();
Image screwOverlay();
Image vuScrewStrip();
Image toggleStrip (int width);
Image ledButton (bool large, bool colourBlind);
Image ledOffRow();
Image orangeDot();
Image lampPair (const juce::String& text, int width, int height);
Image linkButton();
Image flangeButton();
Image expandToggle (bool upFirst);

// Top bar and preset bar icons (IconArt.cpp).
Image bypassIcon();
Image phaseIcon();
Image centreIcon();
Image stageFocusStrip();
Image abSwitchIcon();
Image abCopyIcon();
Image menuIcon();
Image saveIcon (bool saveAs);
Image arrowIcon (bool right);
Image stateButtonIcon();
}
