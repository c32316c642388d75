/*
 * Compares the snapshot tables with two constant arrays of expected values: one has a row for each
 * index with the four tables of group 0, the other gives all 16 tables for the few rows that
 * change from group to group. Most tests walk one of these arrays and look up each cell through
 * value and tableFor, so a row absent from the arrays would go unchecked there. The kind of a row
 * picks the test that follows it across the groups. The last tests check relations inside the
 * tables, the thresholds and the group numbering. They share only constant data, so they can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "MorphSnapshots.h"

#include <array>

// A second, independent copy of the reference values: the default group (456 / 15) in full, and for
// every row either "the same in all 16 tables" or the range that all 16 tables keep. The tables
// under test must agree with it value for value, so a typing slip in either shows up here.
namespace
{
    using namespace MorphSnapshots;

    // Splits the reference rows between two tests: ConstantRowsAreEqualInAllTables skips the
    // ranged ones, and the range test skips the others. A row marked with the wrong kind is
    // therefore held to the wrong rule.
    enum RowKind { sameInAll,
                   ranged };

    struct ReferenceRow
    {
        int index;
        std::array<float, 4> defaultGroup; // t0, t1, t2, t3
        RowKind kind;
        // Both bounds are inclusive. Rows marked sameInAll carry 0.0f in both, and no test reads
        // them there.
        float low, high; // the range over all 16 tables (ranged rows)
    };

    // The position of a row must equal its index. The tiny 1.78814e-07f is not a spelling of zero:
    // the comparisons are exact, so replacing it with 0.0f in index 3 would fail. A bound is often
    // a value of one table only, as in index 70, where 30.45 occurs just in t0 of group 0.
    const ReferenceRow referenceRows[] = {
        { 0, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 1, { 24.12f, 24.12f, 24.12f, 24.12f }, ranged, 24.12f, 26.49f },
        { 2, { 0.9f, 0.9f, 0.9f, 0.9f }, ranged, 0.24f, 1.17f },
        { 3, { 1.78814e-07f, 1.78814e-07f, 1.78814e-07f, 1.78814e-07f }, sameInAll, 0.0f, 0.0f },
        { 4, { 1.0f, 0.0f, 0.0f, 0.0f }, ranged, 0.0f, 1.0f },
        { 5, { -25.1f, -25.1f, -25.1f, -25.1f }, ranged, -27.2f, -16.0f },
        { 6, { 18.3f, 20.0f, 20.0f, 20.0f }, ranged, 18.3f, 30.6f },
        { 7, { 10.7f, 61.8f, 61.8f, 61.8f }, ranged, 10.7f, 61.8f },
        { 8, { 0.8f, 0.9f, 0.9f, 0.9f }, ranged, 0.8f, 0.9f },
        { 9, { 1.2f, 1.2f, 1.2f, 1.2f }, sameInAll, 0.0f, 0.0f },
        { 10, { 120.0f, 120.0f, 120.0f, 120.0f }, sameInAll, 0.0f, 0.0f },
        { 11, { 10.0f, 10.0f, 10.0f, 10.0f }, sameInAll, 0.0f, 0.0f },
        { 12, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 13, { 1.0f, 1.0f, 1.0f, 1.0f }, ranged, 0.0f, 1.0f },
        { 14, { 47.34f, 43.84f, 51.05f, 51.05f }, ranged, 43.84f, 91.6f },
        { 15, { 3.5f, 3.5f, 3.3f, 3.3f }, ranged, 0.6f, 3.69f },
        { 16, { 0.3f, 0.2f, 0.2f, 0.2f }, ranged, 1.78814e-07f, 0.3f },
        { 17, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 18, { -30.2f, -30.0f, -30.0f, -30.0f }, ranged, -31.6f, -16.4f },
        { 19, { 12.0f, 12.0f, 12.0f, 12.0f }, ranged, 12.0f, 81.5f },
        { 20, { 182.3f, 182.3f, 182.3f, 182.3f }, sameInAll, 0.0f, 0.0f },
        { 21, { 0.9f, 0.9f, 0.9f, 0.9f }, ranged, 0.9f, 1.2f },
        { 22, { 2.3f, 2.3f, 2.3f, 2.3f }, ranged, 2.3f, 3.8f },
        { 23, { 121.27f, 121.27f, 121.27f, 121.27f }, ranged, 121.27f, 201.96f },
        { 24, { 10.0f, 10.0f, 10.0f, 10.0f }, ranged, 10.0f, 40.02f },
        { 25, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 26, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 27, { 178.82f, 170.0f, 167.39f, 167.39f }, ranged, 143.67f, 778.14f },
        { 28, { 1.06f, 1.06f, 1.03f, 1.03f }, ranged, 1.0f, 1.37f },
        { 29, { 0.4f, 0.3f, 0.4f, 0.4f }, ranged, 1.78814e-07f, 0.5f },
        { 30, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 31, { -22.9f, -18.9f, -17.9f, -17.9f }, ranged, -22.9f, -16.2f },
        { 32, { 60.0f, 60.0f, 57.5f, 57.5f }, ranged, 42.7f, 60.0f },
        { 33, { 25.7f, 25.7f, 25.7f, 25.7f }, ranged, 21.9f, 53.8f },
        { 34, { 0.9f, 0.9f, 0.9f, 0.9f }, sameInAll, 0.0f, 0.0f },
        { 35, { 2.1f, 2.1f, 2.1f, 2.1f }, ranged, 1.6f, 2.1f },
        { 36, { 454.62f, 561.09f, 561.09f, 561.09f }, ranged, 454.62f, 2162.0f },
        { 37, { 98.97f, 71.64f, 71.64f, 71.64f }, ranged, 60.46f, 98.97f },
        { 38, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 39, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 40, { 2615.94f, 2615.94f, 2615.94f, 2615.94f }, ranged, 2397.46f, 2615.94f },
        { 41, { 0.89f, 0.92f, 0.79f, 0.79f }, ranged, 0.79f, 1.89f },
        { 42, { -0.2f, -0.3f, -0.3f, -0.3f }, ranged, -0.3f, 1.78814e-07f },
        { 43, { 1.0f, 1.0f, 1.0f, 1.0f }, ranged, 0.0f, 1.0f },
        { 44, { -23.0f, -19.3f, -19.6f, -19.6f }, ranged, -36.6f, -18.8f },
        { 45, { 4.3f, 4.3f, 4.3f, 4.3f }, ranged, 4.3f, 30.2f },
        { 46, { 26.5f, 26.5f, 26.5f, 26.5f }, ranged, 13.6f, 32.4f },
        { 47, { 0.6f, 0.6f, 0.6f, 0.6f }, ranged, 0.2f, 1.7f },
        { 48, { 4.1f, 4.1f, 4.1f, 4.1f }, ranged, 2.5f, 4.1f },
        { 49, { 20000.0f, 20000.0f, 20000.0f, 20000.0f }, sameInAll, 0.0f, 0.0f },
        { 50, { 20.0f, 20.0f, 20.0f, 20.0f }, ranged, 20.0f, 927.24f },
        { 51, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 52, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 53, { 9911.5f, 9911.5f, 9911.5f, 9911.5f }, ranged, 9210.0f, 11000.0f },
        { 54, { 0.52f, 0.52f, 0.52f, 0.52f }, ranged, 0.4f, 1.46f },
        { 55, { -0.2f, -0.2f, -0.2f, -0.2f }, ranged, -0.2f, 0.1f },
        { 56, { 1.0f, 1.0f, 1.0f, 1.0f }, ranged, 0.0f, 1.0f },
        { 57, { -18.5f, -13.9f, -13.6f, -13.6f }, ranged, -23.5f, -9.4f },
        { 58, { 48.2f, 48.2f, 48.2f, 48.2f }, ranged, 3.8f, 229.1f },
        { 59, { 24.1f, 24.1f, 24.1f, 24.1f }, ranged, 5.1f, 93.0f },
        { 60, { 4.0f, 4.0f, 4.0f, 4.0f }, ranged, 2.9f, 6.8f },
        { 61, { 3.1f, 3.1f, 3.1f, 3.1f }, ranged, 3.1f, 3.6f },
        { 62, { 20000.0f, 20000.0f, 20000.0f, 20000.0f }, sameInAll, 0.0f, 0.0f },
        { 63, { 10.0f, 10.0f, 10.0f, 10.0f }, ranged, 10.0f, 15.3f },
        { 64, { 0.0f, 0.0f, 0.0f, 0.0f }, sameInAll, 0.0f, 0.0f },
        { 65, { 11.0f, 10.0f, 7.0f, 7.0f }, ranged, 6.0f, 16.0f },
        { 66, { 2.0f, 2.0f, 2.0f, 2.0f }, ranged, 1.0f, 9.0f },
        { 67, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 68, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 69, { 3.0f, 3.0f, 3.0f, 3.0f }, ranged, 3.0f, 4.0f },
        { 70, { 30.45f, 0.35f, 0.35f, 0.35f }, ranged, 0.35f, 30.45f },
        { 71, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 72, { 22.1f, 21.7f, 21.7f, 21.7f }, ranged, 21.7f, 36.6f },
        { 73, { 37.0f, 39.0f, 39.0f, 39.0f }, ranged, 37.0f, 89.0f },
        { 74, { 1.0f, 1.0f, 1.0f, 1.0f }, sameInAll, 0.0f, 0.0f },
        { 75, { -6.2f, -4.7f, -2.6f, 0.0f }, ranged, -7.1f, 0.0f },
        { 76, { 3.0f, 3.0f, 3.1f, 3.1f }, ranged, 3.0f, 4.1f },
        { 77, { 9.3f, 7.1f, 7.9f, 7.9f }, ranged, 3.0f, 25.5f },
        { 78, { 2.24f, 2.24f, 2.74f, 2.74f }, ranged, 0.19f, 2.84f },
        { 79, { 1.0f, 1.0f, 1.0f, 1.0f }, ranged, 0.0f, 1.0f },
        { 80, { 0.0f, 0.0f, 0.0f, 0.0f }, ranged, 0.0f, 1.0f },
    };

    // The rows whose reference values are known for all four groups (456/15, 456/30, 900/15, 900/30).
    struct GroupRow
    {
        int index;
        // Position is group * 4 + t, so for index 65 values[9] is t1 of group 2, which is 9.0. A
        // list that is too long does not compile, but one that is too short does, and its missing
        // tail is filled with 0.0f.
        std::array<float, numTables> values;
    };

    // The first four values of each row repeat the defaultGroup of the same index above, and both
    // copies are tested, so a change to one of them has to be made in both places. Listing an
    // index here also frees it from the rule that all groups repeat group 0.
    const GroupRow groupRows[] = {
        { 13, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
        { 65, { 11.0f, 10.0f, 7.0f, 7.0f, 6.0f, 9.0f, 11.0f, 11.0f, 10.0f, 9.0f, 10.0f, 10.0f, 16.0f, 16.0f, 16.0f, 16.0f } },
        { 66, { 2.0f, 2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 3.0f, 3.0f, 1.0f, 3.0f, 1.0f, 1.0f, 9.0f, 9.0f, 9.0f, 9.0f } },
        { 69, { 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 3.0f, 4.0f, 4.0f, 4.0f, 4.0f } },
        { 70, { 30.45f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 0.35f, 1.14f, 1.14f, 1.14f, 1.14f, 3.98f, 12.94f, 12.94f, 12.94f } },
        { 73, { 37.0f, 39.0f, 39.0f, 39.0f, 39.0f, 39.0f, 39.0f, 39.0f, 75.0f, 75.0f, 70.0f, 70.0f, 60.0f, 89.0f, 89.0f, 89.0f } },
        { 75, { -6.2f, -4.7f, -2.6f, 0.0f, -6.2f, -3.0f, -1.4f, 0.0f, -7.1f, -4.6f, -2.8f, 0.0f, -4.0f, -3.6f, -2.0f, 0.0f } },
        { 77, { 9.3f, 7.1f, 7.9f, 7.9f, 3.0f, 6.5f, 6.5f, 6.5f, 10.0f, 11.2f, 14.7f, 14.7f, 19.3f, 21.9f, 25.5f, 25.5f } },
        { 78, { 2.24f, 2.24f, 2.74f, 2.74f, 2.84f, 2.84f, 2.84f, 2.84f, 0.38f, 1.49f, 0.38f, 0.38f, 0.2f, 0.19f, 0.19f, 0.19f } },
        { 79, { 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f } },
        { 80, { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } },
    };

    // Tells the range test which rows may differ between groups. A linear search is enough for so
    // short a list, and an index that is not found counts as repeating the default group.
    bool isGroupRow (int index)
    {
        for (const auto& row : groupRows)
            if (row.index == index)
                return true;
        return false;
    }
}

TEST (MorphSnapshots, TranscriptionCoversEveryIndexInOrder)
{
    // This has to be an ASSERT: the loop below reads referenceRows up to numIndexes, and with a
    // shorter array it would run past the end. Once the sizes agree, a missing, doubled or swapped
    // row shows up as an index that differs from its position.
    ASSERT_EQ (std::size (referenceRows), (size_t) numIndexes);
    for (int i = 0; i < numIndexes; ++i)
        EXPECT_EQ (referenceRows[i].index, i);
}

TEST (MorphSnapshots, DefaultGroupHoldsTheReferenceValues)
{
    // Exact float equality is intended, since both sides are stored constants and not results of
    // arithmetic. Rows of both kinds are checked here, but only in group 0.
    for (const auto& row : referenceRows)
        for (int t = 0; t < tablesPerGroup; ++t)
            EXPECT_EQ (value (tableFor (0, t), row.index), row.defaultGroup[(size_t) t])
                << "index " << row.index << ", t" << t;
}

TEST (MorphSnapshots, RowsGivenForAllGroupsMatch)
{
    for (const auto& row : groupRows)
        for (int table = 0; table < numTables; ++table)
            EXPECT_EQ (value (table, row.index), row.values[(size_t) table])
                << "index " << row.index << ", table " << table;
}

TEST (MorphSnapshots, ConstantRowsAreEqualInAllTables)
{
    for (const auto& row : referenceRows)
    {
        if (row.kind != sameInAll)
            continue;

        // Any of the four default values would do as the expected one; the first is used for all
        // 16 tables. If the other three differed from it, DefaultGroupHoldsTheReferenceValues and
        // this test could not both pass.
        for (int table = 0; table < numTables; ++table)
            EXPECT_EQ (value (table, row.index), row.defaultGroup[0]) << "index " << row.index << ", table " << table;
    }
}

TEST (MorphSnapshots, RangedRowsStayInTheirRangeAndOtherwiseFollowTheDefaultGroup)
{
    for (const auto& row : referenceRows)
    {
        if (row.kind != ranged)
            continue;

        for (int table = 0; table < numTables; ++table)
        {
            const float v = value (table, row.index);
            // The range applies to all ranged rows, including those in groupRows, so a value there
            // has to satisfy both its exact entry and these bounds.
            EXPECT_GE (v, row.low) << "index " << row.index << ", table " << table;
            EXPECT_LE (v, row.high) << "index " << row.index << ", table " << table;

            // Rows without values of their own for each group must repeat group 0, which is a
            // tighter check than the range. The remainder turns a table number into its t: for
            // index 14, table 6 gives 6 % 4 = 2, so 51.05 is expected.
            if (! isGroupRow (row.index))
            {
                EXPECT_EQ (v, row.defaultGroup[(size_t) (table % tablesPerGroup)])
                    << "index " << row.index << ", table " << table;
            }
        }
    }
}

TEST (MorphSnapshots, LoudTablesDifferOnlyInTheLimiterThreshold)
{
    // Compares t2 with t3 inside each group without using the reference arrays. An edit to one of
    // the two tables must be made in the other as well, except at index 75.
    for (int group = 0; group < numGroups; ++group)
    {
        EXPECT_EQ (value (tableFor (group, 3), 75), 0.0f) << "group " << group;

        for (int i = 0; i < numIndexes; ++i)
        {
            // Index 75 is the one permitted difference and is checked on its own: t3 must hold
            // exactly 0 and t2 must not. In group 0 these are 0.0 and -2.6.
            if (i == 75)
                continue;

            EXPECT_EQ (value (tableFor (group, 2), i), value (tableFor (group, 3), i)) << "group " << group << ", index " << i;
        }

        EXPECT_NE (value (tableFor (group, 2), 75), 0.0f) << "group " << group;
    }
}

TEST (MorphSnapshots, EverySnapshotRunsTheTapeStages)
{
    for (int table = 0; table < numTables; ++table)
    {
        // These four indexes must be 1 in every table, so a new snapshot cannot turn one of them
        // off.
        for (const int index : { 67, 68, 71, 74 })
            EXPECT_EQ (value (table, index), 1.0f) << "index " << index << ", table " << table;

        // Two values are accepted because the groups differ: the reference rows have 3 in tables 0
        // to 11 and 4 in tables 12 to 15.
        const float mode = value (table, 69);
        EXPECT_TRUE (mode == 3.0f || mode == 4.0f) << "table " << table;
    }
}

TEST (MorphSnapshots, ThresholdsByGroup)
{
    // One row per group, in the order of groupFor, with the values falling from left to right in
    // each row. The extra pair of braces is for the array inside std::array.
    const std::array<std::array<float, 4>, numGroups> expected { {
        { { -12.9f, -18.9f, -22.6f, -50.0f } },
        { { -13.9f, -19.9f, -24.6f, -40.2f } },
        { { -14.9f, -18.9f, -22.6f, -50.0f } },
        { { -13.9f, -17.9f, -22.2f, -50.0f } },
    } };

    // Compares the whole nested array at once, so thresholds needs the same element type and sizes
    // as expected.
    EXPECT_EQ (thresholds, expected);
}

TEST (MorphSnapshots, GroupsFollowFormulaThenSpeed)
{
    // The formula weighs two and the speed one, so formula 1 with speed 0 gives group 2. Swapping
    // the arguments would exchange groups 1 and 2.
    EXPECT_EQ (groupFor (0, 0), 0);
    EXPECT_EQ (groupFor (0, 1), 1);
    EXPECT_EQ (groupFor (1, 0), 2);
    EXPECT_EQ (groupFor (1, 1), 3);
    // Arguments outside 0 and 1 still have to give a valid group: 5 and -1 land in group 3, just
    // as 1 and 1 do.
    EXPECT_EQ (groupFor (5, -1), 3);
    // Four tables per group: 2 * 4 + 1 = 9. The column order of groupRows depends on this
    // numbering.
    EXPECT_EQ (tableFor (2, 1), 9);
}
