// The parameter table against the host's layout: one row per host parameter in host order, and
// each switchable control in one row with its own slot.
#include <gtest/gtest.h>

#include "ParameterIds.h"
#include "ParameterTable.h"
#include "ProcessorHelpers.h"

#include <set>

TEST (ParameterTable, HasOneRowPerHostParameterInHostOrderThenTheDimmingSetting)
{
    PluginProcessor p;
    const auto& rows = ParameterTable::rows();
    ASSERT_EQ (p.parameterIDs.size(), ParameterTable::numHostParameters);

    for (int k = 0; k < ParameterTable::numHostParameters; ++k)
    {
        EXPECT_EQ (rows[(size_t) k].id, p.parameterIDs[k]) << "row " << k;
        EXPECT_EQ (ParameterTable::find (p.parameterIDs[k]), &rows[(size_t) k]);
        // Every host parameter but Hiss Dim mirrors its value in a member of its own.
        EXPECT_EQ (rows[(size_t) k].value == nullptr, p.parameterIDs[k] == ids::hissDim) << "row " << k;
    }
    EXPECT_EQ (rows.back().id, ids::fxDim);
    EXPECT_EQ (ParameterTable::find ("kx_k507_unknown"), nullptr);
    EXPECT_EQ (ParameterTable::find (ids::hiss.toUpperCase()), nullptr) << "the listener compares ids exactly";
}

TEST (ParameterTable, EverySwitchableSlotBelongsToOneRowFoundIgnoringCase)
{
    std::set<int> slots;
    for (const auto& row : ParameterTable::rows())
    {
        if (row.enableSlot == ParameterValues::noSlot)
        {
            EXPECT_EQ (row.effective, nullptr) << row.id;
            continue;
        }
        EXPECT_TRUE (slots.insert (row.enableSlot).second) << row.id;
        EXPECT_EQ (ParameterTable::findSwitchable (row.id.toUpperCase()), &row);
    }
    EXPECT_EQ ((int) slots.size(), (int) ParameterValues::numEnableSlots);
    EXPECT_EQ (ParameterTable::findSwitchable (ids::bypass), nullptr);
}
