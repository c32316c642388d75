// The editor's options menu: its items and ticks, what each result does, and the user guides.
#include <gtest/gtest.h>

#include <thread>

#include "DocumentOpener.h"
#include "GuiHarness.h"
#include "OptionsMenu.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "ProcessWideFlags.h"
#include "SharedDocumentsFolder.h"
#include "TestStateBlocks.h"

namespace
{
    // One menu line as plain data, so that a whole menu compares as a flat list. Rows are built by
    // braces in the order depth, text, id, ticked; a new field also has to go into operator==,
    // PrintTo and the expected rows.
    struct Row
    {
        int depth;
        juce::String text;
        int id;
        bool ticked;

        bool operator== (const Row& o) const { return depth == o.depth && text == o.text && id == o.id && ticked == o.ticked; }
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // Row. A mismatch then reads as an indented line, such as "Audio Dimming Transition [18,
    // ticked]", rather than raw bytes.
    void PrintTo (const Row& r, std::ostream* os)
    {
        *os << juce::String::repeatedString ("  ", r.depth) << r.text << " [" << r.id << (r.ticked ? ", ticked" : "") << "]";
    }

    /** The menu as rows: submenus (id 0) are followed by their items one level deeper. */
    std::vector<Row> rowsOf (const juce::PopupMenu& menu, int depth = 0)
    {
        std::vector<Row> rows;
        // The iterator is left non-recursive, because a recursive one would flatten the submenus
        // and lose the depth that the rows record. It stands before the first item until next() is
        // called.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Being enabled is checked here instead of being a field of Row, so a greyed-out item
            // fails any test that lists the menu and is named in the message.
            EXPECT_TRUE (item.isEnabled) << item.text;
            rows.push_back ({ depth, item.text, item.itemID, item.isTicked });
            if (item.subMenu != nullptr)
                for (const auto& r : rowsOf (*item.subMenu, depth + 1))
                    rows.push_back (r);
        }
        return rows;
    }

    bool isTicked (const juce::PopupMenu& menu, int id)
    {
        // The second argument makes the search enter submenus, which the two theme items need. The
        // first item with the id decides.
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
            if (it.getItem().itemID == id)
                return it.getItem().isTicked;
        // Without this failure a missing item would look like one without a tick, and a test that
        // expects no tick would pass for the wrong reason.
        ADD_FAILURE() << "no item " << id;
        return false;
    }

    /** The missing-file dialog, when one is open. */
    juce::DialogWindow* missingFileDialog()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (modal.getModalComponent (i)))
                if (dialog->getName() == "WARNING")
                    return dialog;
        return nullptr;
    }

    void closeModals()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        while (modal.getNumModalComponents() > 0)
        {
            // Ending the modal state only marks the component as finished; its callbacks run
            // asynchronously. Pumping after each one lets its answer and clean-up happen before
            // the next is taken.
            modal.getModalComponent (0)->exitModalState (0);
            guitest::pump();
        }
    }

    // Takes the place of the real opener for as long as it lives, so no viewer starts. The
    // override captures this, so the object must stay where it was built and two of them should
    // not overlap: the destructor of either removes whichever override is installed.
    struct RecordingOpener
    {
        RecordingOpener (bool starts = true)
        {
            documentopener::setDocumentOpenerOverride ([this, starts] (const juce::File& f, documentopener::FailureCallback onFailure) {
                opened.add (f);
                // The callback is kept, not run, so that the test decides when the failure is
                // reported. Another open replaces it.
                failLater = std::move (onFailure);
                // True means that the opener was started and may still fail later through the
                // callback; false means that it refused at once.
                return starts;
            });
        }
        ~RecordingOpener() { documentopener::setDocumentOpenerOverride ({}); }

        juce::Array<juce::File> opened;
        documentopener::FailureCallback failLater;
    };
}

class OptionsMenu : public guitest::EditorFixture
{
protected:
    void SetUp() override
    {
        guitest::EditorFixture::SetUp();
        // Both flags belong to the process, not to the processor, so a value left by an earlier
        // test would show up as a tick here. They are cleared before the editor is built and again
        // at the end.
        hissDimEnabled.store (0.0f);
        colourBlindEnabled.store (0.0f);
        editor = std::make_unique<PluginEditor> (processor());
    }

    void TearDown() override
    {
        // The order matters: menus and dialogs are closed while the editor still exists, then the
        // editor goes, and the jobs it started are waited for before the flags are cleared and the
        // base fixture ends.
        juce::PopupMenu::dismissAllActiveMenus();
        closeModals();
        editor.reset();
        waitForOptionWrites();
        hissDimEnabled.store (0.0f);
        colourBlindEnabled.store (0.0f);
        guitest::EditorFixture::TearDown();
    }

    /** Opens the menu (it only builds while it is shown) and closes it again unanswered. */
    const juce::PopupMenu& openMenu()
    {
        // The returned reference is the editor's own member, so it ends with the editor. Call this
        // again after changing an option: the ticks are those of the latest opening.
        editor->showOptionsMenu();
        juce::PopupMenu::dismissAllActiveMenus();
        guitest::pump();
        return editor->optionsMenu;
    }

    void waitForOptionWrites()
    {
        // A timeout fails the test but returns only from this helper, so the caller carries on.
        ASSERT_TRUE (guitest::pumpUntil ([this] { return processor().getThreadPool().getNumJobs() == 0; }, 60000));
    }

    juce::String defaultEntry (const juce::String& id)
    {
        // The menu's option writes run on the thread pool, so reading before they finish could
        // give the old value. The result is text on purpose: it tells an int 2 ("2") from a double
        // 2 ("2.0").
        waitForOptionWrites();
        return processor().getGlobalOption (id, ids::extraSection).toString();
    }

    std::unique_ptr<PluginEditor> editor;
};

//==============================================================================
TEST_F (OptionsMenu, HoldsEveryItemInOrder)
{
    // The ids are written as numbers, not enumerators, so renumbering an enumerator fails here.
    // Submenu headings carry 0, which is also the answer of a dismissed menu, so no item that can
    // be chosen may use it.
    const std::vector<Row> expected {
        { 0, "About", 1, false },
        { 0, "User Guide", 0, false },
        { 1, "Print Mode", 0, false },
        { 2, "English", 4, false },
        { 2, "German", 6, false },
        { 2, "Japanese", 8, false },
        { 1, "Dark Mode", 0, false },
        { 2, "English", 11, false },
        { 2, "German", 13, false },
        { 2, "Japanese", 15, false },
        { 0, "Set Default Size", 17, false },
        { 0, "Audio Dimming Transition", 18, true }, // no stored option: on
        { 0, "Hiss Dim", 19, false },
        { 0, "Colorblind Mode", 20, false },
        { 0, "VU Theme", 0, false },
        { 1, "Modern", 21, true }, // no stored theme: modern
        { 1, "Classic ", 22, false },
    };
    EXPECT_EQ (rowsOf (openMenu()), expected);
}

TEST_F (OptionsMenu, TicksFollowTheStoredOptions)
{
    // A void fxDim or theme means that the case stores nothing and leaves the option as it is.
    struct Case
    {
        juce::var fxDim;
        juce::var theme;
        float hiss, colourBlind;
        bool dimTicked, classicTicked;
    };
    // The cases share one processor and what they store stays, so the case without stored values
    // must come first. Stored values are the state plus one: 1 is off or modern, 2 is on or
    // classic. The last case expects the texts "2" and "2.0" to count like the number 2.
    const Case cases[] = {
        { {}, {}, 0.0f, 0.0f, true, false },
        { 1, 1, 1.0f, 1.0f, false, false },
        { 2, 2, 0.0f, 1.0f, true, true },
        { "2", "2.0", 1.0f, 0.0f, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fxDim.toString() + " / " + c.theme.toString());
        if (! c.fxDim.isVoid())
        {
            ASSERT_TRUE (processor().setGlobalOption (c.fxDim, ids::fxDim, ids::extraSection));
        }
        if (! c.theme.isVoid())
            processor().setStateValue (c.theme, ids::meterTheme, ids::extraSection);
        // These two ticks follow the live flags, so the flags are set directly and no option is
        // stored for them.
        hissDimEnabled.store (c.hiss);
        colourBlindEnabled.store (c.colourBlind);

        const auto& menu = openMenu();
        EXPECT_EQ (isTicked (menu, optionsmenu::audioDimmingTransition), c.dimTicked);
        EXPECT_EQ (isTicked (menu, optionsmenu::hissDim), c.hiss != 0.0f);
        EXPECT_EQ (isTicked (menu, optionsmenu::colourBlindMode), c.colourBlind != 0.0f);
        EXPECT_EQ (isTicked (menu, optionsmenu::modernTheme), ! c.classicTicked);
        EXPECT_EQ (isTicked (menu, optionsmenu::classicTheme), c.classicTicked);
    }
}

//==============================================================================
TEST_F (OptionsMenu, DismissingChangesNothing)
{
    guitest::pump(); // the editor's own start-up notifications first
    juce::MemoryBlock before, after;
    processor().getStateInformation (before);
    const auto folder = processor().presetFolder;
    const auto defaultBytes = teststate::fileByteString (folder.getChildFile ("Default" + ids::presetExtension));

    openMenu(); // the dismissal answers 0
    // The handler is also given the dismissed result directly, so the check does not rest on the
    // popup delivering its answer. The wait after it gives a stray write time to reach the file
    // before the bytes are compared.
    editor->handleMenuResult (optionsmenu::dismissed);
    waitForOptionWrites();

    processor().getStateInformation (after);
    EXPECT_EQ (before, after);
    EXPECT_EQ (teststate::fileByteString (folder.getChildFile ("Default" + ids::presetExtension)), defaultBytes);
    EXPECT_EQ (missingFileDialog(), nullptr);
}

TEST_F (OptionsMenu, SetDefaultSizeStoresTheWidthInTheStateAndTheDefaultPreset)
{
    // The height is scaled with the width to keep the editor's proportions: 800 by 600, for
    // example, would become 1000 by 750. The check after it stops the test if a size limit changed
    // the width.
    editor->setSize (1000, editor->getHeight() * 1000 / editor->getWidth());
    ASSERT_EQ (editor->getWidth(), 1000);
    // Cleared after the resize, so that the flag seen at the end comes from the menu item alone.
    processor().stateChanged = false;

    editor->handleMenuResult (optionsmenu::setDefaultSize);

    EXPECT_EQ (defaultEntry (ids::windowWidth), "1000");
    EXPECT_EQ ((int) processor().getStateValue (ids::windowWidth, ids::extraSection), 1000);
    EXPECT_TRUE (processor().stateChanged.load());
}

TEST_F (OptionsMenu, EachOnOffItemFlipsItsOptionAndStoresStatePlusOne)
{
    // Audio dimming: with no stored option it is on, so the first choice writes off (1).
    editor->handleMenuResult (optionsmenu::audioDimmingTransition);
    EXPECT_EQ (defaultEntry (ids::fxDim), "1");
    EXPECT_FALSE (isTicked (openMenu(), optionsmenu::audioDimmingTransition));
    editor->handleMenuResult (optionsmenu::audioDimmingTransition);
    EXPECT_EQ (defaultEntry (ids::fxDim), "2");

    // Hiss Dim goes through its hidden toggle to the parameter.
    auto* hissDim = processor().getParameterState().getRawParameterValue (ids::hissDim);
    editor->handleMenuResult (optionsmenu::hissDim);
    // Pumped before reading, so that anything posted on the way from the toggle to the parameter
    // and the flag has arrived.
    guitest::pump();
    EXPECT_FLOAT_EQ (hissDim->load(), 1.0f);
    EXPECT_FLOAT_EQ (hissDimEnabled.load(), 1.0f);
    editor->handleMenuResult (optionsmenu::hissDim);
    guitest::pump();
    EXPECT_FLOAT_EQ (hissDim->load(), 0.0f);

    // Colour-blind: stored as a double; twice in a row restores the former art and value.
    editor->handleMenuResult (optionsmenu::colourBlindMode);
    EXPECT_FLOAT_EQ (colourBlindEnabled.load(), 1.0f);
    EXPECT_EQ (defaultEntry (ids::colourBlind), "2.0");
    editor->handleMenuResult (optionsmenu::colourBlindMode);
    EXPECT_FLOAT_EQ (colourBlindEnabled.load(), 0.0f);
    EXPECT_EQ (defaultEntry (ids::colourBlind), "1.0");
}

TEST_F (OptionsMenu, ThemeItemsSetTheToggleTheStateAndTheOption)
{
    auto& theme = editor->pluginGUI.mainPanel.meterThemeButton;
    // Theme items set a value where the on/off items flip one: a flip would leave the second
    // classic choice at modern. Stored values are 2 for classic and 1 for modern.
    for (const auto& [result, classic] : { std::pair<int, bool> { optionsmenu::classicTheme, true },
                                           { optionsmenu::classicTheme, true }, // again: the same value
                                           { optionsmenu::modernTheme, false } })
    {
        editor->handleMenuResult (result);
        EXPECT_EQ (theme.getToggleState(), classic);
        EXPECT_EQ ((int) processor().getStateValue (ids::meterTheme, ids::extraSection), classic ? 2 : 1);
        EXPECT_EQ (defaultEntry (ids::meterTheme), classic ? "2" : "1");
    }
}

TEST_F (OptionsMenu, TwoFlipsNeverMergeIntoOne)
{
    // Flips from anywhere form one sequence: 0 -> 1 -> 0 ..., so exactly half of them switch on.
    std::atomic<float> flag { 0.0f };
    std::atomic<int> switchedOn { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] {
            for (int i = 0; i < 20000; ++i)
                if (optionsmenu::flipFlag (flag) != 0.0f)
                    ++switchedOn;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ (switchedOn.load(), 40000);
    EXPECT_FLOAT_EQ (flag.load(), 0.0f) << "80000 flips end where they began";
}

TEST_F (OptionsMenu, AnAnswerAfterTheEditorClosedGoesNowhere)
{
    editor->showOptionsMenu();
    guitest::pump();
    // The editor is destroyed while its menu is still open, so the answer sent by the dismissal
    // arrives when there is no editor to handle it. The test passes by getting through this
    // without a crash.
    editor.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    guitest::pump();
    SUCCEED();
}

//==============================================================================
TEST_F (OptionsMenu, GuidesLiveUnderTheSharedDocumentsFolder)
{
    const auto folder = sharedDocumentsFolder().getChildFile ("Quorin Velmont/K507 VQH Tape/User Guides");
    juce::StringArray expected;
    // The order is part of the contract: three print guides, then the three dark ones in the same
    // languages. The next test relies on it when it takes index 3 as dark English and index 4 as
    // dark German.
    for (const char* suffix : { "EN.pdf", "DE.pdf", "JA.pdf", "EN_D.pdf", "DE_D.pdf", "JA_D.pdf" })
        expected.add (folder.getChildFile (juce::String ("K507 VQH Tape User Guide-") + suffix).getFullPathName());
    EXPECT_EQ (editor->userGuidePaths, expected);
}

TEST_F (OptionsMenu, APresentGuideReachesTheOpenerAndAnyOtherShowsTheWarning)
{
    // The paths are copied into File objects because the editor that owns the list is destroyed
    // further down.
    const juce::File english (editor->userGuidePaths[3]), german (editor->userGuidePaths[4]);
    english.getParentDirectory().createDirectory();
    ASSERT_TRUE (english.replaceWithText ("%PDF-1.4"));
    // A check for mere existence would accept this folder and hand it to the opener; only a
    // regular file may count as a guide.
    ASSERT_TRUE (german.createDirectory()); // a folder where a guide should be

    auto expectWarning = [] (bool shown) {
        // When no warning is expected the time limit is 0, so absence is not waited for. A caller
        // therefore has to pump or run the callback first, so that a wrong dialog would already be
        // there.
        ASSERT_EQ (guitest::pumpUntil ([] { return missingFileDialog() != nullptr; }, shown ? 20000 : 0), shown);
        if (! shown)
            return;
        auto* label = dynamic_cast<juce::Label*> (missingFileDialog()->getContentComponent());
        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getText(), "File does not exist!");
        EXPECT_EQ (missingFileDialog()->getBackgroundColour(), juce::Colour (0xff555555));
        closeModals();
    };

    {
        RecordingOpener opener;
        editor->handleMenuResult (optionsmenu::darkEnglish);
        guitest::pump();
        EXPECT_EQ (opener.opened, juce::Array<juce::File> { english });
        expectWarning (false);

        // The opener started, then reports that it could not open the guide.
        ASSERT_NE (opener.failLater, nullptr);
        opener.failLater();
        expectWarning (true);

        // Print English has no file at all, and dark German is the folder made above. Both have to
        // end in the same warning.
        for (const int missing : { (int) optionsmenu::printEnglish, (int) optionsmenu::darkGerman })
        {
            editor->handleMenuResult (missing);
            expectWarning (true);
        }
        EXPECT_EQ (opener.opened.size(), 1) << "only an existing file reaches the opener";

        // A report that arrives after the editor closed shows nothing.
        editor->handleMenuResult (optionsmenu::darkEnglish);
        // The opener holds a callback from an editor that is now gone. Running it must neither
        // touch that editor nor open a dialog.
        editor.reset();
        opener.failLater();
        expectWarning (false);
    }

    editor = std::make_unique<PluginEditor> (processor());
    // This opener is built after the block above has ended, because the first one's destructor
    // would otherwise remove this override. Returning false has to show the warning at once, with
    // no failure callback run.
    RecordingOpener refusing (false);
    editor->handleMenuResult (optionsmenu::darkEnglish);
    expectWarning (true);
}
