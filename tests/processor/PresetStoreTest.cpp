// The preset folder without a processor: listing, ordering, stamping, the Default preset, global
// options, checked writes and the lock between writers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <random>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "FileLock.h"
#include "ParameterIds.h"
#include "PresetStore.h"
#include "ProcessorHelpers.h"
#include "TestFolders.h"
#include "TestStateBlocks.h"

namespace
{
    // Every real preset holds the Hiss Dim parameter, whose id is also a global option's.
    const juce::String inputParam = "<PARAM id=\"kx_k507_hissdim_sldr\" value=\"0.0\"/>"
                                    "<PARAM id=\"kx_k507_input_sldr\" value=\"0.0\"/>";

    using processortest::extra;

    // The children go in as they are, without escaping. Tests rely on this to build roots with
    // stray words or nested elements.
    juce::String preset (const juce::String& children) { return "<K507>" + children + "</K507>"; }

    /** A folder of preset files made from (name, root text) pairs. */
    struct PresetFolder
    {
        // The order of these three members matters: folder is made from scoped and store from
        // folder, and C++ initialises members in the order they are declared.
        testfolders::ScopedFolder scoped;
        // Only a path at this point. Nothing here creates the directory, so a test can begin with
        // no preset folder at all.
        juce::File folder = scoped.get().getChildFile ("Presets");
        PresetStore store { folder };

        // Appends the extension instead of replacing one, so a name may hold dots: "x.y" becomes
        // "x.y.K507Preset".
        juce::File file (const juce::String& name) const { return folder.getChildFile (name + ids::presetExtension); }

        // Takes the whole root element, not just its children, so that a test can also write a
        // file with a foreign root.
        juce::File add (const juce::String& name, const juce::String& rootText) const
        {
            teststate::writePreset (file (name), rootText);
            return file (name);
        }

        // Writes the bytes as given, with no encoding step, which lets a test plant files that
        // hold no valid state block.
        juce::File addBytes (const juce::String& name, const juce::MemoryBlock& bytes) const
        {
            teststate::writeFile (file (name), bytes);
            return file (name);
        }

        // Drops the folder path, which is not known in advance, and keeps the order of the list so
        // that sorting can be checked.
        juce::StringArray fileNames (const juce::StringArray& list) const
        {
            juce::StringArray names;
            for (const auto& path : list)
                names.add (juce::File (path).getFileName());
            return names;
        }

        /** Every file of the folder with its bytes and modification time. */
        std::map<juce::String, std::pair<std::string, juce::int64>> snapshot() const
        {
            // The time is kept beside the bytes because a rewrite with identical content shows
            // only there. Tests age the files before taking a snapshot, so that a rewrite gives a
            // clearly different time. The map sorts by name, which makes two snapshots comparable
            // whatever order the folder is listed in.
            std::map<juce::String, std::pair<std::string, juce::int64>> files;
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
                files[f.getFileName()] = { teststate::fileByteString (f), f.getLastModificationTime().toMilliseconds() };
            return files;
        }

        // Uses the store's own rule for temporary names, so the count follows that rule if the
        // naming changes.
        int temporaryFiles() const
        {
            int n = 0;
            for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
                n += PresetStore::isTemporaryFileName (f.getFileName()) ? 1 : 0;
            return n;
        }
    };

    // Reads the file from disk without going through the store. A file that can't be parsed gives
    // "<unreadable>", which keeps it apart from a readable file that lacks the entry.
    juce::String optionIn (const juce::File& file, const juce::String& id)
    {
        const auto xml = teststate::fileXml (file);
        return xml == nullptr ? juce::String ("<unreadable>") : teststate::entryValue (*xml, "EXTRA", id);
    }

    // An unreadable file gives -1, so it can't pass for one with no such entry.
    int optionCount (const juce::File& file, const juce::String& id)
    {
        const auto xml = teststate::fileXml (file);
        return xml == nullptr ? -1 : teststate::countEntries (*xml, "EXTRA", id);
    }
}

TEST (PresetStore, OrdersDefaultFirstThenSortNamesAndStampsEveryFile)
{
    PresetFolder f;
    // Both entries are wrong for every file they go into, so a right value afterwards must have
    // come from the refresh.
    const auto stamped = extra (ids::presetIndex, "9") + extra (ids::presetName, "wrong");
    for (const auto& name : { "b", "A", "Default", "_x", "x.y" })
        f.add (name, preset (inputParam + stamped));
    // Has no EXTRA entry at all, which the refresh treats differently from a file with entries to
    // correct.
    f.add ("noextra", preset (inputParam));

    const auto list = f.store.refreshPresetList();
    // Letters sort without regard to case, and "_x" comes last. By character code the underscore
    // would stand before the lower-case letters and put "_x" ahead of "b".
    EXPECT_EQ (f.fileNames (list).joinIntoString ("|"),
               "Default.K507Preset|A.K507Preset|b.K507Preset|noextra.K507Preset|x.y.K507Preset|_x.K507Preset");

    struct Expected
    {
        const char* name;
        const char* index;
    };
    // The index is the position in the list, written as a decimal. "noextra" at position 3 gets no
    // index entry, but it still takes up its position, so "x.y" after it is 4.0 and not 3.0.
    const Expected expected[] = { { "Default", "0.0" }, { "A", "1.0" }, { "b", "2.0" }, { "noextra", "<none>" }, { "x.y", "4.0" }, { "_x", "5.0" } };
    for (const auto& e : expected)
    {
        const auto xml = teststate::fileXml (f.file (e.name));
        ASSERT_NE (xml, nullptr) << e.name;
        EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetIndex), juce::String (e.index)) << e.name;
        EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetName), juce::String (e.name)) << e.name;
        EXPECT_EQ (teststate::countEntries (*xml, "EXTRA", ids::presetName), 1) << e.name;
    }

    // The appended name entry comes last, "id" before "value".
    const auto xml = teststate::fileXml (f.file ("noextra"));
    // The attribute order matters: an entry that names its id second is not found by the option
    // code, as the hand-edited file in a later test shows.
    const auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    EXPECT_EQ (last->getAttributeName (0), "id");
    EXPECT_EQ (last->getAttributeName (1), "value");
    EXPECT_EQ (f.temporaryFiles(), 0);
}

TEST (PresetStore, NamesAndSortNamesComeFromTheFileName)
{
    struct Case
    {
        const char* path;
        const char* presetName;
        const char* sortName;
    };
    // Only the last extension is removed, and dots in folder names play no part. Where there is no
    // preset name, as for ".K507Preset" and "noextension", the sort name falls back to the whole
    // file name, so such files still have a place in the order.
    const Case cases[] = {
        { "/p/Default.K507Preset", "Default", "Default" },
        { "/p/x.y.K507Preset", "x.y", "x.y" },
        { "/some dir/with.dots/Bass Drum.K507Preset", "Bass Drum", "Bass Drum" },
        { "/p/.K507Preset", "", ".K507Preset" },
        { "/p/.hidden.K507Preset", ".hidden", ".hidden" },
        { "/p/noextension", "", "noextension" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetStore::presetNameOf (c.path), juce::String (c.presetName)) << c.path;
        EXPECT_EQ (PresetStore::sortNameOf (c.path), juce::String (c.sortName)) << c.path;
    }
}

TEST (PresetStore, SortingKeepsEntryZeroAndDoesNotDependOnTheListingOrder)
{
    // "a" would sort before "Z", but entry zero is reserved for the Default preset and is left
    // where it is. A caller has to move Default there first.
    const juce::StringArray one { "/p/Z.K507Preset", "/p/a.K507Preset" };
    EXPECT_EQ (PresetStore::sortPresetFiles (one), one);

    // "A" and "a" are equal when case is ignored. The tie must be settled by the names themselves,
    // or the result would follow the order in which the file system lists them.
    const juce::StringArray twinsOneWay { "/p/z.K507Preset", "/p/b.K507Preset", "/p/A.K507Preset", "/p/a.K507Preset" };
    const juce::StringArray twinsOtherWay { "/p/z.K507Preset", "/p/a.K507Preset", "/p/b.K507Preset", "/p/A.K507Preset" };
    const auto sorted = PresetStore::sortPresetFiles (twinsOneWay);
    EXPECT_EQ (sorted, PresetStore::sortPresetFiles (twinsOtherWay));
    EXPECT_EQ (sorted.joinIntoString ("|"), "/p/z.K507Preset|/p/A.K507Preset|/p/a.K507Preset|/p/b.K507Preset");
}

TEST (PresetStore, FindsTheDefaultPresetIgnoringCasePreferringTheExactName)
{
    EXPECT_EQ (PresetStore::indexOfDefaultPreset ({ "/p/a.K507Preset", "/p/default.K507Preset" }), 1);
    // The exact spelling wins even though a match that ignores case comes earlier in the list.
    EXPECT_EQ (PresetStore::indexOfDefaultPreset ({ "/p/DEFAULT.K507Preset", "/p/Default.K507Preset" }), 1);
    // The whole name has to match: "Defaults" merely begins with it, so the result is -1.
    EXPECT_EQ (PresetStore::indexOfDefaultPreset ({ "/p/a.K507Preset", "/p/Defaults.K507Preset" }), -1);

    // Default changes places with the first entry and the rest do not shift: a, b, default becomes
    // default, b, a. The order after entry zero is left to the sort.
    const auto moved = PresetStore::moveDefaultPresetFirst ({ "/p/a.K507Preset", "/p/b.K507Preset", "/p/default.K507Preset" });
    EXPECT_EQ (moved.joinIntoString ("|"), "/p/default.K507Preset|/p/b.K507Preset|/p/a.K507Preset");
}

TEST (PresetStore, AListingDeletesOnlyStaleTemporariesOfOurOwnNaming)
{
    PresetFolder f;
    f.add ("A", preset (inputParam));
    // Named like the store's own temporaries, with hexadecimal digits after "_temp", and aged
    // below. Both are needed for a listing to delete it.
    const auto stale = f.addBytes (".A_temp0123abcd", teststate::stateBlock (preset (inputParam)));
    // Also named like a temporary but left fresh, as it would be while another writer is still
    // busy with it.
    const auto inFlight = f.addBytes (".A_tempdeadbeefdeadbeef", teststate::stateBlock (preset (inputParam)));
    const auto userDotFile = f.add (".mine", preset (inputParam));
    // Contains "_temp", but "XYZ" is not hexadecimal, so it counts as a user's preset.
    const auto notOurs = f.add (".notes_tempXYZ", preset (inputParam));
    const auto other = f.folder.getChildFile ("readme.txt");
    other.replaceWithText ("hello");
    // The files that must survive for their names are aged too. Otherwise their youth alone could
    // keep them, and the name rule would go untested.
    for (const auto& file : { stale, userDotFile, notOurs, other })
        teststate::age (file, 600);

    // Deleting stale temporaries is a side effect of this call. The fresh temporary stays on disk
    // but is not offered as a preset.
    auto names = f.fileNames (f.store.findPresetFiles());
    // Sorted here because this test is about which files are found, not about their order.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString ("|"), ".mine.K507Preset|.notes_tempXYZ.K507Preset|A.K507Preset");
    EXPECT_FALSE (stale.exists());
    EXPECT_TRUE (inFlight.existsAsFile());
    EXPECT_TRUE (userDotFile.existsAsFile());
    EXPECT_TRUE (notOurs.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
}

TEST (PresetStore, InvalidFilesAreListedButNeverRewritten)
{
    PresetFolder f;
    f.add ("Default", preset (inputParam + extra (ids::presetName, "Default") + extra (ids::presetIndex, "0.0")));

    // Appends one byte of each counter value, which gives a run of changing bytes that is no state
    // block.
    juce::MemoryBlock junk;
    for (int i = 0; i < 500; ++i)
        junk.append (&i, 1);
    f.addBytes ("junk", junk);
    f.addBytes ("empty", {});
    // This parses as XML but does not have the shape of a state: it has loose words under the root
    // and a child inside an EXTRA entry.
    f.add ("text", preset ("words<EXTRA id=\"kx_k507_presetname\" value=\"x\"><a/></EXTRA>"));
    f.add ("foreign", "<Other>" + extra (ids::presetName, "x") + extra (ids::presetIndex, "7") + "</Other>");
    // A valid block cut in half, like a file whose writing was interrupted.
    const auto full = teststate::stateBlock (preset (inputParam + extra (ids::presetName, "cut")));
    f.addBytes ("cut", juce::MemoryBlock (full.getData(), full.getSize() / 2));
    // Well formed and with the right root, so that size is all that sets this file apart. The
    // padding grows to at least 1100 * 1024 = 1126400 bytes.
    std::string padding;
    while (padding.size() < 1100 * 1024)
        padding += extra ("pad", "0123456789012345678901234567890123456789").toStdString();
    f.add ("huge", preset (inputParam + juce::String (padding)));

    // With old times on all files, even a rewrite with the same bytes would show in the snapshot.
    for (const auto& file : f.folder.findChildFiles (juce::File::findFiles, false))
        teststate::age (file, 1000);
    const auto before = f.snapshot();

    const auto list = f.store.refreshPresetList();
    // The Default preset and the six unusable files: being unusable does not hide a file from the
    // list.
    EXPECT_EQ (list.size(), 7);
    // Succeeds although six files are passed over. A file that can't take an option is not counted
    // as a failed write.
    EXPECT_TRUE (f.store.setGlobalOption (2, ids::colourBlind, ids::extraSection));
    EXPECT_TRUE (f.store.setDefaultPresetValue (1000, ids::windowWidth, ids::extraSection));

    const auto after = f.snapshot();
    for (const auto& name : { "junk", "empty", "text", "foreign", "cut", "huge" })
    {
        const auto fileName = juce::String (name) + ids::presetExtension;
        ASSERT_EQ (after.count (fileName), 1u) << name;
        EXPECT_EQ (after.at (fileName).first, before.at (fileName).first) << name;
        EXPECT_EQ (after.at (fileName).second, before.at (fileName).second) << name;
    }
    EXPECT_EQ (optionIn (f.file ("Default"), ids::colourBlind), "2");
    EXPECT_EQ (optionIn (f.file ("Default"), ids::windowWidth), "1000");
}

TEST (PresetStore, GlobalOptionsGoIntoEveryFileThatHasAnExtraEntry)
{
    PresetFolder f;
    // "kx_bare" has an id but no value. It is read back below to tell an empty option from a
    // missing one.
    const auto defaultFile = f.add ("Default", preset (inputParam + extra (ids::presetName, "Default") + "<EXTRA id=\"kx_bare\"/>"));
    const auto a = f.add ("A", preset (inputParam + extra (ids::presetName, "A")));
    const auto noExtra = f.add ("noextra", preset (inputParam));
    // An EXTRA entry without any attributes is enough to make a file eligible for options.
    const auto emptyExtra = f.add ("emptyextra", preset (inputParam + "<EXTRA/>"));
    const auto handEdited = f.add ("handedited", preset (inputParam + "<EXTRA value=\"5\" id=\"kx_k507_cblind_btn\"/>"));
    const auto junk = f.addBytes ("junk", teststate::rawBlock ("not xml at all"));
    for (const auto& file : f.folder.findChildFiles (juce::File::findFiles, false))
        teststate::age (file, 1000);
    // Only "noextra" and "junk" are compared with this snapshot later, as the other files are
    // meant to change.
    const auto untouchedBefore = f.snapshot();

    ASSERT_TRUE (f.store.setGlobalOption (2, ids::colourBlind, ids::extraSection));
    EXPECT_EQ (optionIn (defaultFile, ids::colourBlind), "2");
    EXPECT_EQ (optionIn (a, ids::colourBlind), "2");
    EXPECT_EQ (optionIn (emptyExtra, ids::colourBlind), "2");
    // The hand-edited entry names its id second: invisible, so a proper entry is added.
    EXPECT_EQ (optionCount (handEdited, ids::colourBlind), 2);

    const auto xml = teststate::fileXml (a);
    const auto* appended = xml->getChildElement (xml->getNumChildElements() - 1);
    EXPECT_EQ (appended->getTagName(), "EXTRA");
    EXPECT_EQ (appended->getAttributeName (0), "id");
    EXPECT_EQ (appended->getAttributeName (1), "value");

    // The second write finds the entry made by the first and replaces its value, so the count
    // stays at 1.
    ASSERT_TRUE (f.store.setGlobalOption (1, ids::colourBlind, ids::extraSection));
    EXPECT_EQ (optionIn (defaultFile, ids::colourBlind), "1");
    EXPECT_EQ (optionCount (defaultFile, ids::colourBlind), 1);
    EXPECT_EQ (optionCount (a, ids::colourBlind), 1);

    const auto after = f.snapshot();
    for (const auto* name : { "noextra.K507Preset", "junk.K507Preset" })
    {
        EXPECT_EQ (after.at (name).first, untouchedBefore.at (name).first) << name;
        EXPECT_EQ (after.at (name).second, untouchedBefore.at (name).second) << name;
    }

    // A stored option comes back as text even when a number was written. It still converts, so a
    // caller can do arithmetic with it: "1" gives 1 - 1 = 0.
    const auto text = f.store.getGlobalOption (ids::colourBlind, ids::extraSection);
    EXPECT_TRUE (text.isString());
    EXPECT_EQ (text.toString(), "1");
    EXPECT_EQ ((int) text - 1, 0);
    EXPECT_EQ (f.store.getGlobalOption ("kx_bare", ids::extraSection).toString(), "");
    EXPECT_TRUE (f.store.getGlobalOption ("kx_bare", ids::extraSection).isString());
    // A missing option is the integer -1, whereas one without a value is an empty string. The type
    // of the result tells the two apart.
    const auto missing = f.store.getGlobalOption (ids::fxDim, ids::extraSection);
    EXPECT_TRUE (missing.isInt());
    EXPECT_EQ ((int) missing, -1);

    // Hiss Dim shares its id with its parameter entry: nothing is added and no file is rewritten.
    for (const auto& file : f.folder.findChildFiles (juce::File::findFiles, false))
        teststate::age (file, 1000);
    const auto beforeHissDim = f.snapshot();
    EXPECT_TRUE (f.store.setGlobalOption (2.0, ids::hissDim, ids::extraSection));
    EXPECT_EQ (f.snapshot(), beforeHissDim);
    // The files hold this id only in a PARAM entry, and the lookup is limited to EXTRA entries, so
    // the option reads as missing.
    EXPECT_EQ ((int) f.store.getGlobalOption (ids::hissDim, ids::extraSection), -1);
}

TEST (PresetStore, GlobalOptionsAreReadFromTheDefaultPresetOnly)
{
    PresetFolder f;
    EXPECT_EQ ((int) f.store.getGlobalOption (ids::fxDim, ids::extraSection), -1); // no folder

    // Another preset holding the option is not used in place of a missing Default.
    f.add ("A", preset (inputParam + extra (ids::fxDim, "2")));
    EXPECT_EQ ((int) f.store.getGlobalOption (ids::fxDim, ids::extraSection), -1);

    f.addBytes ("Default", teststate::rawBlock ("broken"));
    EXPECT_EQ ((int) f.store.getGlobalOption (ids::fxDim, ids::extraSection), -1);

    // The entry itself is fine here, but the root tag is foreign, so the whole file is refused.
    f.add ("Default", "<Other>" + extra (ids::fxDim, "2") + "</Other>");
    EXPECT_EQ ((int) f.store.getGlobalOption (ids::fxDim, ids::extraSection), -1);

    // The root tag is matched without regard to case.
    f.add ("Default", "<k507>" + extra (ids::fxDim, "1") + "</k507>");
    EXPECT_EQ (f.store.getGlobalOption (ids::fxDim, ids::extraSection).toString(), "1");
    EXPECT_EQ ((int) f.store.getGlobalOption ("KX_K507_FXDIM_BTN", ids::extraSection), -1); // ids match exactly
    EXPECT_EQ (f.store.getGlobalOption (ids::fxDim, "extra").toString(), "1");              // tags ignore case
}

TEST (PresetStore, DefaultPresetValueWritesOnlyTheDefaultItRead)
{
    PresetFolder f;
    // With no Default preset there is nothing to write to. The call reports failure and does not
    // create one.
    EXPECT_FALSE (f.store.setDefaultPresetValue (1200, ids::windowWidth, ids::extraSection));

    const auto defaultFile = f.add ("Default", preset (inputParam + extra (ids::presetName, "Default")));
    // Differs from Default only in case, so this needs a file system that keeps the two names
    // apart. It already holds the same option, which would make a write to the wrong file show.
    const auto twin = f.add ("default", preset (inputParam + extra (ids::presetName, "default") + extra (ids::windowWidth, "640")));
    const auto twinBytes = teststate::fileBytes (twin);

    ASSERT_TRUE (f.store.setDefaultPresetValue (1200, ids::windowWidth, ids::extraSection));
    EXPECT_EQ (optionIn (defaultFile, ids::windowWidth), "1200");
    ASSERT_TRUE (f.store.setDefaultPresetValue (1300, ids::windowWidth, ids::extraSection));
    EXPECT_EQ (optionIn (defaultFile, ids::windowWidth), "1300");
    EXPECT_EQ (optionCount (defaultFile, ids::windowWidth), 1);
    EXPECT_EQ (teststate::fileBytes (twin), twinBytes);

    // A Default without a valid block is not written.
    defaultFile.deleteFile();
    // The twin has to go as well, or it would be found as the Default preset by a search that
    // ignores case.
    twin.deleteFile();
    const auto broken = f.addBytes ("Default", teststate::rawBlock ("<K507><EXTRA"));
    const auto brokenBytes = teststate::fileBytes (broken);
    EXPECT_FALSE (f.store.setDefaultPresetValue (1200, ids::windowWidth, ids::extraSection));
    EXPECT_EQ (teststate::fileBytes (broken), brokenBytes);
}

TEST (PresetStore, EnsuresAUsableDefaultPreset)
{
    PresetFolder f;
    const auto state = teststate::stateBlock (preset (inputParam));

    // No folder yet: it is made, with the Default preset holding exactly the given state.
    auto list = f.store.ensureDefaultPreset (f.store.findPresetFiles(), state);
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0], f.file ("Default").getFullPathName());
    EXPECT_EQ (teststate::fileBytes (f.file ("Default")), state);

    // A valid Default stays as it is.
    const auto own = teststate::stateBlock (preset (inputParam + extra (ids::windowWidth, "999")));
    teststate::writeFile (f.file ("Default"), own);
    list = f.store.ensureDefaultPreset (f.store.findPresetFiles(), state);
    EXPECT_EQ (list.size(), 1);
    EXPECT_EQ (teststate::fileBytes (f.file ("Default")), own);

    // One that holds no valid block is rewritten rather than kept broken for good.
    for (const auto& broken : { juce::MemoryBlock(), teststate::rawBlock ("<K507><PARAM"), teststate::stateBlock ("<Other/>") })
    {
        teststate::writeFile (f.file ("Default"), broken);
        list = f.store.ensureDefaultPreset (f.store.findPresetFiles(), state);
        // Still one entry: the broken file is replaced under its own name, not joined by a second
        // one.
        EXPECT_EQ (list.size(), 1);
        EXPECT_EQ (teststate::fileBytes (f.file ("Default")), state);
    }
    EXPECT_EQ (f.temporaryFiles(), 0);
}

TEST (PresetStore, AFailedWriteKeepsTheOldBytesAndIsReported)
{
    PresetFolder f;
    const auto target = f.add ("A", preset (inputParam + extra (ids::presetName, "A")));
    const auto oldBytes = teststate::fileBytes (target);
    const auto newBytes = teststate::stateBlock (preset (inputParam + extra (ids::presetName, "A") + extra (ids::windowWidth, "1")));

    // A writer returns whether it believes the write succeeded. The store must not rely on that
    // alone, since two of the cases below return true without having written everything.
    struct Case
    {
        const char* what;
        PresetStore::StreamWriter writer;
    };
    // The first writer uses the comma operator: it writes half of the data, drops that result and
    // returns true.
    const Case cases[] = {
        { "short write the stream does not notice", [] (juce::OutputStream& out, const juce::MemoryBlock& data) { return out.write (data.getData(), data.getSize() / 2), true; } },
        { "write that fails", [] (juce::OutputStream& out, const juce::MemoryBlock& data) { out.write (data.getData(), 10); return false; } },
        { "nothing written", [] (juce::OutputStream&, const juce::MemoryBlock&) { return true; } },
    };

    for (const auto& c : cases)
    {
        f.store.setStreamWriterForTesting (c.writer);
        EXPECT_FALSE (f.store.writePresetFile (target, newBytes)) << c.what;
        EXPECT_EQ (teststate::fileBytes (target), oldBytes) << c.what;
        // Option writes go through the same checked path as whole presets. "A" has an EXTRA entry,
        // so a rewrite really is attempted here.
        EXPECT_FALSE (f.store.setGlobalOption (2, ids::colourBlind, ids::extraSection)) << c.what;
        EXPECT_EQ (teststate::fileBytes (target), oldBytes) << c.what;
        // The partial data must not stay behind under a temporary name either.
        EXPECT_EQ (f.temporaryFiles(), 0) << c.what;
    }
    // Passing nullptr brings back the normal writer, on which the remaining checks depend.
    f.store.setStreamWriterForTesting (nullptr);

    // An empty block never replaces a preset.
    EXPECT_FALSE (f.store.writePresetFile (target, {}));
    EXPECT_EQ (teststate::fileBytes (target), oldBytes);

    // A path that cannot become a file.
    const auto directory = f.folder.getChildFile ("taken" + ids::presetExtension);
    // A directory now has the preset's name, so no file can take its place. It must remain a
    // directory, and the data written for it must be cleaned up.
    directory.createDirectory();
    EXPECT_FALSE (f.store.writePresetFile (directory, newBytes));
    EXPECT_TRUE (directory.isDirectory());
    EXPECT_EQ (f.temporaryFiles(), 0);

    // The same bytes that were refused above now go through, which shows that the failures came
    // from the injected writers and not from the content.
    EXPECT_TRUE (f.store.writePresetFile (target, newBytes));
    EXPECT_EQ (teststate::fileBytes (target), newBytes);
}

TEST (PresetStore, AWriteOfTheSameBytesIsSkipped)
{
    PresetFolder f;
    const auto target = f.add ("A", preset (inputParam));
    const auto bytes = teststate::fileBytes (target);
    // Without an older time, a rewrite within the clock's resolution could leave the time
    // unchanged and go unnoticed.
    teststate::age (target, 1000);
    const auto time = target.getLastModificationTime();

    EXPECT_TRUE (f.store.writePresetFile (target, bytes));
    EXPECT_EQ (target.getLastModificationTime(), time);

    // The counterpart: different bytes do reach the disk and move the time, so the skip depends on
    // the content.
    const auto other = teststate::stateBlock (preset (inputParam + extra (ids::windowWidth, "2")));
    EXPECT_TRUE (f.store.writePresetFile (target, other));
    EXPECT_EQ (teststate::fileBytes (target), other);
    EXPECT_NE (target.getLastModificationTime(), time);
}

TEST (PresetStore, OptionWritesOfOneIdEndWithTheLatestTicket)
{
    PresetFolder f;
    const auto defaultFile = f.add ("Default", preset (inputParam + extra (ids::presetName, "Default")));
    for (int i = 0; i < 5; ++i)
        f.add ("P" + juce::String (i), preset (inputParam + extra (ids::presetName, "P" + juce::String (i))));

    // Tickets taken in order, passes run in a scrambled order on several threads.
    std::vector<std::pair<juce::uint64, int>> writes;
    // Value n gets the nth ticket, so 40 holds the latest one and must be what remains, wherever
    // the shuffle puts it.
    for (int value = 1; value <= 40; ++value)
        writes.emplace_back (PresetStore::takeOptionTicket(), value);
    // The fixed seed repeats the same shuffled order on each run, though the threads still
    // interleave freely.
    std::shuffle (writes.begin(), writes.end(), std::mt19937 (11));

    std::atomic<size_t> next { 0 };
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
    {
        // The thread number is captured by value because the loop goes on changing t while the
        // thread runs. The rest is shared by reference and outlives the threads, which are joined
        // below.
        threads.emplace_back ([&, t] {
            // Each thread has a store of its own, so the order of tickets has to hold between
            // stores and can't rest on the state of one object.
            PresetStore store (f.folder);
            // Six threads queue for one folder here; on a loaded machine (a sanitizer run beside
            // other work) a pass may give up waiting for the folder, which it reports. The order
            // and the ids are what this test checks, so a pass that gave up is tried again.
            const auto write = [&] (auto&& pass) {
                for (int attempt = 0; attempt < 5; ++attempt)
                    if (pass())
                        return;
                // Reached only after five attempts have failed. The count is atomic because all
                // six threads share it.
                ++failures;
            };
            // next++ hands each index to exactly one thread, and a thread ends when the index it
            // draws reaches the number of writes.
            for (size_t i; (i = next++) < writes.size();)
            {
                // A pass whose ticket has been overtaken must leave the newer value alone and
                // still report success, or it would be retried and then counted as a failure.
                write ([&] { return store.setGlobalOption (writes[i].second, ids::meterTheme, ids::extraSection, writes[i].first); });
                // Distinct ids from every thread: none may be lost to another thread's pass.
                write ([&] {
                    // The index alone makes the id unique, since no two threads draw the same one.
                    // These writes name no ticket.
                    return store.setGlobalOption (writes[i].second, "kx_test_" + juce::String (t) + "_" + juce::String ((int) i),
                                                  ids::extraSection);
                });
            }
        });
    }
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (failures.load(), 0);
    const auto xml = teststate::fileXml (defaultFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::meterTheme), "40");
    int distinct = 0;
    // Each of the 40 writes also added one id of its own. A lower count would mean that one pass
    // wrote back a file it had read before another pass changed it.
    for (auto* child : xml->getChildIterator())
        distinct += child->getStringAttribute ("id").startsWith ("kx_test_") ? 1 : 0;
    EXPECT_EQ (distinct, 40);
    EXPECT_EQ (optionIn (f.file ("P3"), ids::meterTheme), "40");
    EXPECT_EQ (f.temporaryFiles(), 0);
}

TEST (PresetStore, PassesOfAnotherProcessWaitForEachOther)
{
    PresetFolder f;
    const auto defaultFile = f.add ("Default", preset (inputParam + extra (ids::presetName, "Default")));
    for (int i = 0; i < 3; ++i)
        f.add ("P" + juce::String (i), preset (inputParam + extra (ids::presetName, "P" + juce::String (i))));
    // Lies beside the preset folder, not in it, so the store never lists it. A file is used
    // because the processes share no memory after the fork: a variable set by the child would not
    // change in the parent.
    const auto marker = f.scoped.get().getChildFile ("child-holds-the-folder");

    auto runChild = [&] (const std::function<bool()>& work) {
        // fork() returns 0 in the child, which does its work and leaves through _exit(). It
        // therefore never runs on into the rest of the test or the parent's exit handlers. Its
        // result reaches the parent only as exit status 0 or 1.
        const pid_t child = fork();
        if (child == 0)
            _exit (work() ? 0 : 1);
        return child;
    };
    // A child that crashes ends by a signal and has no exit status, so the two are reported
    // separately.
    auto statusText = [] (int status) {
        return WIFEXITED (status)  ? "exit status " + std::to_string (WEXITSTATUS (status))
            : WIFSIGNALED (status) ? "signal " + std::to_string (WTERMSIG (status))
                                   : "status " + std::to_string (status);
    };
    // Blocks until the child ends and also collects it, so it can be used only once for each
    // child.
    auto childSucceeded = [&] (pid_t child) -> testing::AssertionResult {
        int status = 0;
        if (waitpid (child, &status, 0) != child)
            return testing::AssertionFailure() << "the child could not be waited for";
        if (WIFEXITED (status) && WEXITSTATUS (status) == 0)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the child ended with " << statusText (status);
    };
    // The child marks the moment it holds the folder. If it ends before that, the wait fails at
    // once with its status; a child that never gets there (it hangs) is stopped after a deadline
    // far beyond any slowdown of a busy machine, so the test fails instead of running into
    // CTest's timeout.
    auto waitForMarker = [&] (pid_t child) -> testing::AssertionResult {
        constexpr double deadlineMs = 120000.0;
        const double start = juce::Time::getMillisecondCounterHiRes();
        while (! marker.exists())
        {
            int status = 0;
            // With WNOHANG the call returns 0 at once while the child is running, so the loop can
            // go on looking for the marker.
            if (waitpid (child, &status, WNOHANG) == child)
                return testing::AssertionFailure() << "the child ended before it held the folder, with "
                                                   << statusText (status);
            if (juce::Time::getMillisecondCounterHiRes() - start > deadlineMs)
            {
                kill (child, SIGKILL);
                // Collects the killed child, which would otherwise remain as a zombie process.
                waitpid (child, &status, 0);
                return testing::AssertionFailure() << "the child did not hold the folder within "
                                                   << deadlineMs / 1000.0 << " s";
            }
            juce::Thread::sleep (1);
        }
        return testing::AssertionSuccess();
    };

    // Order: the other process is inside its pass (it pauses between files); our later write must
    // wait for it and so be the one that stays.
    const auto holder = runChild ([&] {
        PresetStore store (f.folder);
        // The callback can run more than once in a pass. This limits the 400 ms pause to the first
        // call, so the pass does not grow with the number of files.
        bool paused = false;
        return store.setGlobalOption ("other", ids::vuScrew, ids::extraSection, 0, [&] {
            if (! paused)
            {
                paused = true;
                // Created before the pause, so the parent starts its own write while the child
                // still holds the folder.
                marker.create();
                juce::Thread::sleep (400);
            }
            return false;
        });
    });
    ASSERT_TRUE (waitForMarker (holder));
    // Starts while the child's pass is open. If it did not wait, the child could go on afterwards
    // and put "other" over "ours".
    EXPECT_TRUE (f.store.setGlobalOption ("ours", ids::vuScrew, ids::extraSection));
    EXPECT_TRUE (childSucceeded (holder));
    EXPECT_EQ (optionIn (defaultFile, ids::vuScrew), "ours");

    // Lost updates: both processes write their own ids at the same time; every one must stay.
    const auto writer = runChild ([&] {
        PresetStore store (f.folder);
        // The call stands before "&& ok", so the remaining ids are still written after one has
        // failed, and the failure is kept.
        bool ok = true;
        for (int i = 0; i < 25; ++i)
            ok = store.setGlobalOption (i, "kx_child_" + juce::String (i), ids::extraSection) && ok;
        return ok;
    });
    // Adding an option means reading a file, adding an entry and writing the whole file back. If
    // both processes started from the same old content, the later write would drop the other's
    // entry.
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE (f.store.setGlobalOption (i, "kx_parent_" + juce::String (i), ids::extraSection));
    EXPECT_TRUE (childSucceeded (writer));

    // Each of these files must hold all 50 entries, 25 from either process, since every pass
    // covers all the files.
    for (const auto& file : { defaultFile, f.file ("P0"), f.file ("P2") })
        for (int i = 0; i < 25; ++i)
        {
            EXPECT_EQ (optionIn (file, "kx_child_" + juce::String (i)), juce::String (i)) << file.getFileName();
            EXPECT_EQ (optionIn (file, "kx_parent_" + juce::String (i)), juce::String (i)) << file.getFileName();
        }
    EXPECT_EQ (f.temporaryFiles(), 0);
}

TEST (FileLock, ExcludesOtherHoldersUntilReleased)
{
    testfolders::ScopedFolder folder;
    const auto lockFile = folder.get().getChildFile (".lock");
    {
        // Two objects on one path in the same process must exclude each other, so the lock belongs
        // to the object and not to the process.
        FileLock first (lockFile), second (lockFile);
        ASSERT_TRUE (first.isOpen());
        EXPECT_TRUE (first.tryLock());
        EXPECT_FALSE (second.tryLock());
        first.unlock();
        EXPECT_TRUE (second.tryLock());
        // The lock has changed hands: having held it before gives the first object no claim to it.
        EXPECT_FALSE (first.tryLock());
    }
    // The second object still held the lock when the block ended, so this succeeds only if
    // destroying a holder releases it without a call to unlock().
    FileLock third (lockFile);
    EXPECT_TRUE (third.tryLock()); // released when its holder went
}
