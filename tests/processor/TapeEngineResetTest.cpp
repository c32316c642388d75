// The options menu puts the tape engine's settings table back to its one configuration.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "ChainProbe.h"
#include "TapeEngineDefaults.h"
#include "TestFolders.h"
#include "TestSignals.h"

TEST (TapeEngineReset, EverySettingTakesItsDefaultAgain)
{
    testfolders::ScopedDocumentsFolder documents;
    // Played blocks have the level morph move the engine's settings off the table; the reset
    // puts every one back (that it reaches all of them is the engine's own test).
    auto processor = processortest::prepared (48000.0, 512);
    ChainProbe probe (*processor);
    auto block = testsignals::noise (512 * 30, 2, 0.5, 3);
    processortest::run (*processor, block, 512);

    // What an engine holds once given the table (indices it ignores read 0).
    TapeEngine reference;
    for (int i = 0; i < tapeEngineDefaults.size(); ++i)
        reference.setParameter (i, tapeEngineDefaults[i]);

    int moved = 0;
    for (int i = 0; i < TapeEngine::numSettings; ++i)
        moved += probe.tapeEngineSetting (i) != reference.getParameter (i) ? 1 : 0;
    ASSERT_GT (moved, 0);

    processor->resetTapeEngineSettings();

    for (int i = 0; i < TapeEngine::numSettings; ++i)
        EXPECT_EQ (probe.tapeEngineSetting (i), reference.getParameter (i)) << i;
}
