/*
 * Carries block levels to a ramp owned by the reading thread, through one atomic word holding a
 * jump level and a fall flag. Reading and advancing both fold that word in first, after any
 * waiting reset, then publish the value against which later levels are judged.
 */
#include "VuMeterRamp.h"

#include <cstring>

namespace
{
    std::uint32_t bitsOf (float value) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, sizeof (bits));
        return bits;
    }

    float floatOf (std::uint64_t word) noexcept
    {
        const auto bits = (std::uint32_t) (word & 0xffffffffu);
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }
}

void VuMeterRamp::requestReset (int rampLengthSteps, float newFloorDb) noexcept
{
    pending.store (0, std::memory_order_relaxed);
    published.store ((double) newFloorDb, std::memory_order_relaxed);
    resetFloorDb.store (newFloorDb, std::memory_order_relaxed);
    // Stored last with release, so the reader that takes this count also sees the new floor.
    // Negative lengths become 0, as -1 means no reset is waiting.
    resetSteps.store (juce::jmax (0, rampLengthSteps), std::memory_order_release);
}

void VuMeterRamp::pushBlockLevel (float levelDb) noexcept
{
    auto old = pending.load (std::memory_order_relaxed);
    for (;;)
    {
        const double current = (old & hasJumpBit) != 0 ? (double) floatOf (old)
                                                       : published.load (std::memory_order_relaxed);
        // With -20 published, -10 stores a jump, a following -15 adds the fall bit, and -5 then
        // replaces both, cancelling the fall.
        const auto next = (double) levelDb > current ? (hasJumpBit | bitsOf (levelDb))
                                                     : (old | fallBit);
        if (next == old || pending.compare_exchange_weak (old, next, std::memory_order_acq_rel))
            return;
    }
}

void VuMeterRamp::fold() noexcept
{
    const int steps = resetSteps.exchange (-1, std::memory_order_acquire);
    if (steps >= 0)
    {
        floorDb = resetFloorDb.load (std::memory_order_relaxed);
        ramp.reset (steps);
        ramp.setCurrentAndTargetValue ((double) floorDb);
    }

    const auto reports = pending.exchange (0, std::memory_order_acq_rel);
    if ((reports & hasJumpBit) != 0)
    {
        const double level = (double) floatOf (reports);
        if (level > ramp.getCurrentValue())
            ramp.setCurrentAndTargetValue (level);
    }
    // Must follow the jump, which moves the target too. A fall already under way keeps its pace,
    // as an unchanged target is ignored.
    if ((reports & fallBit) != 0)
        ramp.setTargetValue ((double) floorDb);

    published.store (ramp.getCurrentValue(), std::memory_order_relaxed);
}

void VuMeterRamp::advance (int numSteps) noexcept
{
    fold();
    ramp.skip (numSteps);
    published.store (ramp.getCurrentValue(), std::memory_order_relaxed);
}

double VuMeterRamp::getValue() noexcept
{
    fold();
    return ramp.getCurrentValue();
}
