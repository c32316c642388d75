#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "InternalParameterMap.h"
#include "MorphSnapshots.h"

/**
    The level morph: the equaliser bands and the tape-stage settings follow the level of the music.

    Once per block applyLevelMorph() measures the block's level, averages it over a short history,
    finds where the average lies between the four thresholds of the current tape group, and sends
    the 81 internal settings through the sink (or, a whole pass at once, to the receiver):

    - above T0: table t3 whole; below T3: table t0 whole (all 81 indexes, every block);
    - in between: the two neighbouring tables blended by the average's position in the zone,
      sending only the indexes where the two tables differ, so band filters whose settings do not
      move are not recomputed.

    A block that brings the average into another zone (or another tape group) sends every index
    once, so no value is left over from the zone before; and a user control that reaches the
    sound only through an internal index has its indexes sent again on its next block
    (resendIndexesFor), so it is never dead inside a zone whose two tables agree on them.

    Threads: applyLevelMorph(), fillHistory() and the getters run on the audio thread (the
    history is that thread's). prepare() and setSink() run while no block is processed: prepare()
    sizes the history and may allocate; nothing else allocates. requestHistoryReset() and the
    resend requests may be called from any thread: they raise atomic flags that the next
    applyLevelMorph() picks up before it measures.
*/
class LevelMorph
{
public:
    /** Receives one internal setting: index 0 to 80, value. Called on the audio thread. */
    using Sink = std::function<void (int index, float value)>;

    using Setting = InternalParameterMap::Setting;

    /** Receives each pass's settings at once, in the order a sink gets them one by one, so that
        work a pass asks for several times can be done once after it. Audio thread. */
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        /** One pass: count settings (1 to 81), indexes ascending. */
        virtual void receivePass (const Setting* settings, int count) = 0;
    };

    /** Which two tables the morph blends for an average level, and by how much. */
    struct Blend
    {
        /** 0: t0 whole, 1: t1 over t0, 2: t2 over t1, 3: t3 over t2, 4: t3 whole; -1: no zone
            (an average that is not a number). */
        int zone = -1;
        int upperTable = 0;    ///< A, the louder table (0 to 15)
        int lowerTable = 0;    ///< B, the quieter table
        float fraction = 0.0f; ///< f: a blended value is B + (A - B) x f

        bool isWhole() const noexcept { return zone == 0 || zone == 4; }
    };

    /** A history of 8 zeros until the first prepare(). May allocate: message thread. */
    LevelMorph();

    /** Sets where the sends go, one call per setting, in place of any receiver. Call before
        audio starts; without a sink or a receiver nothing is sent. */
    void setSink (Sink newSink);

    /** Sets where the sends go, one call per pass, in place of any sink (nullptr: none). The
        receiver must outlive its use. Call before audio starts. */
    void setReceiver (Receiver* newReceiver) noexcept;

    //==============================================================================
    /** History length for a block size: int (16 x (1024 / blockSize)^0.8), so that the history
        spans about the same time at any block size (16 blocks at 1024, 27 at 512, 48 at 256, 0
        above 32768). A size below 1 counts as 1. */
    static int historyLengthFor (int blockSize) noexcept;

    /** Sizes the history for the block size and fills it with zeros (0 dB). The next block sends
        every index. May allocate: never while a block is processed. */
    void prepare (int maximumBlockSize);

    int getHistoryLength() const noexcept { return (int) history.size(); }

    //==============================================================================
    /** Asks for the history to be set to zeros (length unchanged) before the next block, after a
        change of the tape switches. Call it after the new switch state is in place. Any thread. */
    void requestHistoryReset() noexcept;

    /** Asks for the indexes of a user control to be sent with the next block, valued by that
        block's blend. Any thread; the processor calls it whenever the control changes. */
    void resendIndexesFor (InternalParameterMap::MorphControl control) noexcept;

    /** Asks for one index (0 to 80; others ignored) to be sent with the next block. Any thread. */
    void resendIndex (int index) noexcept;

    //==============================================================================
    /** One morph pass for a block (audio thread). formula and speed are the tape switch state the
        processor runs (0 or 1 each). A block without samples or channels does nothing. */
    void applyLevelMorph (const juce::AudioBuffer<double>& block, int formula, int speed);

    /** One morph pass for a block whose level (dB) is already measured. A history of length 0
        sends nothing and writes nothing. */
    void applyLevelMorph (float levelDb, int formula, int speed);

    /** Sends the settings the history as it stands calls for, without adding a level, so that
        the first block after preparation already runs with them. Not while a block is processed. */
    void sendSettingsForHistory (int formula, int speed);

    /** The level of a block in dB: 20 log10 of the RMS of channel 0, floored at -100 dB; with two
        or more channels the mean of the levels of channels 0 and 1; -100 for an empty block. */
    static float blockLevelDb (const juce::AudioBuffer<double>& block) noexcept;

    /** The zone and blend for an average level in a tape group (0 to 3). */
    static Blend blendFor (float average, int group) noexcept;

    //==============================================================================
    /** Sets every history entry to a level, as if the morph had run that long at it (tests and
        diagnostics). Audio thread. */
    void fillHistory (float levelDb) noexcept;

    /** The history, oldest entry first. Allocates: tests and diagnostics only. */
    std::vector<float> getHistory() const;

    /** The average of the last pass (dB; 0 before the first). Audio thread. */
    float getLastAverage() const noexcept { return lastAverage; }

private:
    Sink sink;
    Receiver* receiver = nullptr;
    // The settings of the blend pass being made, handed over when it is complete.
    std::array<Setting, MorphSnapshots::numIndexes> passSettings;

    // A ring in the order of the levels' arrival: `oldest` is where the next level goes. Summing
    // from there round to the newest gives the same sum, bit for bit, as a shifted array would.
    std::vector<float> history;
    size_t oldest = 0;
    float lastAverage = 0.0f;

    // Zone and group of the last pass (group x 5 + zone), -1 when a full send is due.
    int lastZoneKey = -1;

    std::atomic<bool> resetPending { false };
    std::atomic<std::uint64_t> resendLow { 0 }, resendHigh { 0 }; // bits for indexes 0-63, 64-80

    /** A set of indexes: bits for 0-63 in low, 64-80 in high. */
    struct IndexSet
    {
        std::uint64_t low = 0, high = 0;
    };

    // For each table, the indexes where it differs from the table below it in its group (empty
    // for each group's quietest table): a blend zone sends these without comparing 81 pairs a block.
    std::array<IndexSet, MorphSnapshots::numTables> differsFromTableBelow;

    void zeroHistory() noexcept;
    /** The history's average and the settings it calls for, sent to the sink. */
    void sendForAverage (int formula, int speed);
    /** Hands a pass to the receiver, or its settings one by one to the sink. */
    void deliver (const Setting* settings, int count);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMorph)
};
