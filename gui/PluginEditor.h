#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "ImageService.h"

#include <memory>

#include "ButtonLAF.h"
#include "MSlider.h"
#include "ParameterBindings.h"
#include "PluginGUI.h"
#include "PluginProcessor.h"
#include "PresetManagerGui.h"
#include "SliderLAF.h"
#include "VersionWindowGui.h"

/**
    The plug-in's editor window.

    It holds the panel container (PluginGUI) over the whole window and lays the top bar over it:
    options button, Bypass and Polarity Flip, the Stage Focus selector, Center SW, the preset bar
    and the A/B comparison, plus the small state button at the bottom right. It owns the window
    size (a fixed aspect ratio whose height follows the expanded panels, the width stored in the
    state and in the Default preset), the A/B comparison of two stored states, the About card over
    a blurred picture of the window, the refresh after a preset load and the colour-blind reload.

    Sizes: the logical width is 784; the base height (processor.editorHeight) is 787 with both
    panels open, 630 with the lower bar closed, 457 with the tape FX panel closed, 300 with both
    closed. The window is w x int (w * editorHeight / 784) for the stored width w.

    Timers (message thread; stopped while the editor is hidden): 0 every 100 ms and 8 every 50 ms
    for the editor's whole life; 18 for about three seconds after a panel expansion (repaints
    while the host settles the new size). Every tick first applies a pending About change.

    Threads: message thread only. The editor reads meters and flags only through the processor's
    atomics; the state calls it makes take the state lock, which the audio thread never takes.

    The options menu (showOptionsMenu and the methods after it) lives in PluginEditorMenu.cpp.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::Button::Listener,
                     public juce::Slider::Listener,
                     public juce::MultiTimer
{
public:
    explicit PluginEditor (PluginProcessor& p);
    ~PluginEditor() override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    int getControlParameterIndex (juce::Component& component) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider*) override {}
    void timerCallback (int timerID) override;

    //==============================================================================
    /** Places a child of the editor from an art rectangle (base height editorHeight). */
    void setArtBounds (float x, float y, float w, float h, juce::Component& child);
    void setArtBounds (float x, float y, float w, float h, juce::Button& button, LAFs::ButtonLAF& look);
    void setArtBounds (float x, float y, float w, float h, juce::Slider& knob, LAFs::SliderLAF& look);

    /** Takes the stored width and panel states: editorHeight, the expand toggles and the size. */
    void applyStoredSize();
    /** applyStoredSize, then the resize limits, the layout pass and the fixed aspect ratio. */
    void initialiseSizeLimits();
    /** The transition's action after an expand toggle: new height, stored width, new limits. */
    void applyPanelExpansion();
    /** Brings the state-tree controls up to date (after a preset load or an A/B switch). */
    void refreshFromState();
    /** Stores the current width in the state and raises stateChanged. */
    void storeWidth();
    /** Shows or hides the top bar and the panels (the About card hides them). */
    void setPanelsVisible (bool shouldBeVisible);
    /** Takes a blurred picture of the window and asks for the About card at the next tick. */
    void showAboutOverlay();

    /** The window's size limits for a layout of base height E on displays whose user areas
        span `displays`: minimum 784 x int (E), maximum 90 % of the displays, never below the
        minimum (an empty span, with no display, gives the minimum). widestWindow is the widest
        window whose height, at the fixed aspect ratio, also stays within the maximum height. */
    struct SizeLimits
    {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0, widestWindow = 0;
    };
    static SizeLimits sizeLimitsFor (juce::Rectangle<int> displays, float baseHeight) noexcept;
    /** The limits on the current displays at the current editorHeight. */
    SizeLimits sizeLimits() const;
    /** A stored width (from state, a project or a preset file: untrusted) as a window width: a
        width that is missing, not a number, infinite or not above 0 gives 784; any other is
        limited to minWidth .. widestWindow before it becomes an int. */
    int limitedWidth (const juce::var& storedWidth) const;

    //==============================================================================
    // Options menu (PluginEditorMenu.cpp).
    /** The options button's click: resets the tape engine's settings and opens the menu. */
    void showOptionsMenu();
    /** The menu's completion (0 = dismissed). */
    void handleMenuResult (int result);
    /** Fills userGuidePaths (once, from the constructor). */
    void buildUserGuidePaths();
    /** Opens a user guide, or shows the missing-file dialog. */
    void openUserGuide (juce::File file);
    void showMissingFileDialog();

    //==============================================================================
    /** Declared first, so it goes last: lets go of the whole images the editor's parts held. */
    struct ImageRelease
    {
        ~ImageRelease() { ImageService::shared().releaseUnused(); }
    } imageRelease;

    PluginProcessor& processor;

    LAFs::ButtonLAF optionsButtonLook { 21, LAFs::ButtonLAF::releasesItself };
    juce::ToggleButton optionsButton;

    PluginGUI pluginGUI;

    juce::PopupMenu optionsMenu;

    juce::Image overlayImage;
    juce::Colour overlayColour { 0xff232323 };

    VersionWindowGui versionWindow;

    juce::StringArray userGuidePaths;

    LAFs::ButtonLAF bypassLook { 5 };
    juce::ToggleButton bypassButton { "kx_k507_bypass_btn" };
    LAFs::ButtonLAF polarityLook { 6 };
    juce::ToggleButton polarityButton { "kx_k507_pol_btn" };
    LAFs::ButtonLAF hissDimLook { 0 };
    juce::ToggleButton hissDimButton { "kx_k507_hissdim_sldr" };
    LAFs::SliderLAF stageFocusLook { 28, 2 };
    MSlider stageFocusSlider { "kx_k507_widener_sldr" };
    LAFs::ButtonLAF centreLook { 52 };
    juce::ToggleButton centreButton { "kx_k507_widenerstage_sldr" };

    PresetManagerGui presetBar;

    LAFs::ButtonLAF abSwitchLook { 19 };
    juce::ToggleButton abSwitch;
    LAFs::ButtonLAF abCopyLook { 20, LAFs::ButtonLAF::releasesItself };
    juce::ToggleButton abCopyButton;
    LAFs::ButtonLAF stateButtonLook { 29, LAFs::ButtonLAF::releasesItself };
    juce::ToggleButton stateButton;

    ParameterBindings bindings;

    /** Timer ids. */
    enum TimerIds {
        aboutTimer = 0,   ///< 100 ms: applies About changes only
        refreshTimer = 8, ///< 50 ms: preset-load refresh and colour-blind reload
        settleTimer = 18  ///< after an expansion: 27 repaints at 100 .. 126 ms
    };

private:
    void setupButton (juce::Button& button, LAFs::ButtonLAF& look, bool clickNow = false);
    void setupSlider (juce::Slider& slider, LAFs::SliderLAF& look);
    void applyAboutState();
    void reloadColourBlindArt();
    void switchAB (bool toB);
    void startPanelTransition();
    bool mainBusIsStereo() const;

    // The typeface the editor installs as the default sans-serif one; held so it outlives every
    // text drawn with it.
    juce::Typeface::Ptr editorTypeface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
