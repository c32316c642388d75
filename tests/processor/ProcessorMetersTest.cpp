// The meters through their own interface: a peak is the highest mean since it was last read and
// is shown until a new one comes; a mono bus meters its one channel on both sides.
#include <gtest/gtest.h>

#include "ProcessorMeters.h"

namespace
{
    juce::AudioBuffer<double> constant (int channels, double level)
    {
        juce::AudioBuffer<double> b (channels, 512);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), level, 512);
        return b;
    }
}

TEST (ProcessorMeters, APeakIsTheMeanOfTheLastBlocksShownUntilANewOneComes)
{
    ProcessorMeters meters;
    meters.prepare ({ 48000.0, 512, 2 }, 2);
    EXPECT_EQ (meters.getPeakLevel (0, 0), ProcessorMeters::floorDb);

    // Once the history is full of the block's level, a peak is that level.
    const auto loud = constant (2, 0.5);
    for (int k = 0; k < meters.getHistoryLength(); ++k)
        meters.updatePeak (loud, 0, 0);
    meters.getPeakLevel (0, 0);
    meters.updatePeak (loud, 0, 0);
    EXPECT_NEAR (meters.getPeakLevel (0, 0), 20.0 * std::log10 (0.5), 1.0e-4) << "the mean of the last blocks";
    EXPECT_NEAR (meters.getPeakLevel (0, 0), 20.0 * std::log10 (0.5), 1.0e-4) << "shown until a new one comes";
    EXPECT_EQ (meters.getPeakLevel (1, 0), ProcessorMeters::floorDb) << "the output slot saw nothing";
}

TEST (ProcessorMeters, AMonoBusMetersItsOneChannelOnBothSides)
{
    ProcessorMeters meters;
    meters.prepare ({ 48000.0, 512, 1 }, 1);
    const auto block = constant (1, 0.25);
    for (int k = 0; k < meters.getHistoryLength(); ++k)
        meters.updatePeak (block, 1, 3);
    meters.getPeakLevel (1, 1);
    meters.updatePeak (block, 1, 3);
    EXPECT_NEAR (meters.getPeakLevel (1, 1), 20.0 * std::log10 (0.25), 1.0e-4);

    meters.updateVu (block, 1, 1, 1);
    EXPECT_EQ (meters.getVuLevel (0, 2, 1), ProcessorMeters::floorDb) << "no such channel";
}

TEST (ProcessorMeters, SmallBlocksAverageOverMoreOfThem)
{
    ProcessorMeters meters;
    int previous = 0;
    for (const juce::uint32 blockSize : { 4096u, 512u, 64u, 1u })
    {
        meters.prepare ({ 48000.0, blockSize, 2 }, 2);
        EXPECT_GE (meters.getHistoryLength(), previous) << blockSize;
        previous = meters.getHistoryLength();
    }
    EXPECT_GT (previous, 2);
}
