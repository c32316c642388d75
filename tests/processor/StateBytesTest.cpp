// The state block a processor writes, byte for byte, for the defaults and a few changed settings.
// A session restores what an earlier build stored, so a rework of the processor must leave these
// bytes exactly as they are: the expected blocks are kept as text in tests/processor/state-blocks.
#include <gtest/gtest.h>

#include "ChainSettings.h"
#include "ParameterIds.h"
#include "ProcessorHelpers.h"
#include "TestFolders.h"

#ifndef K507_STATE_BLOCKS_DIR
#define K507_STATE_BLOCKS_DIR ""
#endif

namespace
{
    struct Change
    {
        const juce::String* id;
        float value;
    };

    struct StateCase
    {
        const char* name;
        chainsettings::Setting chain;
        std::vector<Change> changes;
        bool disableControls;
    };

    std::vector<StateCase> stateCases()
    {
        return {
            { "defaults", chainsettings::defaults, {}, false },
            { "delay-on", chainsettings::delayOn, {}, false },
            { "every-stage-on", chainsettings::everyStageOn, {}, false },
            { "echo-and-modulation",
              chainsettings::defaults,
              { { &ids::delaySpeed, 2.0f }, { &ids::delayBlend, 73.4f }, { &ids::delayLowPass, 2500.0f }, { &ids::delayHighPass, 120.0f }, { &ids::modulationMode, 0.0f }, { &ids::wow, 55.5f }, { &ids::flutter, 0.0f }, { &ids::flange, 1.0f }, { &ids::stageFocus, 0.0f } },
              false },
            { "tape-and-bias",
              chainsettings::defaults,
              { { &ids::tapeMode, 1.0f }, { &ids::tapeFormula, 1.0f }, { &ids::lofiRange, -7.3f }, { &ids::lowBias, 4.2f }, { &ids::highBias, -9.9f }, { &ids::polarity, 1.0f }, { &ids::bypass, 1.0f }, { &ids::output, -17.25f }, { &ids::hiss, 100.0f } },
              false },
            // The audition's switches are not part of the state: the block stays as it was.
            { "controls-disabled", chainsettings::everyStageOn, {}, true },
        };
    }

    juce::String stateText (const StateCase& stateCase)
    {
        const testfolders::ScopedDocumentsFolder documents;
        auto p = processortest::prepared (44100.0, 512);
        chainsettings::apply (*p, stateCase.chain);
        for (const auto& change : stateCase.changes)
            processortest::setParameter (*p, *change.id, change.value);
        if (stateCase.disableControls)
            for (const auto* id : { &ids::wow, &ids::hiss, &ids::delayBlend, &ids::lowShelfGain, &ids::highBias })
                p->setParameterEnabled (*id, 0);

        const auto block = processortest::stateOf (*p);
        return juce::String::toHexString (block.getData(), (int) block.getSize(), 0);
    }
}

TEST (StateBytes, BlocksStayAsEarlierBuildsWroteThem)
{
    const juce::File folder (K507_STATE_BLOCKS_DIR);
    ASSERT_TRUE (folder.isDirectory()) << folder.getFullPathName();

    for (const auto& stateCase : stateCases())
    {
        SCOPED_TRACE (stateCase.name);
        const auto expected = folder.getChildFile (juce::String (stateCase.name) + ".hex").loadFileAsString().trim();
        EXPECT_FALSE (expected.isEmpty());
        EXPECT_EQ (stateText (stateCase), expected);
    }
}
