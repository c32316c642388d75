#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/**
    The preset folder: listing and ordering its files, the "Default" preset, the stamping of each
    file's own name and list position, the global options kept in every file, and the one way a
    preset file is written.

    A preset file is one state block (see StateBlock) named after the preset plus ".K507Preset".
    Every instance of the plug-in, in every host process on the machine, shares the folder.

    Data safety
    - Every write goes to a temporary file in the same folder (".<name>_temp<hex>.K507Preset"),
      is flushed and checked (stream status and size) and then renamed over the target; on any
      failure the target keeps its bytes and the write reports false. A write whose bytes equal
      the file's current bytes is skipped; an empty block is never written.
    - Every pass over the folder (start-up, stamping, option writes, Default edits, single-file
      writes) runs alone: one process-wide lock per folder (re-entrant on its thread) plus a file
      lock in the folder, so passes of other processes wait too. A pass that cannot get the lock
      within a few seconds writes nothing and reports false.
    - A listing deletes only stale temporary files of our own naming (older than a minute, taken
      under the lock); it never touches another writer's file in flight or a user's other files.
    - Files over StateBlock::maxBytes and files that hold no valid block are never rewritten.
    - Two option writes for one id end with the later one (by ticket, see takeOptionTicket), even
      when the pool runs them out of order.

    Threads: any thread except the audio thread. Passes block while another pass runs;
    getGlobalOption and the plain listings take no lock (files are replaced atomically, so a reader
    sees either the old or the new bytes).
*/
class PresetStore
{
public:
    /** Writes data to an output stream; true when every byte went out. Tests replace it to make a
        write fail half-way. */
    using StreamWriter = std::function<bool (juce::OutputStream&, const juce::MemoryBlock&)>;

    explicit PresetStore (juce::File presetFolder);

    /** The preset folder below the shared documents folder: "Quorin Velmont/K507 VQH Tape/Presets".
        Does not create it. */
    static juce::File buildPresetFolder();

    const juce::File& getFolder() const noexcept { return folder; }

    //==============================================================================
    /** The preset name of a file: its file name without the extension's length in characters;
        empty when the name is not longer than that. */
    static juce::String presetNameOf (const juce::String& path);

    /** The name a file sorts by: its file name up to the last "."; the whole name when the only
        "." is the first character. */
    static juce::String sortNameOf (const juce::String& path);

    /** True for the names of our own temporary files: "." + stem + "_temp" + 1 to 16 hex digits +
        the preset extension. */
    static bool isTemporaryFileName (const juce::String& fileName);

    /** Position of the Default preset in a list: the exact name "Default.K507Preset" first,
        otherwise the first name that matches it ignoring case; -1 when there is none. */
    static int indexOfDefaultPreset (const juce::StringArray& list);

    //==============================================================================
    /** Full paths of the preset files directly in the folder, in the order the system lists them;
        our temporary files are never listed. Under the folder lock it first deletes stale
        temporaries of our naming. */
    juce::StringArray findPresetFiles();

    /** The Default preset moved to position 0; unchanged when there is none. */
    static juce::StringArray moveDefaultPresetFirst (juce::StringArray list);

    /** Entries 1 .. n-1 sorted by sort name ignoring case (ties: exact case, then file name), so
        the order never depends on how the system lists the folder. Entry 0 stays. */
    static juce::StringArray sortPresetFiles (juce::StringArray list);

    /** Adds the Default preset when the list has none: written from defaultState into the folder
        (created when missing), its path appended whatever the outcome. An existing Default that
        holds no valid block is rewritten from defaultState too. */
    juce::StringArray ensureDefaultPreset (juce::StringArray list, const juce::MemoryBlock& defaultState);

    /** Sets each file's "kx_k507_presetindex" entries (where present) to its position as "i.0".
        Files that cannot be read or hold no valid block are skipped. False when a write failed. */
    bool stampPresetIndices (const juce::StringArray& list);

    /** Sets (or appends) each file's "kx_k507_presetname" entry to its preset name. Files that
        cannot be read or hold no valid block are skipped. False when a write failed. */
    bool stampPresetNames (const juce::StringArray& list);

    /** The ordered list (Default first, the rest sorted), without stamping. No lock. */
    juce::StringArray orderedPresetFiles() const;

    /** The preset bar's refresh: one locked pass that lists, orders and stamps; returns the
        ordered list. */
    juce::StringArray refreshPresetList();

    /** The start-up pass of an instance: list, create or repair the Default preset from
        defaultState, order, stamp; then the Default preset's bytes (empty when it cannot be read).
        Without the folder lock it only reads. */
    juce::MemoryBlock startUp (const juce::MemoryBlock& defaultState);

    //==============================================================================
    /** The value of a global option in the Default preset: a text var; the empty text when the
        entry has no second attribute; -1 (an int var) when there is no Default preset, it holds
        no valid block, its root is not "K507" or no entry of section has the id. Entries are
        matched by tag (ignoring case) and by the value of their first attribute (exact case). */
    juce::var getGlobalOption (const juce::String& id, const juce::String& section) const;

    /** Writes a global option into every preset file that holds an entry of section: appended
        when no child of any tag has the id as its first attribute, and set on every entry of
        section with that id. The Default preset goes first. shouldStop is asked between files
        (a pool job that is being removed stops there; no file is ever left half-written).
        ticket orders writes of one id: a write whose ticket is older than one already done for
        the same id is skipped. 0 takes a new ticket now. False when the folder lock could not be
        had, a write failed or the pass stopped early. */
    bool setGlobalOption (const juce::var& value, const juce::String& id, const juce::String& section,
                          juce::uint64 ticket = 0, const std::function<bool()>& shouldStop = {});

    /** Sets one entry in the Default preset (the one file that indexOfDefaultPreset picks; a
        twin whose name differs only in case is left alone): every entry of section whose first
        attribute is id takes the value, or one is appended. False when there is no Default
        preset, it holds no valid block or no "K507" root, or the write failed. */
    bool setDefaultPresetValue (const juce::var& value, const juce::String& id, const juce::String& section);

    //==============================================================================
    /** Writes a whole preset file by the rule above, under the folder lock of its folder
        (created when missing). The preset bar's saves use this too. */
    bool writePresetFile (const juce::File& target, const juce::MemoryBlock& data);

    /** Reads a whole file; false when it is missing, larger than StateBlock::maxBytes or cannot
        be read completely. */
    static bool readPresetFile (const juce::File& file, juce::MemoryBlock& data);

    /** A new, increasing ticket for an option write; shared by every instance in the process. */
    static juce::uint64 takeOptionTicket() noexcept;

    /** Replaces how bytes reach the temporary file (tests only); null restores the plain write. */
    void setStreamWriterForTesting (StreamWriter writer);

private:
    juce::StringArray listPresetFiles() const;
    void deleteStaleTemporaries() const;
    bool writeWhileLocked (const juce::File& target, const juce::MemoryBlock& data) const;

    juce::File folder;
    StreamWriter streamWriter;
};
