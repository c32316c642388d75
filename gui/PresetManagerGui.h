#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ButtonLAF.h"
#include "ComboBoxLAF.h"

class PluginProcessor;

/**
    The preset bar at the top of the editor: save, previous, the list of presets, next, save as,
    and a small red dot over the save button while the current preset has unsaved changes.

    Choosing a preset loads its file into the processor's state; the panel expansions, the VU
    theme and the VU screw keep the values they had. Save writes the current state over the
    selected preset's file, save as asks for a new file, the arrows step through the list. The
    list is built from the preset folder (Default first, the rest sorted), and every rebuild
    stamps each file with its own name and position.

    Change notifications of the list load nothing until the user has reached the list (the popup
    has drawn an item, or an arrow was used; see LAFs::ComboBoxLAF::loadArmed): opening the editor
    only shows the state's preset.

    Every file is written with the preset store's checked write: a failed write leaves the file as
    it was, keeps the modified marker and says so ("Error whilst saving"). A chosen preset whose
    file cannot be read or holds no state the processor takes loads nothing: the selection and the
    stored preset index stay as they were, and the bar says so ("Error whilst loading").

    The editor holds it as presetBar, places it from artWidth x artHeight, watches presetLoaded
    (and clears it) and then calls clearModifiedMarker.

    Timers: 0 (500 ms) repaints the corner with the marker; 1 runs once, a second after
    construction and after every load, and starts the processor's modified-marker timer again.

    Message thread only. Callbacks that may arrive after the bar is gone (popup items, the file
    chooser, alerts) hold SafePointers.
*/
class PresetManagerGui : public juce::Component,
                         public juce::Button::Listener,
                         public juce::ComboBox::Listener,
                         public juce::MultiTimer
{
public:
    explicit PresetManagerGui (PluginProcessor& p);
    ~PresetManagerGui() override;

    enum TimerIds {
        markerRepaintTimer = 0, ///< 500 ms: repaints the corner where the marker shows
        markerRestartTimer = 1  ///< once, 1000 ms after a load: restarts the processor's marker timer
    };

    //==============================================================================
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    /** Loads the selected preset (once the list is armed); otherwise records the selection. */
    void comboBoxChanged (juce::ComboBox*) override;
    void timerCallback (int timerID) override;

    //==============================================================================
    /** Clears the marker in the state and the processor's pending mark. */
    void clearModifiedMarker();
    /** Lists, orders and stamps the preset folder, rebuilds the items and selects the state's
        preset. */
    void refreshPresetList();
    /** Shows the state's preset as selected, loading nothing (the state was replaced from
        elsewhere: the A/B switch). */
    void showStoredPreset();
    /** The state's preset name; "Empty" when the state has no "EXTRA" entry at all, "false"
        when it has no name entry. */
    juce::String getCurrentPresetName();
    /** Stores name as the state's preset name (adding the entry when the state has none). */
    void setPresetName (const juce::String& name);

    /** Opens the save-as dialog (asynchronous). */
    void showSaveDialog();
    /** The dialog's completion: saveAs with its result; nothing when it was cancelled. */
    void savePresetToFile (const juce::FileChooser& chooser);
    /** Saves the current state under a chosen file. A name without the preset extension gets it
        (asking before it overwrites a file of that name); a name beginning with "." is refused.
        A file inside the preset folder then becomes the selected preset. */
    void saveAs (const juce::File& chosen);

    void placeBarButton (float artX, float artW, juce::Button& button, LAFs::ButtonLAF& look);
    void addBarButton (juce::Button& button, LAFs::ButtonLAF& look);

    //==============================================================================
    juce::ComboBox presetCombo;
    /** 1 after every load and every save over a preset; the editor reads and clears it. */
    int presetLoaded = 0;

    LAFs::ButtonLAF saveLook { 25, LAFs::ButtonLAF::releasesItself };
    LAFs::ButtonLAF saveAsLook { 26, LAFs::ButtonLAF::blinksWhileOn | LAFs::ButtonLAF::releasesItself };
    LAFs::ButtonLAF previousLook { 27, LAFs::ButtonLAF::blinksWhileOn | LAFs::ButtonLAF::releasesItself };
    LAFs::ButtonLAF nextLook { 28, LAFs::ButtonLAF::blinksWhileOn | LAFs::ButtonLAF::releasesItself };

    PluginProcessor* processor;

    juce::ToggleButton saveButton, saveAsButton, previousButton, nextButton;

    LAFs::ComboBoxLAF comboLook;

    /** Where the save-as dialog starts. */
    juce::File presetFolder;
    /** Full paths the items were last built from: item id i + 1 stands for entry i. */
    juce::StringArray presetList;
    std::unique_ptr<juce::FileChooser> fileChooser;

    const float baseWidth = 225.0f, baseHeight = 19.0f;
    const float artWidth = 450.0f, artHeight = 38.0f;

private:
    /** Gives the selected item an action that loads it again, so choosing the shown preset in the
        popup reloads it; every other item has none (its selection change loads it). */
    void updateItemActions();
    void stepTo (int itemId);
    void saveOverSelectedPreset();
    void writeSaveAs (const juce::File& target);
    /** Takes the global options that live only in the preset files into the state, so a save
        never writes back an option value that has changed since the state was loaded. */
    void takeCurrentGlobalOptions();
    bool isMarkedModified();
    /** Clears the marker for a save; a failed save calls restore to put it back. */
    struct MarkerBeforeSave
    {
        bool wasMarked;
    };
    MarkerBeforeSave clearMarkerForSave();
    void restoreMarkerAfterFailedSave (MarkerBeforeSave before);
    void showSavingError();

    /** The selection the bar itself last made or confirmed (item id, or 0 and the shown text). A
        chosen file that cannot be read or is refused loads nothing and the bar shows this again,
        so the selection always names the loaded preset. */
    struct ShownSelection
    {
        int itemId = 0;
        juce::String text;
    };
    ShownSelection shownSelection;
    void rememberShownSelection();
    /** Shows shownSelection again and tells the user that the chosen preset could not be loaded
        ("Error whilst loading"). */
    void refuseChosenPreset();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManagerGui)
};
