// The preset bar: listing, loading, saving and stepping through presets on a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "GuiHarness.h"
#include "ParameterIds.h"
#include "PresetManagerGui.h"
#include "PresetStore.h"
#include "ProcessWideFlags.h"
#include "ScopedTmpfs.h"
#include "TestStateBlocks.h"

namespace
{
    /** A preset file's root: Output and Hiss Dim values, its name and any further EXTRA entries. */
    juce::String presetText (const juce::String& name, float output, const juce::String& extras = {})
    {
        // The pieces are joined without XML escaping, so name and extras must already be valid XML
        // text. Output is written with one decimal, so -6 becomes "-6.0". Hiss Dim is 0 in each
        // such file, which the replay checks depend on.
        return "<K507><PARAM id=\"" + ids::output + "\" value=\"" + juce::String (output, 1) + "\"/>"
                                                                                               "<PARAM id=\""
            + ids::hissDim + "\" value=\"0.0\"/>"
                             "<EXTRA id=\""
            + ids::presetName + "\" value=\"" + name + "\"/>" + extras + "</K507>";
    }

    // Returns one entry as text, so several can be added together and passed as the extras of a
    // preset.
    juce::String extra (const juce::String& id, const juce::String& value)
    {
        return "<EXTRA id=\"" + id + "\" value=\"" + value + "\"/>";
    }

    /** Every modal component that is an alert or dialog window, by title. */
    juce::Component* findModal (const juce::String& title)
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* c = modal.getModalComponent (i); c != nullptr && c->getName() == title)
                return c;
        return nullptr;
    }

    /** Whether an alert's message is text (an alert describes itself as "title. message"). */
    bool says (juce::Component& alert, const juce::String& text)
    {
        return alert.getDescription() == alert.getName() + ". " + text;
    }

    /** Closes every alert and dialog, answering with result. */
    void closeModals (int result = 0)
    {
        // Each open window gets the same answer. For the overwrite question 1 means Overwrite and
        // 0 means Cancel; for plain messages the value does not matter to these tests.
        auto& modal = *juce::ModalComponentManager::getInstance();
        while (modal.getNumModalComponents() > 0)
        {
            modal.getModalComponent (0)->exitModalState (result);
            guitest::pump();
        }
    }

    // Only files directly in the folder that carry the preset extension are taken, so a lock file
    // or other helper file does not disturb a comparison. Sorting by name makes two results
    // comparable whatever order the folder lists them in.
    std::map<juce::String, std::string> folderBytes (const juce::File& folder)
    {
        std::map<juce::String, std::string> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension))
            files[f.getFileName()] = teststate::fileByteString (f);
        return files;
    }

    juce::String fileEntry (const juce::File& file, const juce::String& id)
    {
        const auto xml = teststate::fileXml (file);
        // An unreadable file gives a text that no expected value equals, so the check fails with a
        // clear message instead of dereferencing null.
        return xml != nullptr ? teststate::entryValue (*xml, "EXTRA", id) : juce::String ("<unreadable>");
    }
}

// Works on one processor and at most one bar. The bar is not opened by SetUp, because many tests
// must first write the presets that it lists.
class PresetBar : public guitest::EditorFixture
{
protected:
    void TearDown() override
    {
        // Dialogs are answered while the bar still exists, and the bar, which was built on the
        // processor, goes before the base fixture ends.
        closeModals();
        bar.reset();
        guitest::EditorFixture::TearDown();
    }

    juce::File presetFile (const juce::String& name)
    {
        return plugin().presetFolder.getChildFile (name + ids::presetExtension);
    }

    void writePreset (const juce::String& name, float output, const juce::String& extras = {})
    {
        teststate::writePreset (presetFile (name), presetText (name, output, extras));
    }

    /** Default (Output -6), A (1), b (2): the list Default, A, b. */
    void writeThreePresets()
    {
        writePreset ("Default", -6.0f);
        writePreset ("A", 1.0f);
        writePreset ("b", 2.0f);
    }

    PresetManagerGui& openBar()
    {
        // The new bar is fully built before the old one is destroyed, so for a moment both exist.
        // A reference from an earlier call dangles afterwards; take the returned one again.
        bar = std::make_unique<PresetManagerGui> (plugin());
        bar->setSize (450, 38);
        guitest::pump();
        return *bar;
    }

    /** Chooses an item as the popup does once the user has opened it (the load runs at once;
        pumping then delivers what it posted). */
    void choose (int itemId, bool pumpAfterwards = true)
    {
        // Arming is what allows a changed selection to load, so it has to come before the
        // selection. JUCE sends no change when the id is already selected, so choosing the shown
        // item this way does nothing; tests that need a load first move to another item.
        bar->comboLook.loadArmed = 1;
        bar->presetCombo.setSelectedId (itemId, juce::sendNotificationSync);
        if (pumpAfterwards)
            guitest::pump();
    }

    float output() { return plugin().getParameterState().getRawParameterValue (ids::output)->load(); }

    void setOutput (float db)
    {
        auto* p = plugin().getParameterState().getParameter (ids::output);
        // The host-side setter expects a value from 0 to 1, so the decibels are converted through
        // the parameter's own range.
        p->setValueNotifyingHost (p->convertTo0to1 (db));
    }

    juce::var state (const juce::String& id) { return plugin().getStateValue (id, ids::extraSection); }

    PluginProcessor& plugin() { return processor(); }

    std::unique_ptr<PresetManagerGui> bar;
};

//==============================================================================
TEST_F (PresetBar, ListsDefaultFirstThenByNameAndSelectsTheStoredIndexWithoutLoading)
{
    // The files are written out of order to show that the list is sorted. By plain character codes
    // "_x" (95) would fall between "A" (65) and "b" (98); the expected list has it last.
    writePreset ("b", 2.0f);
    writePreset ("A", 1.0f);
    writePreset ("_x", 3.0f);

    // The state's index picks the item; the state's name is then shown (and selects its item).
    struct Case
    {
        juce::var storedIndex;
        juce::String name;
        int selectedId;
        juce::String text;
    };
    // The stored index counts from 0 and combo box ids from 1: "2.0" selects id 3 and 3 selects id
    // 4. Index 9 would be id 10 in a list of four, so nothing is selected.
    const Case cases[] = {
        { {}, "Default", 1, "Default" }, // "Invalid Tree!!" reads as 0
        { "2.0", "b", 3, "b" },
        { 3, "_x", 4, "_x" },
        { 9, "Gone", 0, "" }, // outside the list: nothing selected, the placeholder shows
    };

    for (const auto& c : cases)
    {
        if (! c.storedIndex.isVoid())
            plugin().setStateValue (c.storedIndex, ids::presetIndex, ids::extraSection);
        plugin().setStateValue (c.name, ids::presetName, ids::extraSection);
        // Both values act as markers that no preset here contains: loading any file would change
        // Output to that file's number, and a replay of Hiss Dim would set the flag to 0.
        setOutput (-1.5f);
        hissDimEnabled.store (0.5f);

        auto& b = openBar();
        SCOPED_TRACE (c.storedIndex.toString());

        juce::StringArray names;
        for (int i = 0; i < b.presetCombo.getNumItems(); ++i)
            names.add (b.presetCombo.getItemText (i));
        EXPECT_EQ (names, (juce::StringArray { "Default", "A", "b", "_x" }));
        EXPECT_EQ (b.presetCombo.getSelectedId(), c.selectedId);
        EXPECT_EQ (b.presetCombo.getText(), c.text);
        EXPECT_EQ (b.presetCombo.getTextWhenNothingSelected(), "\t  Default");

        // Opening the bar loads nothing: the state keeps its values and nothing is replayed.
        EXPECT_FLOAT_EQ (output(), -1.5f);
        EXPECT_FLOAT_EQ (hissDimEnabled.load(), 0.5f);
        EXPECT_EQ (b.presetLoaded, 0);
        // Each file is stamped with its place in the list.
        EXPECT_EQ (fileEntry (presetFile ("b"), ids::presetName), "b");
    }
    // The flag outlives this test, so it is put back for the ones that follow.
    hissDimEnabled.store (0.0f);
}

TEST_F (PresetBar, LoadingReplaysEveryParameterAndKeepsTheWindowsFourValues)
{
    // File and state hold different values, so each result shows where it came from: the file says
    // 1 (0.25 for the screw) and the state below says 2 (4.5 for the screw). The panels, the theme
    // and the screw keep the state's value, while link takes the file's 1.
    writePreset ("A", 4.0f, extra (ids::expandFx, "1") + extra (ids::expandLowerBar, "1") + extra (ids::meterTheme, "1") + extra (ids::vuScrew, "0.25") + extra (ids::link, "1") + extra (ids::redDotState, "1"));
    auto& b = openBar();

    for (const auto& [id, value] : { std::pair<juce::String, juce::var> { ids::expandFx, 2 }, { ids::expandLowerBar, 2 }, { ids::meterTheme, 2 }, { ids::vuScrew, 4.5 }, { ids::link, 2 }, { ids::redDotState, 1 } })
        plugin().setStateValue (value, id, ids::extraSection);
    // Hiss Dim is 0 in the file and in the state: only a replay brings the flag back in step.
    hissDimEnabled.store (0.5f);

    // No pumping: the timers are checked before any real one could fire.
    choose (2, false);

    EXPECT_FLOAT_EQ (output(), 4.0f);
    EXPECT_FLOAT_EQ (hissDimEnabled.load(), 0.0f) << "every parameter is replayed, also an unchanged one";
    EXPECT_DOUBLE_EQ ((double) state (ids::expandFx), 2.0);
    EXPECT_DOUBLE_EQ ((double) state (ids::expandLowerBar), 2.0);
    EXPECT_DOUBLE_EQ ((double) state (ids::meterTheme), 2.0);
    EXPECT_DOUBLE_EQ ((double) state (ids::vuScrew), 4.5);
    EXPECT_EQ ((int) state (ids::link), 1) << "every other value is the file's";
    // Both the file and the state had the marker set, so a false here means that the load itself
    // cleared it.
    EXPECT_FALSE ((bool) state (ids::redDotState));
    // The item has id 2, and the state stores the place counted from 0, which is 1.
    EXPECT_EQ ((int) state (ids::presetIndex), 1);
    EXPECT_EQ (b.presetCombo.getText(), "A");
    EXPECT_EQ (b.presetLoaded, 1);
    EXPECT_TRUE (plugin().presetLoading.load());

    // The processor's marker timer rests for a second after a load; the bar's timer 1 restarts it.
    EXPECT_FALSE (plugin().isTimerRunning (PluginProcessor::modifiedMarkerTimer));
    EXPECT_TRUE (b.isTimerRunning (PresetManagerGui::markerRestartTimer));
    // The callback is run by hand, which avoids waiting a second for the real timer. It has to
    // restart the processor's timer and stop itself, or the marker would either stay at rest or be
    // restarted again and again.
    b.timerCallback (PresetManagerGui::markerRestartTimer);
    EXPECT_TRUE (plugin().isTimerRunning (PluginProcessor::modifiedMarkerTimer));
    EXPECT_FALSE (b.isTimerRunning (PresetManagerGui::markerRestartTimer));
    EXPECT_TRUE (b.isTimerRunning (PresetManagerGui::markerRepaintTimer));
}

TEST_F (PresetBar, ChoosingTheShownPresetAgainReloadsIt)
{
    writeThreePresets();
    auto& b = openBar();
    choose (2);
    // An unsaved change that the reload has to undo: Output returns from -3 to the 1 stored in A.
    setOutput (-3.0f);

    // The popup runs the action of the item it is told to pick; only the selected one has one.
    std::function<void()> action;
    // The combo box reports no change when the same item is picked again, so the reload has to
    // hang on the item's own action. The action is copied out because the menu belongs to the
    // combo box and goes with the bar.
    for (juce::PopupMenu::MenuItemIterator it (*b.presetCombo.getRootMenu()); it.next();)
    {
        EXPECT_EQ (it.getItem().action != nullptr, it.getItem().itemID == 2) << it.getItem().itemID;
        if (it.getItem().itemID == 2)
            action = it.getItem().action;
    }
    ASSERT_NE (action, nullptr);
    action();
    EXPECT_FLOAT_EQ (output(), 1.0f);

    // Mend: the action outlives the bar harmlessly.
    bar.reset();
    // With the bar gone the copied action has nothing to reload, so it has to notice that and
    // return.
    action();
}

TEST_F (PresetBar, LoadingTakesTheFileTheItemWasBuiltFrom)
{
    writeThreePresets();
    auto& b = openBar();

    // Another instance adds a preset that sorts before "b": a fresh listing would shift by one.
    writePreset ("Aa", 9.0f);
    // The open bar still lists Default, A, b, so id 3 is b and Output becomes 2. A fresh listing
    // would be Default, A, Aa, b, where id 3 is Aa and Output would be 9.
    choose (3);
    EXPECT_FLOAT_EQ (output(), 2.0f);
    EXPECT_EQ (b.presetCombo.getText(), "b");

    // A file that went away loads nothing and changes neither the index nor the name.
    plugin().setStateValue (7, ids::presetIndex, ids::extraSection);
    presetFile ("A").deleteFile();
    choose (2);
    // Output keeps the 2 that b loaded; A would have set it to 1.
    EXPECT_FLOAT_EQ (output(), 2.0f);
    EXPECT_EQ ((int) state (ids::presetIndex), 7);
}

TEST_F (PresetBar, ARefusedPresetLoadsNothingKeepsTheSelectionAndTheIndexAndSaysSo)
{
    writeThreePresets();
    auto refused = teststate::hostileBlocks();
    const auto whole = teststate::stateBlock (presetText ("Bad", 7.0f));
    // Half of a valid block begins correctly and ends too early, so a check of the beginning alone
    // would not catch it.
    refused.push_back ({ "a truncated file", juce::MemoryBlock (whole.getData(), whole.getSize() / 2) });

    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        // The list: Default, A, b, Bad.
        teststate::writeFile (presetFile ("Bad"), c.block);
        auto& b = openBar();
        // Loads A and then makes an unsaved change, so the snapshot taken below differs from each
        // preset file. A partial load, or a reload of A to restore the selection, would therefore
        // be noticed.
        choose (2);
        setOutput (-3.0f);
        juce::MemoryBlock before, after;
        plugin().getStateInformation (before);

        // Not pumped, so that the state and the selection are compared before any posted message
        // could repair or change them.
        choose (4, false);
        plugin().getStateInformation (after);
        EXPECT_EQ (after, before) << "nothing loaded, the unsaved change kept";
        EXPECT_EQ (b.presetCombo.getSelectedId(), 2);
        EXPECT_EQ (b.presetCombo.getText(), "A");
        EXPECT_EQ ((int) state (ids::presetIndex), 1);
        EXPECT_FALSE (plugin().presetLoading.load());
        ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("Error whilst loading") != nullptr; }));
        EXPECT_TRUE (says (*findModal ("Error whilst loading"), "Couldn't read the specified preset!"));
        closeModals();
        EXPECT_EQ (b.presetCombo.getSelectedId(), 2) << "no notification follows that loads anything";
        EXPECT_FLOAT_EQ (output(), -3.0f);

        // An arrow that reaches the file stays where it was, too.
        choose (3);
        // From b (id 3) the next item is the refused file at id 4. The selection has to stay at 3,
        // and the stored index at 2, which is b counted from 0.
        b.buttonClicked (&b.nextButton);
        guitest::pump();
        EXPECT_EQ (b.presetCombo.getSelectedId(), 3);
        EXPECT_FLOAT_EQ (output(), 2.0f);
        EXPECT_EQ ((int) state (ids::presetIndex), 2);
        closeModals();

        // So a save writes the preset that is loaded, never the refused file.
        const auto refusedBytes = teststate::fileByteString (presetFile ("Bad"));
        // The bytes are compared before and after, because a save that used the wrong item would
        // replace the damaged file with a readable preset.
        setOutput (4.0f);
        b.buttonClicked (&b.saveButton);
        EXPECT_EQ (teststate::fileByteString (presetFile ("Bad")), refusedBytes);
        EXPECT_EQ (teststate::entryValue (*teststate::fileXml (presetFile ("b")), "PARAM", ids::output), "4.0");
        // The save above left b at 4, and the next round expects to load 2 from it.
        writePreset ("b", 2.0f);
        bar.reset();
    }
}

TEST_F (PresetBar, AHostileDefaultPresetIsWrittenAfreshWhenAnInstanceStartsAndThenLoads)
{
    for (const auto& c : teststate::hostileBlocks())
    {
        SCOPED_TRACE (c.what);
        teststate::writeFile (presetFile ("Default"), c.block);
        // Declared before its bar, so it is destroyed after it. It starts from the Default file
        // just written, so replacing the unreadable content is its job and not the bar's.
        PluginProcessor next; // starts from the Default preset
        PresetManagerGui nextBar (next);
        nextBar.setSize (450, 38);
        guitest::pump();
        EXPECT_EQ (nextBar.presetCombo.getSelectedId(), 1);
        EXPECT_EQ (nextBar.presetCombo.getText(), "Default");

        // Chosen again in the popup, it loads.
        nextBar.comboLook.loadArmed = 1;
        // Item 1 is already selected, so setting the same id would send no change. The handler is
        // called directly to make the load happen.
        nextBar.comboBoxChanged (&nextBar.presetCombo);
        guitest::pump();
        EXPECT_EQ (nextBar.presetLoaded, 1);
        EXPECT_EQ (findModal ("Error whilst loading"), nullptr);
        EXPECT_EQ (nextBar.presetCombo.getSelectedId(), 1);
    }
}

TEST_F (PresetBar, TheWindowsValuesCarriedOverALoadAreNumbersInTheirRange)
{
    writeThreePresets();
    auto& b = openBar();

    // The text is stored under four ids: panelOrTheme is the value expected for the two panels and
    // the theme, and screw the one for the VU screw.
    struct Case
    {
        const char* stored;
        double panelOrTheme, screw;
    };
    // Values that are not finite become 0, and finite ones are held within a range: -1 to 2 for
    // panels and theme, -5 to 5 for the screw. So 1e300 gives 2 and 5, -1e300 gives -1 and -5, and
    // 2 passes through both unchanged.
    const Case cases[] = {
        { "nan", 0.0, 0.0 },
        { "inf", 0.0, 0.0 },
        { "1e300", 2.0, 5.0 },
        { "-1e300", -1.0, -5.0 },
        { "2", 2.0, 2.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        // Moves away from A first, because choosing an item that is already selected loads
        // nothing. The odd values are stored after this, so that the load of A is the one that
        // carries them over.
        choose (1);
        for (const auto& id : { ids::expandFx, ids::expandLowerBar, ids::meterTheme, ids::vuScrew })
            plugin().setStateValue (c.stored, id, ids::extraSection);

        choose (2);
        for (const auto& id : { ids::expandFx, ids::expandLowerBar, ids::meterTheme })
            EXPECT_EQ ((double) state (id), c.panelOrTheme) << id;
        EXPECT_EQ ((double) state (ids::vuScrew), c.screw);
        EXPECT_FLOAT_EQ (output(), 1.0f);
        EXPECT_EQ (b.presetCombo.getSelectedId(), 2);
    }
}

TEST_F (PresetBar, ArrowsStepAndStopAtBothEnds)
{
    writeThreePresets();
    auto& b = openBar();

    struct Case
    {
        int from;
        bool next;
        int to;
        float loadedOutput;
    };
    // An expected Output of -1 is the value set just before the click, so it means that nothing
    // was loaded. From 0, next goes to id 1 like any other step.
    const Case cases[] = {
        { 1, false, 1, -1.0f }, // previous on the first item: nothing
        { 3, true, 3, -1.0f },  // next on the last item: nothing
        { 0, true, 1, -6.0f },  // next with nothing selected: the Default preset
        { 2, false, 1, -6.0f },
        { 2, true, 3, 2.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + (c.next ? " next" : " previous"));
        // Moves the selection silently, so that the only load in a round is the one the arrow
        // causes.
        b.presetCombo.setSelectedId (c.from, juce::dontSendNotification);
        setOutput (-1.0f);
        b.buttonClicked (c.next ? &b.nextButton : &b.previousButton);
        EXPECT_FLOAT_EQ (output(), c.loadedOutput) << "loaded at once";
        // The second look, after pumping, would catch a late notification that moves the selection
        // or loads something else.
        guitest::pump();
        EXPECT_EQ (b.presetCombo.getSelectedId(), c.to);
        EXPECT_FLOAT_EQ (output(), c.loadedOutput);
    }
}

TEST_F (PresetBar, ClicksOnTheArrowsReachTheBar)
{
    writeThreePresets();
    auto& b = openBar();
    guitest::DesktopWindow window (b);
    ASSERT_EQ (b.presetCombo.getSelectedId(), 1);

    // Goes through a real window, where the test above calls the handler itself, so it also covers
    // the buttons' connection to the bar. The steps are 1 to 2, 2 to 3 and back to 2, which ends
    // on A with Output 1.
    window.click (b.nextButton, b.nextButton.getLocalBounds().getCentre().toFloat());
    EXPECT_FLOAT_EQ (output(), 1.0f);
    window.click (b.nextButton, b.nextButton.getLocalBounds().getCentre().toFloat());
    window.click (b.previousButton, b.previousButton.getLocalBounds().getCentre().toFloat());
    guitest::pump();
    EXPECT_EQ (b.presetCombo.getSelectedId(), 2);
    EXPECT_FLOAT_EQ (output(), 1.0f);
}

//==============================================================================
TEST_F (PresetBar, SaveWritesTheSelectedPresetAndClearsTheMarker)
{
    writeThreePresets();
    auto& b = openBar();
    choose (2);
    // Loading had already set this to 1, so it is cleared to make sure that the 1 checked below
    // comes from the save.
    b.presetLoaded = 0;
    setOutput (5.0f);
    // The marker is on in the state when the save begins, so it must be cleared before the file's
    // content is taken, or the file would carry it.
    plugin().setStateValue (1, ids::redDotState, ids::extraSection);

    b.buttonClicked (&b.saveButton);

    const auto xml = teststate::fileXml (presetFile ("A"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (teststate::entryValue (*xml, "PARAM", ids::output), "5.0");
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetName), "A");
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::redDotState), "0") << "the file never holds the marker";
    EXPECT_FALSE ((bool) state (ids::redDotState));
    EXPECT_EQ (b.presetLoaded, 1);
    guitest::pump();
    EXPECT_EQ (findModal ("Error whilst saving"), nullptr);
}

TEST_F (PresetBar, SaveWithNothingSelectedDoesNothing)
{
    writeThreePresets();
    auto& b = openBar();
    // Id 0 clears the selection without a notification. Everything a save could touch is recorded
    // first: the files, the marker, the name and the load flag.
    b.presetCombo.setSelectedId (0, juce::dontSendNotification);
    plugin().setStateValue (1, ids::redDotState, ids::extraSection);
    const auto before = folderBytes (plugin().presetFolder);
    const auto name = state (ids::presetName).toString();

    b.buttonClicked (&b.saveButton);
    guitest::pump();

    EXPECT_EQ (folderBytes (plugin().presetFolder), before);
    EXPECT_TRUE ((bool) state (ids::redDotState)) << "nothing was saved, so nothing may look saved";
    EXPECT_EQ (state (ids::presetName).toString(), name);
    EXPECT_EQ (b.presetLoaded, 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (PresetBar, SavingOverAPresetKeepsTheOptionsChangedSinceTheLoad)
{
    writePreset ("Default", -6.0f, extra (ids::fxDim, "2") + extra (ids::colourBlind, "2.0"));
    // The processor was already running when the file was rewritten, so the preset is loaded again
    // to bring both options into the state as on.
    plugin().loadDefaultPreset();
    auto& b = openBar();
    ASSERT_EQ (b.presetCombo.getSelectedId(), 1);

    // The menu changed both options meanwhile; their jobs have rewritten every preset file.
    ASSERT_TRUE (plugin().setGlobalOption (1, ids::fxDim, ids::extraSection));
    ASSERT_TRUE (plugin().setGlobalOption (1.0, ids::colourBlind, ids::extraSection));

    // The state must hold the options as they are now. If the save wrote the values seen at load
    // time, the file would go back to "2" and "2.0" and the menu's change would be lost.
    b.buttonClicked (&b.saveButton);

    EXPECT_EQ (fileEntry (presetFile ("Default"), ids::fxDim), "1");
    EXPECT_EQ (fileEntry (presetFile ("Default"), ids::colourBlind), "1.0");
}

//==============================================================================
TEST_F (PresetBar, SaveAsAddsTheExtensionAndSelectsAFileOfTheFolder)
{
    writeThreePresets();
    testfolders::ScopedFolder elsewhere;

    // chosen is what the file dialog would return, written is the file that must result, and
    // selected is the text the combo box shows afterwards.
    struct Case
    {
        juce::File chosen;
        juce::File written;
        juce::String selected;
    };
    const Case cases[] = {
        { plugin().presetFolder.getChildFile ("New"), presetFile ("New"), "New" },
        { plugin().presetFolder.getChildFile ("Mix.k507preset"), presetFile ("Mix"), "Mix" },
        { plugin().presetFolder.getChildFile ("Live" + ids::presetExtension), presetFile ("Live"), "Live" },
        // Outside the folder: a copy; the list and the selection stay. A name that a preset of
        // the folder also has must not select that preset.
        { elsewhere.get().getChildFile ("Copy"), elsewhere.get().getChildFile ("Copy" + ids::presetExtension), "A" },
        { elsewhere.get().getChildFile ("b" + ids::presetExtension), elsewhere.get().getChildFile ("b" + ids::presetExtension), "A" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen.getFullPathName());
        auto& b = openBar();
        // A stays at id 2 in each round, because the names saved by earlier rounds (Live, Mix,
        // New) sort after it.
        choose (2);
        setOutput (7.0f);
        plugin().setStateValue (1, ids::redDotState, ids::extraSection);

        b.saveAs (c.chosen);
        guitest::pump();

        ASSERT_TRUE (c.written.existsAsFile());
        const auto xml = teststate::fileXml (c.written);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (teststate::entryValue (*xml, "PARAM", ids::output), "7.0");
        EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::redDotState), "0");
        EXPECT_EQ (b.presetCombo.getText(), c.selected);
        EXPECT_FALSE ((bool) state (ids::redDotState));
        if (c.chosen != c.written)
        {
            EXPECT_FALSE (c.chosen.exists()) << "no file without the extension";
        }
        // None of the targets existed before, so neither an overwrite question nor an error may be
        // open.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F (PresetBar, SaveAsAsksBeforeReplacingAFileThatGainedTheExtension)
{
    writeThreePresets();
    auto& b = openBar();
    const auto before = teststate::fileByteString (presetFile ("A"));
    setOutput (8.0f);

    // Cancel keeps the file; Overwrite writes it. The question outlives a closed bar harmlessly.
    b.saveAs (plugin().presetFolder.getChildFile ("A"));
    ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("File already exists") != nullptr; }));
    closeModals (0);
    EXPECT_EQ (teststate::fileByteString (presetFile ("A")), before);

    b.saveAs (plugin().presetFolder.getChildFile ("A"));
    ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("File already exists") != nullptr; }));
    // The same question answered with 1, which is Overwrite: the 8 set above replaces the 1 stored
    // in A.
    closeModals (1);
    EXPECT_EQ (teststate::entryValue (*teststate::fileXml (presetFile ("A")), "PARAM", ids::output), "8.0");
    EXPECT_EQ (b.presetCombo.getText(), "A");

    setOutput (9.0f);
    bar->saveAs (plugin().presetFolder.getChildFile ("b"));
    ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("File already exists") != nullptr; }));
    // The bar goes while its question is still open, and the answer is Overwrite all the same.
    // With no bar left nothing may be written, so b keeps its 2 and does not get the 9.
    bar.reset();
    closeModals (1);
    EXPECT_EQ (teststate::entryValue (*teststate::fileXml (presetFile ("b")), "PARAM", ids::output), "2.0");
}

TEST_F (PresetBar, SaveAsRefusesANameThatListingsTakeForATemporaryFile)
{
    writeThreePresets();
    auto& b = openBar();
    const auto before = folderBytes (plugin().presetFolder);

    // Once it gains the extension, this name would be written to the folder and then left out of
    // the preset list, so the save has to be refused before any file is created.
    b.saveAs (plugin().presetFolder.getChildFile (".hidden"));
    ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("Error whilst saving") != nullptr; }));
    EXPECT_TRUE (says (*findModal ("Error whilst saving"), "Couldn't write to the specified file!"));
    closeModals();

    EXPECT_EQ (folderBytes (plugin().presetFolder), before);
    // Looked up by its path as well, so the result does not depend on how a folder search treats
    // names that begin with a dot.
    EXPECT_FALSE (plugin().presetFolder.getChildFile (".hidden" + ids::presetExtension).exists());
}

TEST_F (PresetBar, AClosedBarIgnoresItsOpenFileChooser)
{
    writeThreePresets();
    auto& b = openBar();
    b.showSaveDialog();
    guitest::pump();
    ASSERT_NE (b.fileChooser, nullptr);
    // The chooser belongs to the bar and is still open when the bar goes. Pumping afterwards
    // delivers any answer it had posted, which must not reach the destroyed bar.
    bar.reset();
    guitest::pump();
    closeModals();
    SUCCEED();
}

//==============================================================================
/** Saves that the file system refuses keep the marker and say so. */
class PresetBarFaults : public PresetBar
{
protected:
    /** A load replays Hiss Dim, whose option write runs on the pool: it must be done before the
        folder changes under it (a remount waits for no open file). */
    void waitForOptionWrites()
    {
        ASSERT_TRUE (guitest::pumpUntil ([this] { return plugin().getThreadPool().getNumJobs() == 0; }, 60000));
    }

    // Expects a bar with a selected preset and a folder that already refuses writes. Both ways of
    // saving run against it, and each must report the error, keep the marker and leave the preset
    // files byte for byte as they were.
    void expectFailedSavesKeepTheMarker (PresetManagerGui& b, const juce::File& folder)
    {
        const auto before = folderBytes (folder);

        for (const bool saveAs : { false, true })
        {
            SCOPED_TRACE (saveAs ? "save as" : "save");
            // Set again in each round, so that save as is tested from the same start even if the
            // plain save had changed something.
            plugin().setStateValue (1, ids::redDotState, ids::extraSection);
            b.presetLoaded = 0;

            if (saveAs)
                b.saveAs (folder.getChildFile ("New"));
            else
                b.buttonClicked (&b.saveButton);

            ASSERT_TRUE (guitest::pumpUntil ([] { return findModal ("Error whilst saving") != nullptr; }));
            EXPECT_TRUE (says (*findModal ("Error whilst saving"), "Couldn't write to the specified file!"));
            closeModals();

            EXPECT_TRUE ((bool) state (ids::redDotState));
            EXPECT_EQ (b.presetLoaded, 0) << "the editor would clear the marker after a save";
            EXPECT_EQ (folderBytes (folder), before);
        }
    }
};

TEST_F (PresetBarFaults, AReadOnlyFolder)
{
    const auto folder = plugin().presetFolder;
    std::unique_ptr<ScopedTmpfs> tmpfs;
    if (geteuid() == 0)
    {
        // As root, permissions do not stop a write: a read-only mount does.
        tmpfs = std::make_unique<ScopedTmpfs> (folder, 1024);
        if (! tmpfs->isMounted())
            GTEST_SKIP() << "running as root without permission to mount a read-only folder";
    }
    // Written after the mount, because a mounted file system hides what the folder held before.
    // Setting up, loading and waiting all have to be finished before writing is taken away.
    writeThreePresets();
    auto& b = openBar();
    choose (2);
    waitForOptionWrites();

    if (tmpfs != nullptr)
        ASSERT_TRUE (tmpfs->remountReadOnly());
    else
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    expectFailedSavesKeepTheMarker (b, folder);

    // Write permission is given back so that the folder can be cleaned up. The mounted variant
    // needs no such step.
    if (tmpfs == nullptr)
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

TEST_F (PresetBarFaults, AFullDisk)
{
    const auto folder = plugin().presetFolder;
    ScopedTmpfs tmpfs (folder, 64);
    if (! tmpfs.isMounted())
        GTEST_SKIP() << "needs root to mount a small file system";

    writeThreePresets();
    auto& b = openBar(); // its listing creates the writers' lock file while there is room
    choose (2);
    waitForOptionWrites();
    // Filled only after the presets exist and the option writes are done, since those need room
    // themselves. The folder stays writable, so a save can get as far as starting a file and then
    // fail, which must not damage the preset it was replacing.
    ASSERT_TRUE (tmpfs.fill());

    expectFailedSavesKeepTheMarker (b, folder);
}

//==============================================================================
TEST_F (PresetBar, TheRedDotShowsTheMarker)
{
    writeThreePresets();
    auto& b = openBar();
    b.resized();

    // Sets the marker in the state only, so the dot in the picture has to come from that value and
    // not from an actual change of a parameter.
    plugin().setStateValue (1, ids::redDotState, ids::extraSection);
    auto image = guitest::snapshot (b);
    guitest::savePng (image, "preset-bar-modified");
    EXPECT_TRUE (guitest::pixelNear (image, 4, 4, juce::Colour (0xffff0000)));

    b.clearModifiedMarker();
    image = guitest::snapshot (b);
    EXPECT_FALSE (guitest::pixelNear (image, 4, 4, juce::Colour (0xffff0000), 40));
    EXPECT_FALSE (plugin().modifiedPending.load());

    // The combo box is grey with black text; the placeholder only while nothing is selected.
    EXPECT_TRUE (guitest::pixelNear (image, 225, 3, juce::Colour (0xffc9c9c9)));
}

TEST_F (PresetBar, ThePopupHasAColumnPerFifteenPresetsAndNineAtMost)
{
    auto& b = openBar();
    // The pairs fit items / 15 + 1 in whole numbers, held at 9: 14 gives 1, 16 gives 2, and 30
    // gives 3 because a full multiple already opens the next column. 200 would give 14 and is cut
    // to 9.
    for (const auto& [items, columns] : { std::pair<int, int> { 14, 1 }, { 16, 2 }, { 30, 3 }, { 200, 9 } })
    {
        // The items are made up and have no files behind them, so nothing may be notified. The
        // options are read straight from the look-and-feel, without opening a popup.
        b.presetCombo.clear (juce::dontSendNotification);
        for (int i = 1; i <= items; ++i)
            b.presetCombo.addItem ("P" + juce::String (i), i);
        juce::Label label;
        label.setSize (200, 19);
        const auto options = b.comboLook.getOptionsForComboBoxPopupMenu (b.presetCombo, label);
        EXPECT_EQ (options.getMinimumNumColumns(), columns) << items;
        EXPECT_EQ (options.getMaximumNumColumns(), 9);
        EXPECT_EQ (options.getStandardItemHeight(), 19);
        EXPECT_EQ (options.getTargetComponent(), &b.presetCombo);
    }
}
