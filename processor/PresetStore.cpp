/*
 * Maintains a folder of preset files that several threads and processes may read and rewrite at
 * once. Changes run inside a FolderPass, which nests on its thread, so a method holding one can
 * call others that open their own; the file lock goes when the outermost pass ends. A change reads
 * a file into XML, edits its entries and hands the bytes to writeWhileLocked, which fills a
 * temporary sibling and swaps it in. Plain reads such as getGlobalOption take no pass and rely on
 * that swap. The Default preset leads the list and also answers option queries.
 */
#include "PresetStore.h"

#include "AtomicReplace.h"
#include "FileLock.h"
#include "ParameterIds.h"
#include "SharedDocumentsFolder.h"
#include "StateBlock.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

namespace
{
    // Hidden, and not matched by the preset wildcard, so no listing ever sees it.
    const char* const lockFileName = ".K507Presets.lock";

    // How long a pass waits for another pass (this process or another) before giving up.
    constexpr juce::uint32 lockTimeoutMs = 5000;
    constexpr int lockRetryMs = 2;

    // A temporary file younger than this may belong to a write still in flight somewhere.
    constexpr juce::int64 staleTemporaryAgeMs = 60 * 1000;

    // Replacing a file can fail for a moment on Windows while a scanner or reader holds it.
    constexpr int replaceAttempts = 5;
    constexpr int replaceRetryMs = 100;

    juce::String defaultPresetFileName() { return "Default" + ids::presetExtension; }

    //==============================================================================
    /** What one process keeps per preset folder: the pass lock and the option tickets. */
    struct FolderState
    {
        // Guards the other fields. It is re-entrant, so the owning thread gets in again and depth
        // tells a nested pass from an outermost one.
        juce::CriticalSection lock;
        int depth = 0;                      // passes of the owning thread, nested
        std::unique_ptr<FileLock> fileLock; // held while depth > 0
        // Highest ticket accepted so far per option, kept for the life of the process and not
        // shared with other processes.
        std::map<juce::String, juce::uint64> lastOptionTickets;
    };

    // The mutex covers only the map lookup; the contents of a state are guarded by its own lock.
    // Entries are held by pointer and not erased, so the returned reference stays valid while
    // other folders are added. The key is the path text.
    FolderState& folderStateFor (const juce::File& folder)
    {
        static std::mutex mapLock;
        static std::map<juce::String, std::unique_ptr<FolderState>> states;

        const std::lock_guard<std::mutex> guard (mapLock);
        auto& state = states[folder.getFullPathName()];
        if (state == nullptr)
            state = std::make_unique<FolderState>();
        return *state;
    }

    /** One pass over a folder: the process-wide lock of the folder and, while the folder exists,
        the file lock that keeps other processes out. Re-entrant on the owning thread. */
    class FolderPass
    {
    public:
        // Tries both locks until they are held, the timeout passes, shouldStop answers true or the
        // lock file cannot be opened. Construction can therefore end without the locks, and
        // callers must check isHeld() before changing anything.
        FolderPass (const juce::File& folder, bool createFolder, const std::function<bool()>& shouldStop = {})
            : state (folderStateFor (folder))
        {
            if (createFolder && ! folder.isDirectory())
                folder.createDirectory();

            // The millisecond counter is 32 bits wide and wraps. The signed difference taken in
            // the loop copes with that: started 16 ms before the wrap, the deadline becomes 4984,
            // and deadline minus now still gives 5000.
            const auto deadline = juce::Time::getMillisecondCounter() + lockTimeoutMs;

            for (;;)
            {
                if (state.lock.tryEnter())
                {
                    // A nested pass must not open the lock file again, because the outermost pass
                    // on this thread already settled that question. It only raises depth.
                    const auto result = state.depth > 0 ? Acquired::yes : acquireFileLock (folder);
                    if (result == Acquired::yes)
                    {
                        ++state.depth;
                        held = true;
                        return;
                    }
                    // The process-wide lock is given back before sleeping, so another thread of
                    // this process is not shut out while this one waits for a different process.
                    state.lock.exit();

                    // A folder where the lock file cannot even be opened (read-only, gone) cannot
                    // be written either: fail now rather than keep the caller waiting.
                    if (result == Acquired::unwritable)
                        return;
                }

                if ((shouldStop != nullptr && shouldStop())
                    || (int) (deadline - juce::Time::getMillisecondCounter()) <= 0)
                    return;

                juce::Thread::sleep (lockRetryMs);
            }
        }

        ~FolderPass()
        {
            if (! held)
                return;

            // The file lock goes first, while the process-wide lock is still held. In the reverse
            // order another thread could enter and store its own FileLock in the state just before
            // this one reset it.
            if (--state.depth == 0)
                state.fileLock.reset();
            state.lock.exit();
        }

        bool isHeld() const noexcept { return held; }
        FolderState& getState() noexcept { return state; }

    private:
        enum class Acquired { yes,
                              busy,
                              unwritable };

        // Reports yes without setting fileLock when the folder is absent, which writeWhileLocked
        // later takes as a reason to refuse. When the lock is busy, the local FileLock is
        // destroyed on return, so each retry opens the file afresh.
        Acquired acquireFileLock (const juce::File& folder)
        {
            // A folder that does not exist holds nothing to protect; the pass finds no files.
            if (! folder.isDirectory())
                return Acquired::yes;

            auto lock = std::make_unique<FileLock> (folder.getChildFile (lockFileName));
            if (! lock->isOpen())
                return Acquired::unwritable;
            if (! lock->tryLock())
                return Acquired::busy;

            state.fileLock = std::move (lock);
            return Acquired::yes;
        }

        FolderState& state;
        bool held = false;

        JUCE_DECLARE_NON_COPYABLE (FolderPass)
    };

    //==============================================================================
    std::unique_ptr<juce::XmlElement> readStateXml (const juce::String& path)
    {
        juce::MemoryBlock bytes;
        if (! PresetStore::readPresetFile (juce::File (path), bytes))
            return {};
        return StateBlock::toXml (bytes);
    }

    // Tells this product's state from other XML that happens to parse. Callers test for null
    // first, then this.
    bool hasStateRoot (const juce::XmlElement& root)
    {
        return root.getTagName().equalsIgnoreCase (ids::productCode);
    }

    // Options are looked up by attribute position, not name: the first attribute is taken as the
    // id and the second as the value.
    juce::String firstAttribute (const juce::XmlElement& e) { return e.getAttributeValue (0); }

    juce::XmlElement* appendEntry (juce::XmlElement& root, const juce::String& section,
                                   const juce::String& id, const juce::String& value)
    {
        // The id has to be set before the value, since firstAttribute and getGlobalOption read
        // them by position.
        auto* entry = root.createNewChildElement (section);
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", value);
        return entry;
    }

    /** Sets "value" to text; true when that changed anything. */
    bool setValueAttribute (juce::XmlElement& e, const juce::String& text)
    {
        // The hasAttribute test matters for empty text: a missing attribute also reads as an empty
        // string, and without the test it would not be created.
        if (e.hasAttribute ("value") && e.getStringAttribute ("value") == text)
            return false;
        e.setAttribute ("value", text);
        return true;
    }
}

//==============================================================================
PresetStore::PresetStore (juce::File presetFolder)
    : folder (std::move (presetFolder))
{
}

// Only builds the path. The folder is created later, by a pass opened with createFolder set.
juce::File PresetStore::buildPresetFolder()
{
    return sharedDocumentsFolder().getChildFile (ids::makerName).getChildFile (ids::productName).getChildFile ("Presets");
}

// Cuts a fixed number of characters without checking what they are, so it expects a path that
// carries the preset extension. A file name no longer than the extension yields an empty string.
juce::String PresetStore::presetNameOf (const juce::String& path)
{
    const auto name = juce::File (path).getFileName();
    return name.length() > ids::presetExtensionLength ? name.dropLastCharacters (ids::presetExtensionLength)
                                                      : juce::String();
}

juce::String PresetStore::sortNameOf (const juce::String& path)
{
    const auto name = juce::File (path).getFileName();
    const int dot = name.lastIndexOfChar ('.');
    // Requiring the dot at position 1 or later keeps a name that merely starts with a dot whole.
    // "Pad.v2.abc" becomes "Pad.v2", while ".abc" stays ".abc".
    return dot >= 1 ? name.substring (0, dot) : name;
}

// Recognises the names writeWhileLocked makes. They end in the preset extension, so the folder
// wildcard matches them and listings must filter them out here. If the extension were ".abc",
// ".Lead_temp00ff.abc" would give the stem "Lead_temp00ff" and the hex part "00ff", and so count
// as temporary.
bool PresetStore::isTemporaryFileName (const juce::String& fileName)
{
    const int extensionLength = ids::presetExtensionLength;
    if (! fileName.startsWithChar ('.') || ! fileName.endsWithIgnoreCase (ids::presetExtension)
        || fileName.length() <= extensionLength + 1)
        return false;

    const auto stem = fileName.substring (1, fileName.length() - extensionLength);
    // The last marker is used because the preset's own name may contain "_temp" too.
    const int marker = stem.lastIndexOf ("_temp");
    if (marker < 0)
        return false;

    const auto hex = stem.substring (marker + 5);
    return hex.length() >= 1 && hex.length() <= 16 && hex.containsOnly ("0123456789abcdefABCDEF");
}

// An exact match wins over one that differs in case, since a case-sensitive file system can hold
// both "Default" and "default". Returns -1 when neither is there.
int PresetStore::indexOfDefaultPreset (const juce::StringArray& list)
{
    for (int i = 0; i < list.size(); ++i)
        if (juce::File (list[i]).getFileName() == defaultPresetFileName())
            return i;

    for (int i = 0; i < list.size(); ++i)
        if (juce::File (list[i]).getFileName().equalsIgnoreCase (defaultPresetFileName()))
            return i;

    return -1;
}

//==============================================================================
juce::StringArray PresetStore::listPresetFiles() const
{
    juce::StringArray list;
    if (! folder.isDirectory())
        return list;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension))
        if (! isTemporaryFileName (file.getFileName()))
            list.add (file.getFullPathName());

    return list;
}

// Call it with the pass held. A file aged exactly 60000 ms is kept and one of 60001 ms goes; a
// modification time in the future gives a negative age, so that file stays.
void PresetStore::deleteStaleTemporaries() const
{
    if (! folder.isDirectory())
        return;

    const auto now = juce::Time::getCurrentTime();
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension))
    {
        if (! isTemporaryFileName (file.getFileName()))
            continue;

        const auto age = (now - file.getLastModificationTime()).inMilliseconds();
        if (age > staleTemporaryAgeMs)
            file.deleteFile();
    }
}

// Failing to get the pass skips only the clean-up; the listing is still returned, in whatever
// order the folder search gave.
juce::StringArray PresetStore::findPresetFiles()
{
    FolderPass pass (folder, false);
    if (pass.isHeld())
        deleteStaleTemporaries();
    return listPresetFiles();
}

juce::StringArray PresetStore::moveDefaultPresetFirst (juce::StringArray list)
{
    const int index = indexOfDefaultPreset (list);
    // Skips both -1 (no Default) and 0 (already first). The swap moves the former first entry into
    // the Default's old place, so [A, B, Default] becomes [Default, B, A] and the rest still needs
    // sorting.
    if (index > 0)
        list.getReference (0).swapWith (list.getReference (index));
    return list;
}

// Leaves the first entry where it is, expecting moveDefaultPresetFirst to have run, and sorts from
// the second on. With two entries or fewer there is nothing to order.
juce::StringArray PresetStore::sortPresetFiles (juce::StringArray list)
{
    if (list.size() <= 2)
        return list;

    std::vector<juce::String> rest (list.begin() + 1, list.end());
    std::stable_sort (rest.begin(), rest.end(), [] (const juce::String& a, const juce::String& b) {
        const auto nameA = sortNameOf (a), nameB = sortNameOf (b);
        // Case is ignored first and then used to break ties, and the full file name decides
        // between names differing only in extension. The order thus does not depend on how the
        // folder was listed, which keeps the stamped indices steady.
        if (const int c = nameA.compareIgnoreCase (nameB); c != 0)
            return c < 0;
        if (const int c = nameA.compare (nameB); c != 0)
            return c < 0;
        return juce::File (a).getFileName().compare (juce::File (b).getFileName()) < 0;
    });

    for (size_t i = 0; i < rest.size(); ++i)
        list.set ((int) i + 1, rest[i]);
    return list;
}

juce::StringArray PresetStore::ensureDefaultPreset (juce::StringArray list, const juce::MemoryBlock& defaultState)
{
    FolderPass pass (folder, true);
    if (! pass.isHeld())
        return list;

    const int index = indexOfDefaultPreset (list);
    if (index >= 0)
    {
        // A Default that holds no usable state (a cut-off or foreign file) would otherwise stay
        // broken for good: every start would load nothing and every option read -1.
        const auto xml = readStateXml (list[index]);
        if (xml == nullptr || ! hasStateRoot (*xml))
            writeWhileLocked (juce::File (list[index]), defaultState);
        return list;
    }

    const auto target = folder.getChildFile (defaultPresetFileName());
    writeWhileLocked (target, defaultState);
    // The new entry lands at the end, so the caller has to move the Default first and sort
    // afterwards.
    list.add (target.getFullPathName());
    return list;
}

// Expects the list in its final order, as the position becomes the stored index. Only existing
// index entries are updated, none is added. A file without usable state is skipped but still uses
// up its number, and does not make the result false.
bool PresetStore::stampPresetIndices (const juce::StringArray& list)
{
    FolderPass pass (folder, false);
    if (! pass.isHeld())
        return false;

    bool ok = true;
    for (int i = 0; i < list.size(); ++i)
    {
        auto xml = readStateXml (list[i]);
        if (xml == nullptr || ! hasStateRoot (*xml))
            continue;

        // One decimal place is written, so position 3 is stored as "3.0".
        const auto text = juce::String ((double) i, 1);
        bool changed = false;
        for (auto* child : xml->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (ids::extraSection)
                && child->getStringAttribute ("id").equalsIgnoreCase (ids::presetIndex))
                changed = setValueAttribute (*child, text) || changed;

        if (changed)
            ok = writeWhileLocked (juce::File (list[i]), StateBlock::fromXml (*xml)) && ok;
    }
    return ok;
}

// Unlike the index, a missing name entry is appended. Matching entries are all set to the name
// taken from the file, so a file renamed on disk gets its new name here.
bool PresetStore::stampPresetNames (const juce::StringArray& list)
{
    FolderPass pass (folder, false);
    if (! pass.isHeld())
        return false;

    bool ok = true;
    for (const auto& path : list)
    {
        auto xml = readStateXml (path);
        if (xml == nullptr || ! hasStateRoot (*xml))
            continue;

        const auto name = presetNameOf (path);
        bool found = false, changed = false;
        for (auto* child : xml->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase (ids::extraSection)
                && child->getStringAttribute ("id").equalsIgnoreCase (ids::presetName))
            {
                found = true;
                // The call comes before "|| changed" so that it still runs for later duplicates
                // once one entry has changed.
                changed = setValueAttribute (*child, name) || changed;
            }
        }

        if (! found)
        {
            appendEntry (*xml, ids::extraSection, ids::presetName, name);
            changed = true;
        }

        if (changed)
            ok = writeWhileLocked (juce::File (path), StateBlock::fromXml (*xml)) && ok;
    }
    return ok;
}

juce::StringArray PresetStore::orderedPresetFiles() const
{
    return sortPresetFiles (moveDefaultPresetFirst (listPresetFiles()));
}

juce::StringArray PresetStore::refreshPresetList()
{
    // The outer pass spans listing and stamping, so other passes cannot alter the folder between
    // them. Without it the list is returned unstamped.
    FolderPass pass (folder, false);
    auto list = sortPresetFiles (moveDefaultPresetFirst (findPresetFiles()));
    if (pass.isHeld())
    {
        stampPresetIndices (list);
        stampPresetNames (list);
    }
    return list;
}

juce::MemoryBlock PresetStore::startUp (const juce::MemoryBlock& defaultState)
{
    // Creating the folder in the outermost pass matters: the nested passes reuse its file lock,
    // and had it begun without a folder there would be none and writes would be refused.
    FolderPass pass (folder, true);

    juce::StringArray list;
    if (pass.isHeld())
    {
        list = findPresetFiles();
        // The order counts: the Default must exist before it can be moved to the front, and
        // indices are stamped only once sorting has fixed the positions.
        list = ensureDefaultPreset (list, defaultState);
        list = sortPresetFiles (moveDefaultPresetFirst (list));
        stampPresetIndices (list);
        stampPresetNames (list);
    }
    else
    {
        // Lists directly because findPresetFiles would open another pass and could wait out the
        // timeout a second time.
        list = listPresetFiles();
    }

    // The state is read back from disk after stamping, so it carries the stamped values. An empty
    // block tells the caller that no Default could be read.
    juce::MemoryBlock bytes;
    const int index = indexOfDefaultPreset (list);
    if (index < 0 || ! readPresetFile (juce::File (list[index]), bytes))
        bytes.reset();
    return bytes;
}

//==============================================================================
juce::var PresetStore::getGlobalOption (const juce::String& id, const juce::String& section) const
{
    const juce::var missing (-1);

    const auto list = listPresetFiles();
    const int index = indexOfDefaultPreset (list);
    if (index < 0)
        return missing;

    const auto xml = readStateXml (list[index]);
    if (xml == nullptr || ! hasStateRoot (*xml))
        return missing;

    for (auto* child : xml->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (section) && firstAttribute (*child) == id)
            return child->getAttributeValue (1);

    return missing;
}

// Writes one option into each preset that already has the section. Tickets settle the order of
// competing calls: once ticket 7 has been accepted, a late call with ticket 5 returns true and
// touches no file. A repeated call with the same ticket goes through.
bool PresetStore::setGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section,
                                   juce::uint64 ticket, const std::function<bool()>& shouldStop)
{
    FolderPass pass (folder, false, shouldStop);
    if (! pass.isHeld())
        return false;

    // Zero means the caller brought no ticket; the counter starts at 1, so it is not handed out.
    // Taking one inside the pass ranks this call by when it got the lock.
    if (ticket == 0)
        ticket = takeOptionTicket();

    // The section is lowered because it is matched without regard to case, while the id is kept as
    // given. A new key starts at 0, which lets the first ticket pass.
    auto& lastTicket = pass.getState().lastOptionTickets[section.toLowerCase() + "\n" + id];
    if (ticket < lastTicket)
        return true; // a later write of this option has already been made
    lastTicket = ticket;

    const auto text = value.toString();
    bool ok = true;

    // With the Default first, getGlobalOption already sees the new value even if the loop is
    // stopped before the other presets are done.
    for (const auto& path : moveDefaultPresetFirst (findPresetFiles()))
    {
        // Stopping falls between files, so none is left half written, but those already done keep
        // the new value.
        if (shouldStop != nullptr && shouldStop())
            return false;

        auto xml = readStateXml (path);
        if (xml == nullptr || ! hasStateRoot (*xml))
            continue;

        bool hasSection = false, hasId = false;
        for (auto* child : xml->getChildIterator())
        {
            hasSection = hasSection || child->getTagName().equalsIgnoreCase (section);
            hasId = hasId || firstAttribute (*child) == id;
        }

        if (! hasSection)
            continue;

        bool changed = false;
        if (! hasId)
        {
            appendEntry (*xml, section, id, text);
            changed = true;
        }

        for (auto* child : xml->getChildIterator())
            if (child->getTagName().equalsIgnoreCase (section) && firstAttribute (*child) == id)
                changed = setValueAttribute (*child, text) || changed;

        if (changed)
            ok = writeWhileLocked (juce::File (path), StateBlock::fromXml (*xml)) && ok;
    }

    return ok;
}

// Changes the Default alone and appends the entry when no match exists, even if the section is new
// to the file. Returns true when the value was already in place, and false when there is no usable
// Default.
bool PresetStore::setDefaultPresetValue (const juce::var& value, const juce::String& id, const juce::String& section)
{
    FolderPass pass (folder, false);
    if (! pass.isHeld())
        return false;

    const auto list = findPresetFiles();
    const int index = indexOfDefaultPreset (list);
    if (index < 0)
        return false;

    auto xml = readStateXml (list[index]);
    if (xml == nullptr || ! hasStateRoot (*xml))
        return false;

    const auto text = value.toString();
    bool matched = false, changed = false;
    for (auto* child : xml->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (section) && firstAttribute (*child) == id)
        {
            matched = true;
            changed = setValueAttribute (*child, text) || changed;
        }
    }

    if (! matched)
    {
        appendEntry (*xml, section, id, text);
        changed = true;
    }

    return ! changed || writeWhileLocked (juce::File (list[index]), StateBlock::fromXml (*xml));
}

//==============================================================================
bool PresetStore::writePresetFile (const juce::File& target, const juce::MemoryBlock& data)
{
    // Locks the target's own parent folder, which need not be the folder this store was built
    // with.
    FolderPass pass (target.getParentDirectory(), true);
    return pass.isHeld() && writeWhileLocked (target, data);
}

// The caller must hold a pass on the target's parent folder, because the state is read here
// without taking its lock. The target is replaced only after the temporary file has been written
// in full, so a failed write leaves the old preset in place.
bool PresetStore::writeWhileLocked (const juce::File& target, const juce::MemoryBlock& data) const
{
    // An empty block would turn a preset into nothing, and a huge one could never be read back.
    if (data.isEmpty() || data.getSize() > StateBlock::maxBytes)
        return false;

    // Only under the file lock: a pass that began before its folder existed never writes.
    if (folderStateFor (target.getParentDirectory()).fileLock == nullptr)
        return false;

    // Identical content counts as success without a write, which leaves the modification time
    // alone.
    juce::MemoryBlock current;
    if (readPresetFile (target, current) && current == data)
        return true;

    // Padding gives 16 digits, the most isTemporaryFileName accepts. Changing this name pattern
    // means changing that method too, or leftovers would be listed as presets.
    const auto hex = juce::String::toHexString ((juce::int64) juce::Random::getSystemRandom().nextInt64())
                         .paddedLeft ('0', 16);
    const auto temporary = target.getSiblingFile ("." + target.getFileNameWithoutExtension() + "_temp" + hex
                                                  + target.getFileExtension());

    bool ok = false;
    {
        // The inner scope closes the stream before the size check and the swap; Windows may refuse
        // to replace a file that is still open.
        juce::FileOutputStream out (temporary);
        // JUCE opens an existing file for appending, hence the move to the start and the
        // truncation.
        if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        {
            ok = streamWriter != nullptr ? streamWriter (out, data) : out.write (data.getData(), data.getSize());
            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }

    ok = ok && temporary.getSize() == (juce::int64) data.getSize();

    if (ok)
    {
        ok = false;
        // Sleeps come before the second to fifth tries, so a target that stays blocked costs about
        // 400 ms, during which the pass is still held.
        for (int attempt = 0; attempt < replaceAttempts && ! ok; ++attempt)
        {
            if (attempt > 0)
                juce::Thread::sleep (replaceRetryMs);
            ok = replaceFileAtomically (temporary, target);
        }
    }

    temporary.deleteFile();
    return ok;
}

// Succeeds only with a complete, non-empty file within the size limit; otherwise data is left
// empty, whatever it held before.
bool PresetStore::readPresetFile (const juce::File& file, juce::MemoryBlock& data)
{
    data.reset();
    if (! file.existsAsFile())
        return false;

    const auto size = file.getSize();
    if (size <= 0 || size > (juce::int64) StateBlock::maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // The file may have changed size since it was measured: read what is there, within the limit.
    const auto read = in.readIntoMemoryBlock (data, (ssize_t) StateBlock::maxBytes + 1);
    if (read == 0 || data.getSize() > StateBlock::maxBytes || ! in.isExhausted())
    {
        data.reset();
        return false;
    }
    return true;
}

// Take a ticket when the change is requested, not when it is written, so that setGlobalOption can
// tell a newer request from one that arrives late. The atomic counter gives threads distinct,
// rising numbers.
juce::uint64 PresetStore::takeOptionTicket() noexcept
{
    static std::atomic<juce::uint64> nextTicket { 1 };
    return nextTicket.fetch_add (1);
}

// The writer stands in for the plain write to the temporary file; the status, size and replace
// steps still apply. An empty one restores the normal write.
void PresetStore::setStreamWriterForTesting (StreamWriter writer)
{
    streamWriter = std::move (writer);
}
