#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "ParameterBindings.h"
#include "ParameterIds.h"
#include "PanelSupport.h"
#include "SizedArt.h"
#include "SliderLAF.h"

class PluginProcessor;

/**
    The lower bar: the lo-fi, modulation and tape-echo sections, every control bound to its host
    parameter. The section lamps go dark under Bypass or Tape SW, the dependent controls of a
    section look switched off while their section is off, and the whole bar darkens while Tape SW
    is on.

    Timers (only while the bar is on screen): 0 updates the lamps (200 ms), 8 runs the darkening
    (25 ms; it repaints only while the level moves).
*/
class BarGUI : public juce::Component,
               public juce::Button::Listener,
               public juce::Slider::Listener,
               public juce::MultiTimer
{
public:
    explicit BarGUI (PluginProcessor&);
    ~BarGUI() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    enum TimerIds {
        lampTimer = 0, ///< section lamps follow Bypass and Tape SW
        dimTimer = 8   ///< the darkening while Tape SW is on
    };

    static constexpr float maxDimLevel = 0.4f;
    static constexpr float dimStep = 0.05f;

    /** Opacity of the darkening, 0 to maxDimLevel. */
    float getDimLevel() const noexcept { return dimLevel; }
    /** The darkened rectangle at the current size. */
    juce::Rectangle<float> getDimArea() const noexcept;

private:
    float dimLevel = 0.0f;
    PluginProcessor& processor;
    SizedArt background { K507_STRIP (_K507_background_lowfx_png, 1) };

public:
    LAFs::ButtonLAF modeAreaLook { 0 };
    LAFs::ButtonLAF lofiLook { 3 };
    MToggleButton lofiSwitch { ids::lofiSwitch };
    LAFs::SliderLAF lofiRangeLook { 23, 0 };
    MSlider lofiRangeKnob { ids::lofiRange };
    LAFs::ButtonLAF modulationLook { 3 };
    MToggleButton modulationSwitch { ids::modulationSwitch };
    LAFs::SliderLAF modModeLook { 27, 0 };
    MSlider modModeKnob { ids::modulationMode };
    juce::ToggleButton modeZeroArea, modeOneArea;
    LAFs::ButtonLAF flangeLook { 51 };
    MToggleButton flangeSwitch { ids::flange };
    LAFs::SliderLAF flutterLook { 24, 0 };
    MSlider flutterKnob { ids::flutter };
    LAFs::SliderLAF wowLook { 24, 0 };
    MSlider wowKnob { ids::wow };
    LAFs::ButtonLAF dlyLook { 3 };
    MToggleButton dlySwitch { ids::delaySwitch };
    LAFs::SliderLAF dlyIpsLook { 14, 1 };
    MSlider dlyIpsKnob { ids::delaySpeed };
    LAFs::SliderLAF dlyFbLook { 25, 0 };
    MSlider dlyFbKnob { ids::delayFeedback };
    LAFs::SliderLAF dlyOffsetLook { 25, 0 };
    MSlider dlyOffsetKnob { ids::delayOffset };
    LAFs::SliderLAF dlyBlendLook { 26, 0 };
    MSlider dlyBlendKnob { ids::delayBlend };
    LAFs::SliderLAF dlyLpLook { 9, 0 };
    MSlider dlyLpKnob { ids::delayLowPass };
    LAFs::SliderLAF dlyHpLook { 9, 0 };
    MSlider dlyHpKnob { ids::delayHighPass };

private:
    void setupSwitch (juce::Button& button, juce::LookAndFeel& look, bool clickNow);
    void setupKnob (MSlider& knob, LAFs::SliderLAF& look);
    void updateLamps();
    void stepDimming();
    void showingChanged (bool showing);
    bool tapeIsOn() const noexcept;

    const std::atomic<float>* tapeModeValue = nullptr;
    const std::atomic<float>* bypassValue = nullptr;

    ParameterBindings bindings;

    ShowingWatcher visibility { *this, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarGUI)
};
