// The cross-feed filter stage on its own: which filter each mode picks, and its level.
#include <gtest/gtest.h>

#include "CrossFeedFilterStage.h"
#include "TestSignals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 9600;

    /** What the silent right channel receives of a tone on the left, in dB of the tone, on the
        second block (past the filters' start). */
    double receivedDb (float mode, double frequency, double levelDb)
    {
        StkContext context;
        context.setSampleRate (rate);
        CrossFeedFilterStage stage (context);
        stage.prepare ({ rate, (juce::uint32) blockSize, 2 });
        stage.setShaping (0.04, levelDb);

        juce::AudioBuffer<double> block;
        for (int round = 0; round < 2; ++round)
        {
            block = testsignals::sine (frequency, rate, blockSize, 2, 0.5);
            block.clear (1, 0, blockSize);
            stage.process (block, mode);
        }
        return testsignals::toDb (testsignals::amplitudeAt (block, 1, frequency, rate, blockSize / 2, blockSize / 2) / 0.5);
    }
}

TEST (CrossFeedFilterStage, EachModePicksItsHighPass)
{
    struct Case
    {
        float mode;
        bool highPassed;
    };
    const Case cases[] = { { 0.0f, false }, { 1.0f, true }, { 3.0f, true }, { 4.0f, true }, { 5.0f, true }, { 6.0f, false } };
    for (const auto& c : cases)
    {
        // Well above the 60 Hz cut-off every mode passes the tone at the stage's level ...
        EXPECT_NEAR (receivedDb (c.mode, 1000.0, -40.0), -40.0, 0.6) << "mode " << c.mode;
        // ... well below it only the high-passing modes take it down.
        const double low = receivedDb (c.mode, 15.0, -40.0);
        if (c.highPassed)
            EXPECT_LT (low, -40.0 - 15.0) << "mode " << c.mode;
        else
            EXPECT_NEAR (low, -40.0, 0.6) << "mode " << c.mode;
    }
}

TEST (CrossFeedFilterStage, PreparedForMonoItLeavesEveryBlockAlone)
{
    StkContext context;
    context.setSampleRate (rate);
    CrossFeedFilterStage stage (context);
    stage.prepare ({ rate, 512, 1 });
    stage.setShaping (0.04, 0.0);

    auto block = testsignals::noise (512, 2, 0.7, 5);
    const auto before = block;
    stage.process (block, 3.0f);
    EXPECT_TRUE (testsignals::bitEqual (block, before));
}

TEST (CrossFeedFilterStage, KeptCopyCarriesNothingFromBlockToBlock)
{
    // The stage keeps its copy of the block between blocks. One programme cut into blocks two
    // ways leaves different samples in it at every block start, so a stale sample the stage read
    // would show as a difference; its filters and saturator keep their state per sample, so in
    // every mode the two agree bit for bit.
    const auto signal = testsignals::noise (256 * 8, 2, 0.9, 21);
    auto runCut = [&] (float mode, std::initializer_list<int> sizes) {
        StkContext context;
        context.setSampleRate (rate);
        CrossFeedFilterStage stage (context);
        stage.prepare ({ rate, 256, 2 });
        stage.setShaping (0.04, -12.0);
        auto out = signal;
        int start = 0;
        for (auto size = sizes.begin(); start < out.getNumSamples(); size = size + 1 == sizes.end() ? sizes.begin() : size + 1)
        {
            const int n = juce::jmin (*size, out.getNumSamples() - start);
            juce::AudioBuffer<double> view (out.getArrayOfWritePointers(), 2, start, n);
            stage.process (view, mode);
            start += n;
        }
        return out;
    };
    for (float mode : { 0.0f, 3.0f, 5.0f })
    {
        const auto even = runCut (mode, { 256 });
        EXPECT_TRUE (testsignals::bitEqual (even, runCut (mode, { 1, 37, 256, 16, 200, 2 }))) << "mode " << mode;
        EXPECT_TRUE (testsignals::allFinite (even)) << "mode " << mode;
        EXPECT_FALSE (testsignals::bitEqual (even, signal)) << "mode " << mode;
    }
}
