// The options menu puts the tape engine's settings table back to its one configuration.
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "ProcessorProbe.h"
#include "TapeEngineDefaults.h"
#include "TestFolders.h"

TEST (TapeEngineReset, EverySettingTakesItsDefaultAgain)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor processor;
    ProcessorProbe probe (processor);

    for (int i = 0; i < TapeEngine::numSettings; ++i)
        probe.setTapeEngineSetting (i, 1234.5f);

    processor.resetTapeEngineSettings();

    // What an engine holds once given the table (indices it ignores read 0).
    TapeEngine reference;
    for (int i = 0; i < tapeEngineDefaults.size(); ++i)
        reference.setParameter (i, tapeEngineDefaults[i]);

    for (int i = 0; i < TapeEngine::numSettings; ++i)
        EXPECT_EQ (probe.tapeEngineSetting (i), reference.getParameter (i)) << i;
}
