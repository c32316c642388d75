#include "MainGUI.h"

#include "EmbeddedResources.h"
#include "ParameterIds.h"

MainGUI::MainGUI (PluginProcessor& p) : processor (p)
{
    backgroundImage = K507_IMAGE (_K507_background_main_png);
    vuOffImage = K507_IMAGE (K507_X_overlay_VU_pwr_OFF_png);

    // The tape switches drive the tape FX panel through the container, so they are bound already.
    auto& state = processor.getParameterState();
    tapeModeAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, ids::tapeMode, tapeModeSlider);
    tapeSpeedAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, ids::tapeSpeed, tapeSpeedSlider);
    meterThemeButton.setClickingTogglesState (true);
}

MainGUI::~MainGUI()
{
    tapeSpeedAttachment.reset();
    tapeModeAttachment.reset();
}

void MainGUI::paint (juce::Graphics& g)
{
    g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    g.drawImage (vuOffImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}
