#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "PluginProcessor.h"

/**
    The tape FX panel: the tape deck with its lamps and reels (art 1568 x 660, logical 784 x 330).

    Placeholder until the panel itself lands: it draws its background art and carries the public
    members the editor and the container use (their names and types are the contract). The
    pointers are set by their owners and cleared by them before the pointed-to controls go.
*/
class FXGUI : public juce::Component
{
public:
    explicit FXGUI (PluginProcessor& p);
    ~FXGUI() override = default;

    void paint (juce::Graphics& g) override;

    /** The editor's bypass button (not owned; null when the editor has not set it or has gone). */
    juce::ToggleButton* bypassButton = nullptr;
    LAFs::ButtonLAF powerLook { 0, false, false };
    juce::ToggleButton powerSwitch;
    /** The main panel's IPS SW and Tape SW selectors (not owned; set by the container). */
    MSlider* tapeSpeedSlider = nullptr;
    LAFs::ButtonLAF speedLook { 0, false, false };
    juce::ToggleButton speedSwitch;
    MSlider* tapeModeSlider = nullptr;
    juce::Image background;
    PluginProcessor& processor;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXGUI)
};
