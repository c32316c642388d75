#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>

#include "BarGUI.h"
#include "ButtonLAF.h"
#include "FXGUI.h"
#include "MSlider.h"
#include "ParameterBindings.h"
#include "MainGUI.h"
#include "PanelSupport.h"
#include "PluginProcessor.h"
#include "ShowingWatcher.h"
#include "SliderLAF.h"
#include "TransitionComponent.h"

/**
    The container that fills the editor window: under a thin top strip it stacks the tape FX
    panel, the main panel and the lower bar, with the two expand tabs that open and close the
    outer two, the Hiss knob and its lamp, and the wiring between the main panel's tape switches
    and the tape FX panel.

    Layout, in logical units of base height E = processor.editorHeight: top strip 0 .. 25, tape FX
    panel 25 .. 355 (when open), main panel below it (255 high), lower bar below that (177 high,
    when open; closed, a 20-unit wood strip is left under the main panel).

    Audition (timer 8, every 20 ms): while Ctrl and Alt are both held with the mouse over (or
    dragging) one of thirteen knobs, that knob's parameter is switched off in the processor and
    the knob greys out (alpha 0.5, disabled). Releasing both keys restores every knob switched off
    this way; so does destroying the container, so the sound never stays changed with no editor.

    Message thread only.
*/
class PluginGUI : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::MultiTimer
{
public:
    explicit PluginGUI (PluginProcessor& p);
    ~PluginGUI() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider* slider) override;
    void timerCallback (int timerID) override;

    /** Switches a listed control's parameter off (Ctrl+Alt held and the mouse over it). */
    void engageAudition (juce::Component& control);
    /** Switches it on again once neither Ctrl nor Alt is held. */
    void releaseAudition (juce::Component& control);

    /** The thirteen audition controls, in the order they are checked. */
    std::array<juce::Component*, 13> auditionControls();

    /** Where the modifier keys come from (the keyboard's real-time state unless set; tests
        set it). */
    std::function<juce::ModifierKeys()> modifierSource;

    /** Timer id of the audition check. */
    static constexpr int auditionTimer = 8;

    //==============================================================================
    PluginProcessor& processor;

    LAFs::ButtonLAF fxExpandLook { 46 };
    juce::ToggleButton fxExpandToggle;
    LAFs::ButtonLAF lowBarExpandLook { 47 };
    juce::ToggleButton lowBarExpandToggle;

    /** The fade over the window while it changes height; the editor adds it to itself. */
    TransitionComponent transition;

    FXGUI fxPanel;
    MainGUI mainPanel;
    BarGUI lowerBar;

    juce::Image hissLampImage;
    juce::Rectangle<float> hissLampArea;
    LAFs::SliderLAF hissLook { 9, 0 };
    MSlider hissSlider { "kx_k507_hiss_sldr" };
    juce::Image topStripImage;
    juce::Image woodStripImage;

    /** Expand states used when the state holds none: tape FX panel open, lower bar closed. */
    int defaultFxOpen = 1, defaultLowBarOpen = 0;

    ParameterBindings bindings;

private:
    void setupButton (juce::Button& button, LAFs::ButtonLAF& look);
    void setupSlider (juce::Slider& slider, LAFs::SliderLAF& look);
    /** Base height and expand states for the layout. */
    float baseHeight() const noexcept;
    int fxOpen() const noexcept { return fxExpandToggle.getToggleState() ? 1 : 0; }
    int lowBarOpen() const noexcept { return lowBarExpandToggle.getToggleState() ? 1 : 0; }
    /** Where the Hiss lamp belongs at the current size and layout. */
    juce::Rectangle<float> hissLampBounds() const noexcept;
    juce::ModifierKeys modifierKeys() const;
    void engageAudition (juce::Component& control, juce::ModifierKeys mods);
    /** Switches on again every control this container switched off. */
    void releaseAllAuditions();
    void releaseAudition (juce::Component& control, juce::ModifierKeys mods);

    /** Starts the key check when the container can be seen; stops it and switches every
        auditioned control on again when it cannot (no key release would be seen meanwhile). */
    void setKeyCheckRunning (bool shouldRun);

    // Controls this container switched off, so teardown can switch them on again.
    juce::StringArray auditionedIds;

    // A hidden or minimised window (the editor or any parent hidden) stops the key check too.
    ShowingWatcher showingWatcher { *this, [this] (bool showing) { setKeyCheckRunning (showing); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGUI)
};
