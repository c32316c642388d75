#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "PanelSupport.h"
#include "SizedArt.h"
#include "TapeFXAnimation.h"

class PluginProcessor;

/**
    The tape FX panel: the deck picture above the main panel, with eight transport lamps and four
    invisible switches over its artwork (power = not Bypass, the 30 IPS speed, PRE = Tape SW on,
    SYNC = Tape SW off). The switches work through the controls of the editor and the main panel;
    the panel itself never writes the processor.

    Timer 0 (250 ms, only while on screen) repaints the lamps whose state changed.
*/
class FXGUI : public juce::Component,
              public juce::Button::Listener,
              public juce::Slider::Listener,
              public juce::MultiTimer
{
public:
    explicit FXGUI (PluginProcessor&);
    ~FXGUI() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void timerCallback (int timerID) override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paintOverChildren (juce::Graphics&) override {}
    void sliderValueChanged (juce::Slider*) override {}

    enum Lamp { power,
                ips30,
                load,
                pre,
                play,
                record,
                stop,
                sync,
                numLamps };

    /** Whether a lamp is lit for the current parameters and transport. */
    bool isLampLit (int lamp) const;

    /** The editor's bypass button (set by the editor; the editor destroys it first). */
    juce::Component::SafePointer<juce::ToggleButton> bypassButton;
    LAFs::ButtonLAF powerLook { 0 };
    juce::ToggleButton powerSwitch;
    /** The main panel's IPS SW slider (set by the container). */
    juce::Component::SafePointer<MSlider> tapeSpeedSlider;
    LAFs::ButtonLAF speedLook { 0 };
    juce::ToggleButton speedSwitch;
    /** The main panel's Tape SW slider (set by the container). */
    juce::Component::SafePointer<MSlider> tapeModeSlider;
    LAFs::ButtonLAF preLook { 0 }, syncLook { 0 };
    juce::ToggleButton preButton, syncButton;

    const std::array<juce::Rectangle<float>, numLamps>& getLampAreas() const noexcept { return lampAreas; }
    TapeFXAnimation& getAnimation() noexcept { return animation; }

private:
    void setupButton (juce::ToggleButton& button, LAFs::ButtonLAF& look);
    void showingChanged (bool showing);

    SizedArt background { K507_STRIP (_K507_background_fx_png, 1) };
    std::array<SizedArt, numLamps> lampImages { { SizedArt (K507_STRIP (K507_LED_panel_POWER_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_30_IPS_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_LOAD_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_PRE_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_PLAY_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_RECORD_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_STOP_png, 1)),
                                                  SizedArt (K507_STRIP (K507_LED_panel_SYNC_png, 1)) } };
    std::array<juce::Rectangle<float>, numLamps> lampAreas {};
    std::array<bool, numLamps> lampShownLit {}; // as last painted
    PluginProcessor& processor;
    TapeFXAnimation animation;

    const std::atomic<float>* bypassValue = nullptr;
    const std::atomic<float>* ipsValue = nullptr;
    const std::atomic<float>* tapeModeValue = nullptr;

    ShowingWatcher visibility { *this, [this] (bool showing) { showingChanged (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FXGUI)
};
