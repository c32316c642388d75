#include "BarGUI.h"

#include "EmbeddedResources.h"

BarGUI::BarGUI (PluginProcessor& p) : processor (p)
{
    background = K507_IMAGE (_K507_background_lowfx_png);
}

void BarGUI::paint (juce::Graphics& g)
{
    g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
