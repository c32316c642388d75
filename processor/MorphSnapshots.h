#pragma once

#include <array>
#include <cstddef>

/**
    The stored settings snapshots that the level morph blends, and the level thresholds between them.

    There are four groups of four tables, one group per tape formula and speed. Within a group,
    table 0 holds the settings for the quietest music and table 3 those for the loudest; the morph
    picks two neighbouring tables by where the averaged level lies between the group's four
    thresholds and blends them. Entry i of a table is the value for internal index i (0 to 80: the
    five equaliser bands, then the tape-stage settings).

    All data is constant, built before any code runs and shared by every instance; any thread may
    read it.
*/
namespace MorphSnapshots
{
    constexpr int numIndexes = 81;
    constexpr int numGroups = 4;
    constexpr int tablesPerGroup = 4;
    constexpr int numTables = numGroups * tablesPerGroup;

    /** Group of a tape switch state: formula 0 ("456") or 1 ("900"), speed 0 ("15") or 1 ("30").
        Any value other than 0 counts as 1. Groups in order: 456/15, 456/30, 900/15, 900/30. */
    constexpr int groupFor (int formula, int speed) noexcept
    {
        return (formula != 0 ? 2 : 0) + (speed != 0 ? 1 : 0);
    }

    /** Number (0 to 15) of table t (0 quietest to 3 loudest) of a group (0 to 3). */
    constexpr int tableFor (int group, int t) noexcept { return group * tablesPerGroup + t; }

    /** One row per internal index; the columns are the 16 tables, group by group. */
    using Rows = std::array<std::array<float, numTables>, numIndexes>;
    extern const Rows rows;

    /** Zone limits T0 to T3 (dB, T0 the highest) of each group. */
    extern const std::array<std::array<float, 4>, numGroups> thresholds;

    /** Value of an internal index (0 to 80) in a table (0 to 15); both unchecked. */
    inline float value (int table, int index) noexcept { return rows[(std::size_t) index][(std::size_t) table]; }
}
