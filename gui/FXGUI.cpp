#include "FXGUI.h"

#include "EmbeddedResources.h"

FXGUI::FXGUI (PluginProcessor& p) : processor (p)
{
    background = K507_IMAGE (_K507_background_fx_png);
    powerSwitch.setClickingTogglesState (true);
    speedSwitch.setClickingTogglesState (true);
}

void FXGUI::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
