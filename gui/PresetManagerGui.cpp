#include "PresetManagerGui.h"

#include "JuceCompat.h"
#include "ParameterIds.h"

PresetManagerGui::PresetManagerGui (PluginProcessor& p) : processor (&p)
{
}

void PresetManagerGui::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    g.setColour (juce::Colour (0xffc9c9c9));
    g.fillRoundedRectangle (area.reduced (area.getWidth() * 0.17f, 0.0f), area.getHeight() * 0.2f);
    g.setColour (juce::Colours::black);
    g.setFont (K507_FONT (area.getHeight() * 0.6f, juce::Font::plain));
    const auto name = processor->getStateValue (ids::presetName, ids::extraSection).toString();
    g.drawText (name == "Invalid Tree!!" ? juce::String ("Default") : name, area.reduced (area.getWidth() * 0.2f, 0.0f),
                juce::Justification::centredLeft);
}

void PresetManagerGui::clearModifiedMarker()
{
    processor->setStateValue (0, ids::redDotState, ids::extraSection);
    processor->modifiedPending = false;
}
