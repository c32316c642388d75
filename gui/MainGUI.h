#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <vector>

#include "ButtonLAF.h"
#include "IOMeter.h"
#include "MSlider.h"
#include "MToggleButton.h"
#include "ParameterBindings.h"
#include "PanelSupport.h"
#include "ShowingWatcher.h"
#include "SliderLAF.h"
#include "SliderLinker.h"

class PluginProcessor;

/**
    The machine's front panel: the two VU meters, Input and Output with their link, the shelf and
    bias switches with their knobs, the three tape lamp groups (Tape SW, Formula SW, IPS SW), the
    shelf-position switch with its two hot spots and the screw that trims the needles.

    Every control that stands for a host parameter is bound to it by an attachment; the panel adds
    what no attachment gives: the Input/Output link, the VU theme (a click on a meter) and the screw,
    both kept as state values and global options, lamps that go dark under Bypass and Tape SW,
    the meters' level getters, and a heartbeat (timer 0) that turns the editor's state-value writes
    into a change of the hidden "InfoDump" parameter, so the host learns the state changed.

    Artwork 1568 x 510, logical size 784 x 255; children are laid out from the current size.
    Message thread only; the processor is read through its atomics and accessors.
*/
class MainGUI : public juce::Component,
                public juce::Button::Listener,
                public juce::Slider::Listener,
                public juce::MultiTimer
{
public:
    explicit MainGUI (PluginProcessor& p);
    ~MainGUI() override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback (int timerID) override;

    /** Brings the link up to date after the state was replaced (preset load, A/B switch): the
        switch takes the stored state and the movement is re-based whether or not it changed. */
    void refreshLinkFromState();

    static constexpr int baseWidth = 784, baseHeight = 255;
    enum TimerIds { heartbeatTimer = 0 };

    //==============================================================================
    // The controls, in building order. The editor (state refresh, options menu, colour-blind
    // artwork), PluginGUI (tape FX panel, audition) and the tests reach them directly.
    juce::Image backgroundImage;
    juce::Image vuOffImage;
    juce::Image vuClassicImage;

    PluginProcessor& processor;

    LAFs::ButtonLAF hotSpotLook { 0 };
    juce::ToggleButton infoDumpButton;

    meters::IOMeter leftMeter, rightMeter;

    LAFs::SliderLAF inputLook { 3, 0 };
    MSlider inputSlider;
    LAFs::SliderLAF outputLook { 2, 0 };
    MSlider outputSlider;
    LAFs::ButtonLAF linkLook { 33 };
    juce::ToggleButton linkButton;
    LAFs::ButtonLAF lowShelfLook { 2 };
    MToggleButton lowShelfButton;
    LAFs::SliderLAF lowShelfGainLook { 10, 0 };
    MSlider lowShelfGainSlider;
    LAFs::ButtonLAF highShelfLook { 2 };
    MToggleButton highShelfButton;
    LAFs::SliderLAF highShelfGainLook { 11, 0 };
    MSlider highShelfGainSlider;
    LAFs::ButtonLAF lowBiasLook { 2 };
    MToggleButton lowBiasButton;
    LAFs::SliderLAF lowBiasRangeLook { 10, 0 };
    MSlider lowBiasSlider;
    LAFs::ButtonLAF highBiasLook { 2 };
    MToggleButton highBiasButton;
    LAFs::SliderLAF highBiasRangeLook { 11, 0 };
    MSlider highBiasSlider;
    LAFs::SliderLAF tapeModeLook { 18, 1 };
    MSlider tapeModeSlider;
    LAFs::SliderLAF tapeFormulaLook { 20, 1 };
    MSlider tapeFormulaSlider;
    LAFs::SliderLAF tapeSpeedLook { 19, 1 };
    MSlider tapeSpeedSlider;
    LAFs::SliderLAF shelfPositionLook { 21, 0 };
    MSlider shelfPositionSlider;
    MToggleButton shelfPositionUpButton, shelfPositionDownButton;
    SliderLinker sliderLinker;
    MToggleButton meterThemeButton;
    LAFs::SliderLAF vuScrewLook { 29, 0 };
    MSlider vuScrewSlider;

private:
    /** The 15 bindings in creation order (released in reverse, before any control goes). */
    ParameterBindings createAttachments();
    void setupSlider (juce::Slider&, juce::LookAndFeel&);
    void setupButton (juce::Button&, juce::LookAndFeel&);
    void applyMeterTheme();
    void updateOverlayLevels();
    void storeScrew();
    void showingChanged (bool showing);

    /** What the cached faces were drawn for. */
    struct FaceKey
    {
        int width = 0, height = 0;
        float scale = 0.0f;
        bool bypassed = false, classic = false;
        const void* background = nullptr;
        const void* off = nullptr;
        const void* classicFaces = nullptr;

        bool operator== (const FaceKey& o) const noexcept
        {
            return width == o.width && height == o.height && scale == o.scale && bypassed == o.bypassed
                && classic == o.classic && background == o.background && off == o.off && classicFaces == o.classicFaces;
        }
    };
    /** The background, then the power-off or classic faces the state calls for. */
    void paintFaces (juce::Graphics&, bool bypassed) const;

    bool screwPressed = false;
    juce::Image faceCache;
    FaceKey faceKey;
    std::atomic<float>* bypassValue = nullptr;
    // The heartbeat rests while the panel cannot be seen, and catches up when it shows again.
    ShowingWatcher showingWatcher { *this, [this] (bool showing) { showingChanged (showing); } };

    // Made last, after every control; the destructor releases them first.
    ParameterBindings attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainGUI)
};
