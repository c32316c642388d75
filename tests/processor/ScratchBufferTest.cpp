// The kept per-block copy against the copy a chain without kept storage would allocate, from
// storage whose every sample is stale (NaN): the chain's side-chain copy leaks no stale sample.
#include <gtest/gtest.h>

#include "ScratchBuffer.h"
#include "TestSignals.h"

TEST (ScratchBuffer, EqualsAFreshCopyAndKeepsItsStorageWithinThePreparedSize)
{
    ScratchBuffer scratch;
    scratch.prepare (2, 512);
    const double* storage = scratch.get().getReadPointer (0);

    // A run of blocks as a host sends them: shapes below and at the prepared size, a cleared
    // block, a mono block, a view into a larger buffer, and one block larger than prepared.
    auto whole = testsignals::noise (4096, 2, 0.5, 3);
    juce::AudioBuffer<double> cleared (2, 100);
    cleared.clear();
    juce::AudioBuffer<double> view (whole.getArrayOfWritePointers(), 2, 1000, 300);
    struct Case
    {
        const char* name;
        const juce::AudioBuffer<double>* source;
        bool fits;
    };
    const auto full = testsignals::noise (512, 2, 0.9, 4);
    const auto small = testsignals::noise (7, 2, 0.9, 5);
    const auto mono = testsignals::noise (64, 1, 0.9, 6);
    const auto large = testsignals::noise (2048, 2, 0.9, 7);
    const Case cases[] = {
        { "full", &full, true },
        { "small", &small, true },
        { "cleared", &cleared, true },
        { "mono", &mono, true },
        { "view", &view, true },
        { "full again", &full, true },
        { "larger than prepared", &large, false },
        { "small after the larger", &small, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The kept storage at its worst: every sample stale and NaN, so any the copy kept shows.
        auto& stale = scratch.get();
        for (int ch = 0; ch < stale.getNumChannels(); ++ch)
            juce::FloatVectorOperations::fill (stale.getWritePointer (ch), std::numeric_limits<double>::quiet_NaN(), stale.getNumSamples());
        auto& copy = scratch.copyOf (*c.source);

        // The reference: a buffer of its own (the copy constructor would share a view's data).
        juce::AudioBuffer<double> reference;
        reference.makeCopyOf (*c.source);

        ASSERT_EQ (copy.getNumChannels(), reference.getNumChannels());
        ASSERT_EQ (copy.getNumSamples(), reference.getNumSamples());
        EXPECT_EQ (copy.hasBeenCleared(), reference.hasBeenCleared());
        EXPECT_TRUE (testsignals::bitEqual (copy, reference));
        EXPECT_NE (copy.getReadPointer (0), c.source->getReadPointer (0)); // a copy, not a view
        // No allocation within the prepared size (stereo blocks find their data where it was);
        // the larger block reallocates once, and later blocks keep that storage.
        if (c.fits && copy.getNumChannels() == 2)
        {
            EXPECT_EQ (copy.getReadPointer (0), storage);
        }
        if (! c.fits)
            storage = copy.getReadPointer (0);
    }
}
