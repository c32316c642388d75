#include "PresetManagerGui.h"

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "PresetStore.h"
#include "StateTree.h"

#include <limits>

namespace
{
    constexpr int markerRepaintIntervalMs = 500;
    constexpr int markerRestartDelayMs = 1000;
    constexpr int buttonReleaseMs = 100;

    // Shown while nothing is selected and the box's text is empty.
    const juce::String placeholderText { "\t  Default" };

    /** A value of the window that a load carries over, limited to its range (the file's value
        may be anything, and it is written back as a number). */
    float carriedValue (PluginProcessor& p, const juce::String& id)
    {
        const auto stored = p.getStateValue (id, ids::extraSection);
        return (float) (id == ids::vuScrew ? StateTree::readScrew (stored) : (double) StateTree::readSwitch (stored));
    }

    /** An asynchronous alert: a title and one line (both translated), and an OK button. */
    void showWarning (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (juce::translate (title))
                                          .withMessage (juce::translate (message))
                                          .withButton ("OK"),
                                      nullptr);
    }

    /** The stored preset index: a list position, or -1 (nothing) for a negative number. */
    int storedPresetIndex (PluginProcessor& p)
    {
        return StateTree::readInt (p.getStateValue (ids::presetIndex, ids::extraSection), -1, std::numeric_limits<int>::max(), 0);
    }

    /** The chosen file with the preset extension: Linux choosers do not add it. An extension
        written in another case is replaced, so the listing (which matches it exactly) sees the file. */
    juce::File withPresetExtension (const juce::File& chosen)
    {
        const auto name = chosen.getFileName();
        if (name.endsWith (ids::presetExtension))
            return chosen;
        if (name.endsWithIgnoreCase (ids::presetExtension) && name.length() > ids::presetExtensionLength)
            return chosen.getSiblingFile (name.dropLastCharacters (ids::presetExtensionLength) + ids::presetExtension);
        return chosen.getSiblingFile (name + ids::presetExtension);
    }
}

//==============================================================================
PresetManagerGui::PresetManagerGui (PluginProcessor& p)
    : processor (&p),
      presetFolder (p.presetFolder)
{
    presetCombo.onChange = [this] { updateItemActions(); };
    presetCombo.setLookAndFeel (&comboLook);
    presetCombo.addListener (this);
    comboLook.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xff000000));
    presetCombo.setTextWhenNothingSelected (placeholderText);
    presetCombo.setJustificationType (juce::Justification::left);
    addAndMakeVisible (presetCombo);

    const std::pair<juce::Button*, LAFs::ButtonLAF*> buttons[] = {
        { &saveButton, &saveLook }, { &saveAsButton, &saveAsLook }, { &previousButton, &previousLook }, { &nextButton, &nextLook }
    };
    for (auto [button, look] : buttons)
    {
        look->releaseMs = buttonReleaseMs;
        addBarButton (*button, *look);
    }

    refreshPresetList();

    startTimer (markerRepaintTimer, markerRepaintIntervalMs);
    startTimer (markerRestartTimer, markerRestartDelayMs);
}

PresetManagerGui::~PresetManagerGui()
{
    if (presetCombo.isPopupActive())
        presetCombo.hidePopup();

    presetCombo.setLookAndFeel (nullptr);
    for (auto* button : { &saveButton, &saveAsButton, &previousButton, &nextButton })
        button->setLookAndFeel (nullptr);
}

//==============================================================================
void PresetManagerGui::addBarButton (juce::Button& button, LAFs::ButtonLAF& look)
{
    button.setLookAndFeel (&look);
    addAndMakeVisible (button);
    button.addListener (this);
}

void PresetManagerGui::placeBarButton (float artX, float artW, juce::Button& button, LAFs::ButtonLAF& look)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    button.setBounds ((int) (artX * 0.5f * w / baseWidth), (int) (h * 0.0f / baseHeight),
                      (int) (artW * 0.5f * w / baseWidth), (int) (h * 19.0f / baseHeight));

    const auto bw = (float) button.getWidth(), bh = (float) button.getHeight();
    look.setImageBounds (bw, bh, bw, bh, bw * 0.5f, bh * 0.5f);
}

void PresetManagerGui::resized()
{
    const float w = (float) getWidth(), h = (float) getHeight();

    placeBarButton (0.0f, 70.0f, saveButton, saveLook);
    placeBarButton (76.0f, 22.0f, previousButton, previousLook);

    const int c = (int) (w * 125.0f / baseWidth), d = (int) (h * 19.0f / baseHeight);
    presetCombo.setBounds ((int) (w * 0.5f) - c / 2, (int) (h * 0.5f) - d / 2, c, d);

    placeBarButton (artWidth - 97.0f, 22.0f, nextButton, nextLook);
    placeBarButton (artWidth - 70.0f, 70.0f, saveAsButton, saveAsLook);
}

void PresetManagerGui::paintOverChildren (juce::Graphics& g)
{
    if (! (bool) processor->getStateValue (ids::redDotState, ids::extraSection))
        return;

    const float size = (float) getWidth() / 50.0f;
    g.setColour (juce::Colour (0xffff0000));
    g.fillEllipse (0.0f, 0.0f, size, size);
}

void PresetManagerGui::timerCallback (int timerID)
{
    if (timerID == markerRepaintTimer)
    {
        if (! isShowing())
            return;

        const int w = juce::jmin (getWidth(), (int) ((float) saveAsButton.getWidth() * 0.25f));
        const int h = juce::jmin (getHeight(), (int) ((float) saveAsButton.getHeight() / 3.0f));
        if (w > 0 && h > 0)
            repaint (0, 0, w, h);
    }
    else if (timerID == markerRestartTimer)
    {
        stopTimer (markerRestartTimer);
        processor->startModifiedMarkerTimer();
    }
}

//==============================================================================
void PresetManagerGui::clearModifiedMarker()
{
    processor->setStateValue (0, ids::redDotState, ids::extraSection);
    processor->modifiedPending.store (false);
}

bool PresetManagerGui::isMarkedModified()
{
    return (bool) processor->getStateValue (ids::redDotState, ids::extraSection) || processor->modifiedPending.load();
}

PresetManagerGui::MarkerBeforeSave PresetManagerGui::clearMarkerForSave()
{
    const MarkerBeforeSave before { isMarkedModified() };
    clearModifiedMarker();
    return before;
}

void PresetManagerGui::restoreMarkerAfterFailedSave (MarkerBeforeSave before)
{
    // The changes are still unsaved: the marker must not say otherwise.
    if (before.wasMarked)
        processor->setStateValue (1, ids::redDotState, ids::extraSection);
    repaint();
}

void PresetManagerGui::showSavingError()
{
    showWarning ("Error whilst saving", "Couldn't write to the specified file!");
}

void PresetManagerGui::takeCurrentGlobalOptions()
{
    for (const auto* id : { &ids::fxDim, &ids::colourBlind })
    {
        // A text is a stored value; -1 (an int) means there is none to take.
        const auto value = processor->getGlobalOption (*id, ids::extraSection);
        if (value.isString())
            processor->setStateValue (value, *id, ids::extraSection);
    }
}

//==============================================================================
juce::String PresetManagerGui::getCurrentPresetName()
{
    const juce::ScopedLock sl (processor->getStateLock());
    const auto& state = processor->getParameterState().state;

    if (! state.getChildWithName (ids::extraSection).isValid())
        return "Empty";

    for (const auto& child : state)
        if (child.getType().toString().equalsIgnoreCase (ids::extraSection)
            && child.getProperty ("id").toString() == ids::presetName)
            return child.getProperty ("value").toString();

    return "false";
}

void PresetManagerGui::setPresetName (const juce::String& name)
{
    const juce::ScopedLock sl (processor->getStateLock());
    auto& state = processor->getParameterState().state;

    for (auto child : state)
    {
        if (child.getType().toString().equalsIgnoreCase (ids::extraSection)
            && child.getProperty ("id").toString() == ids::presetName)
        {
            child.setProperty ("id", ids::presetName, nullptr);
            child.setProperty ("value", name, nullptr);
            return;
        }
    }

    // A state that never came from a preset file: the saved file carries its name all the same.
    StateTree::setValue (state, name, ids::presetName, ids::extraSection);
}

//==============================================================================
void PresetManagerGui::refreshPresetList()
{
    repaint();

    const auto list = processor->getPresetStore().refreshPresetList();

    presetCombo.clear (juce::sendNotificationAsync);
    for (int i = 0; i < list.size(); ++i)
        if (const auto name = PresetStore::presetNameOf (list[i]); name.isNotEmpty())
            presetCombo.addItem (name, i + 1);

    presetList = list;

    const int index = storedPresetIndex (*processor);
    const bool listed = juce::isPositiveAndBelow (index, presetList.size());
    presetCombo.setText (listed ? PresetStore::presetNameOf (presetList[index]) : juce::String(), juce::sendNotificationAsync);
    presetCombo.setSelectedId (presetCombo.getItemId (index), juce::sendNotificationAsync);
    rememberShownSelection();
}

void PresetManagerGui::showStoredPreset()
{
    // No notification: once the list has been used, a selection change would load the file.
    const int index = storedPresetIndex (*processor);
    const bool listed = juce::isPositiveAndBelow (index, presetList.size());
    presetCombo.setSelectedId (listed ? presetCombo.getItemId (index) : 0, juce::dontSendNotification);
    rememberShownSelection();
    updateItemActions();
    repaint();
}

void PresetManagerGui::updateItemActions()
{
    const int selected = presetCombo.getSelectedId();
    auto* menu = presetCombo.getRootMenu();
    if (menu == nullptr)
        return;

    for (juce::PopupMenu::MenuItemIterator it (*menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID != 0 && item.itemID == selected)
            item.action = [safe = juce::Component::SafePointer<PresetManagerGui> (this)] {
                if (safe != nullptr)
                    safe->comboBoxChanged (&safe->presetCombo);
            };
        else
            item.action = nullptr;
    }
}

void PresetManagerGui::comboBoxChanged (juce::ComboBox*)
{
    // The values that belong to this window, not to the preset.
    const float fx = carriedValue (*processor, ids::expandFx);
    const float low = carriedValue (*processor, ids::expandLowerBar);
    const float theme = carriedValue (*processor, ids::meterTheme);
    const float screw = carriedValue (*processor, ids::vuScrew);

    // The file the chosen item was built from: another instance may have changed the folder since.
    const int k = presetCombo.getSelectedId() - 1;
    if (! juce::isPositiveAndBelow (k, presetList.size()))
    {
        repaint();
        return;
    }

    juce::MemoryBlock data;
    const bool readable = PresetStore::readPresetFile (juce::File (presetList[k]), data);

    if (comboLook.loadArmed == 0)
    {
        // The list has not been used yet: the selection is only recorded.
        if (readable)
            processor->setStateValue (k, ids::presetIndex, ids::extraSection);
    }
    else
    {
        // A file that cannot be read or is refused loads nothing: the bar goes on showing the
        // preset that is loaded, so that a save never writes over a file the user did not get.
        if (! readable)
        {
            refuseChosenPreset();
            return;
        }

        processor->stopModifiedMarkerTimer();
        stopTimer (markerRestartTimer);
        processor->presetLoading.store (true);

        if (! processor->restoreState (data.getData(), (int) data.getSize()))
        {
            processor->presetLoading.store (false);
            startTimer (markerRestartTimer, markerRestartDelayMs);
            refuseChosenPreset();
            return;
        }

        processor->setStateValue ((double) fx, ids::expandFx, ids::extraSection);
        processor->setStateValue ((double) low, ids::expandLowerBar, ids::extraSection);
        processor->setStateValue ((double) theme, ids::meterTheme, ids::extraSection);
        processor->setStateValue ((double) screw, ids::vuScrew, ids::extraSection);
        // The file's own index entry may be missing or stale: the state names the preset chosen.
        processor->setStateValue (k, ids::presetIndex, ids::extraSection);

        clearModifiedMarker();
        presetLoaded = 1;

        // Every value member and side effect follows the loaded state, changed or not.
        processor->replayAllParameters();

        startTimer (markerRestartTimer, markerRestartDelayMs);
    }

    if (readable)
    {
        const auto name = getCurrentPresetName();
        if (! name.equalsIgnoreCase ("false"))
            presetCombo.setText (name, juce::sendNotificationAsync);
        rememberShownSelection();
    }

    repaint();
}

void PresetManagerGui::rememberShownSelection()
{
    shownSelection = { presetCombo.getSelectedId(), presetCombo.getText() };
}

void PresetManagerGui::refuseChosenPreset()
{
    if (shownSelection.itemId != 0 && presetCombo.indexOfItemId (shownSelection.itemId) >= 0)
        presetCombo.setSelectedId (shownSelection.itemId, juce::dontSendNotification);
    else
        presetCombo.setText (shownSelection.text, juce::dontSendNotification);
    updateItemActions();
    repaint();

    showWarning ("Error whilst loading", "Couldn't read the specified preset!");
}

//==============================================================================
void PresetManagerGui::buttonClicked (juce::Button* button)
{
    if (button == &saveButton)
    {
        saveOverSelectedPreset();
    }
    else if (button == &saveAsButton)
    {
        repaint();
        showSaveDialog();
    }
    else if (button == &previousButton)
    {
        if (const int id = presetCombo.getSelectedId(); id > 1)
            stepTo (id - 1);
    }
    else if (button == &nextButton)
    {
        if (const int id = presetCombo.getSelectedId(); id < presetCombo.getNumItems())
            stepTo (id + 1);
    }
}

void PresetManagerGui::stepTo (int itemId)
{
    // Loaded here and only here: a change notification would load again, and after a refused
    // file it would reload the preset the bar went back to.
    rememberShownSelection();
    comboLook.loadArmed = 1;
    presetCombo.setSelectedId (itemId, juce::dontSendNotification);
    comboBoxChanged (&presetCombo);
    updateItemActions();
}

void PresetManagerGui::saveOverSelectedPreset()
{
    // Nothing selected: there is no file to save over, and nothing may look saved.
    const int selected = presetCombo.getSelectedId();
    if (! juce::isPositiveAndBelow (selected - 1, presetList.size()))
        return;

    setPresetName (presetCombo.getItemText (presetCombo.getSelectedItemIndex()));
    takeCurrentGlobalOptions();
    const auto marker = clearMarkerForSave();
    repaint();

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    if (! processor->getPresetStore().writePresetFile (juce::File (presetList[selected - 1]), block))
    {
        restoreMarkerAfterFailedSave (marker);
        showSavingError();
        return;
    }

    presetLoaded = 1;
}

//==============================================================================
void PresetManagerGui::showSaveDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> (juce::translate ("Save Current Preset"), presetFolder,
                                                       "*" + ids::presetExtension, true);

    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
        | juce::FileBrowserComponent::warnAboutOverwriting;

    fileChooser->launchAsync (flags, [safe = juce::Component::SafePointer<PresetManagerGui> (this)] (const juce::FileChooser& chooser) {
        if (safe != nullptr)
            safe->savePresetToFile (chooser);
    });
}

void PresetManagerGui::savePresetToFile (const juce::FileChooser& chooser)
{
    const auto chosen = chooser.getResult();
    if (chosen == juce::File())
        return;

    saveAs (chosen);
}

void PresetManagerGui::saveAs (const juce::File& chosen)
{
    const auto target = withPresetExtension (chosen);

    // Listings take names beginning with "." for leftover temporary files.
    if (target.getFileName().startsWithChar ('.'))
    {
        showSavingError();
        return;
    }

    // The dialog asked about the name it was given; a name that gained the extension is a
    // different file, so ask again before replacing it.
    if (target != chosen && target.exists())
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (juce::translate ("File already exists"))
                                          .withMessage (juce::translate ("There's already a file called: FLNM")
                                                            .replace ("FLNM", target.getFullPathName())
                                                        + "\n\n" + juce::translate ("Are you sure you want to overwrite it?"))
                                          .withButton (juce::translate ("Overwrite"))
                                          .withButton (juce::translate ("Cancel")),
                                      [safe = juce::Component::SafePointer<PresetManagerGui> (this), target] (int result) {
                                          if (safe != nullptr && result == 1)
                                              safe->writeSaveAs (target);
                                      });
        return;
    }

    writeSaveAs (target);
}

void PresetManagerGui::writeSaveAs (const juce::File& target)
{
    setPresetName (PresetStore::presetNameOf (target.getFullPathName()));
    takeCurrentGlobalOptions();
    const auto marker = clearMarkerForSave();

    juce::MemoryBlock block;
    processor->getStateInformation (block);

    if (! processor->getPresetStore().writePresetFile (target, block))
    {
        restoreMarkerAfterFailedSave (marker);
        showSavingError();
        return;
    }

    refreshPresetList();

    // Only a file of the preset folder becomes the current preset; one saved elsewhere is a copy.
    int index = -1;
    for (int i = 0; i < presetList.size() && index < 0; ++i)
        if (juce::File (presetList[i]) == target)
            index = i;

    juce::MemoryBlock data;
    if (index < 0 || ! PresetStore::readPresetFile (target, data))
        return;

    processor->setStateInformation (data.getData(), (int) data.getSize());
    processor->setStateValue (index, ids::presetIndex, ids::extraSection);
    processor->stateChanged.store (true);
    presetCombo.setSelectedId (index + 1, juce::sendNotificationAsync);
    rememberShownSelection();
    clearModifiedMarker();
}
