// The processor and its preset folder: the Default preset it starts from, the A/B snapshots,
// global options through the pool, and what a start writes.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <thread>

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "PresetStore.h"
#include "ProcessorHelpers.h"
#include "TestFolders.h"
#include "TestStateBlocks.h"

namespace
{
    using processortest::setParameter;
    using processortest::stateOf;
    using processortest::valueOf;
    using processortest::waitForPool;

    juce::File defaultFileIn (const juce::File& folder) { return folder.getChildFile ("Default" + ids::presetExtension); }

    // Maps each file name to its bytes and modification time. Comparing both also catches a file
    // rewritten with identical content. Subfolders are not searched.
    std::map<juce::String, std::pair<std::string, juce::int64>> snapshot (const juce::File& folder)
    {
        std::map<juce::String, std::pair<std::string, juce::int64>> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
            files[f.getFileName()] = { teststate::fileByteString (f), f.getLastModificationTime().toMilliseconds() };
        return files;
    }
}

TEST (DefaultPreset, TheFirstInstanceCreatesItFromTheParameterDefaults)
{
    // Declared before the processor, so it is destroyed after it and the folder outlasts
    // everything the processor does on its way out.
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;

    EXPECT_EQ (p.presetFolder, documents.presetFolder());
    const auto file = defaultFileIn (documents.presetFolder());
    ASSERT_TRUE (file.existsAsFile());

    const auto xml = teststate::fileXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "K507");
    // The 35 parameters come first, and the one remaining element is left to the entry checks
    // after the loop.
    ASSERT_EQ (xml->getNumChildElements(), 36);

    juce::String previousId;
    for (int i = 0; i < 35; ++i)
    {
        const auto* child = xml->getChildElement (i);
        const auto id = child->getStringAttribute ("id");
        EXPECT_EQ (child->getTagName(), "PARAM");
        // Strictly ascending ids also rule out a parameter written twice.
        EXPECT_LT (previousId.compare (id), 0) << id;
        previousId = id;
        auto* parameter = p.getParameterState().getParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        // The file holds plain values while getDefaultValue is normalised, so the default is
        // converted before the two are compared.
        EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), parameter->convertFrom0to1 (parameter->getDefaultValue())) << id;
    }
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetName), "Default");
    EXPECT_EQ (teststate::countEntries (*xml, "EXTRA", ids::presetIndex), 0);

    // The instance holds what the file holds, and so do both snapshots.
    EXPECT_EQ (stateOf (p), teststate::fileBytes (file));
    // With both snapshots equal to the live state, switching between A and B on a new instance has
    // nothing to change.
    EXPECT_EQ (p.stateSnapshots[0], stateOf (p));
    EXPECT_EQ (p.stateSnapshots[1], stateOf (p));
    EXPECT_EQ (p.abSelection, 0);

    const auto presets = PresetStore (documents.presetFolder()).findPresetFiles();
    EXPECT_EQ (presets.size(), 1);
    for (const auto& f : documents.presetFolder().findChildFiles (juce::File::findFiles, false))
        EXPECT_FALSE (PresetStore::isTemporaryFileName (f.getFileName())) << f.getFileName();
}

TEST (DefaultPreset, EveryInstanceStartsFromIt)
{
    testfolders::ScopedDocumentsFolder documents;
    {
        // The inner scope destroys this instance before the file is edited by hand, so only the
        // file can carry the values over to the second one.
        PluginProcessor first;
        ASSERT_TRUE (first.setDefaultPresetValue (1000, ids::windowWidth, ids::extraSection));
        ASSERT_TRUE (first.setDefaultPresetValue (2.0, ids::expandFx, ids::extraSection));
    }

    // Change a parameter in the file, as a save from the preset bar would.
    const auto file = defaultFileIn (documents.presetFolder());
    auto xml = teststate::fileXml (file);
    ASSERT_NE (xml, nullptr);
    // Only the input entry is changed; the two options stored above must come through the edit
    // untouched.
    for (auto* child : xml->getChildIterator())
        if (child->getStringAttribute ("id") == ids::input)
            child->setAttribute ("value", "6.0");
    juce::MemoryBlock edited;
    // Puts the XML back into JUCE's binary block form before it replaces the file.
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    teststate::writeFile (file, edited);

    PluginProcessor second;
    EXPECT_FLOAT_EQ (valueOf (second, ids::input), 6.0f);
    EXPECT_EQ ((int) second.getStateValue (ids::windowWidth, ids::extraSection), 1000);
    // Compared as text, so a value given as 2.0 must come back as "2.0" and not merely as some
    // equal number.
    EXPECT_EQ (second.getStateValue (ids::expandFx, ids::extraSection).toString(), "2.0");
    EXPECT_EQ (second.getStateValue (ids::presetName, ids::extraSection).toString(), "Default");
    EXPECT_EQ (second.stateSnapshots[0], stateOf (second));
    EXPECT_EQ (second.stateSnapshots[1], stateOf (second));

    // A host restore then replaces it.
    PluginProcessor third;
    // This instance also starts from the edited file, with input at 6. Setting -3 gives a project
    // state that differs from both the file and the parameter default.
    setParameter (third, ids::input, -3.0f);
    const auto project = stateOf (third);
    second.setStateInformation (project.getData(), (int) project.getSize());
    EXPECT_FLOAT_EQ (valueOf (second, ids::input), -3.0f);
}

TEST (DefaultPreset, ABrokenDefaultIsRewrittenAndLoaded)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto file = defaultFileIn (documents.presetFolder());
    // The XML breaks off inside an attribute, so it cannot be parsed. If the 4 were picked up
    // anyway, the state would still have to match the rewritten file below, whose name entry must
    // also be there.
    teststate::writeFile (file, teststate::rawBlock ("<K507><PARAM id=\"kx_k507_input_sldr\" value=\"4"));

    PluginProcessor p;
    const auto xml = teststate::fileXml (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetName), "Default");
    EXPECT_EQ (stateOf (p), teststate::fileBytes (file));
    // An option that has not been stored reads as -1, as in the pool test below before its first
    // write.
    EXPECT_EQ ((int) p.getGlobalOption (ids::fxDim, ids::extraSection), -1);
}

TEST (DefaultPreset, AHostileDefaultIsRewrittenAndEveryInstanceStartsFromTheDefaults)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto file = defaultFileIn (documents.presetFolder());
    juce::MemoryBlock defaults;
    {
        PluginProcessor first;
        // The reference state is taken while the file is still good, before the loop starts to
        // overwrite it.
        defaults = stateOf (first);
    }

    for (const auto& c : teststate::hostileBlocks())
    {
        SCOPED_TRACE (c.what);
        teststate::writeFile (file, c.block);
        // Declared outside the macro, because a processor created inside the checked statement has
        // to be used after it.
        std::unique_ptr<PluginProcessor> p;
        ASSERT_NO_THROW (p = std::make_unique<PluginProcessor>());
        EXPECT_EQ (stateOf (*p), defaults);
        // Checking the instance alone would not be enough: the bad block must also be gone from
        // disk, or the following start would meet it again.
        EXPECT_EQ (teststate::fileBytes (file), defaults) << "the next start reads it again";
    }
}

TEST (DefaultPreset, AFreshStartRewritesNoFileThatDidNotChange)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto folder = documents.presetFolder();
    {
        PluginProcessor first;
        const auto state = stateOf (first);
        // All three files get the same state, taken from an instance on the Default preset. The
        // names mix upper case, lower case and spaces.
        for (const auto& name : { "Bass", "drums", "Vocal take 2" })
            ASSERT_TRUE (first.getPresetStore().writePresetFile (folder.getChildFile (juce::String (name) + ids::presetExtension), state));
    }
    {
        PluginProcessor second; // stamps the new presets once
    }

    // Moves the file times away from the present, so that a rewrite shows in the timestamp even
    // when the bytes come out the same.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        teststate::age (f, 3600);
    const auto before = snapshot (folder);

    {
        // Both are alive together, so neither start nor shutdown of two overlapping instances may
        // touch a file.
        PluginProcessor third;
        PluginProcessor fourth;
    }

    EXPECT_EQ (snapshot (folder), before);
    const auto xml = teststate::fileXml (folder.getChildFile ("Vocal take 2" + ids::presetExtension));
    ASSERT_NE (xml, nullptr);
    // The state written above came from the Default preset, so this name can only be there because
    // the second instance stamped it from the file name.
    EXPECT_EQ (teststate::entryValue (*xml, "EXTRA", ids::presetName), "Vocal take 2");
}

TEST (DefaultPreset, GlobalOptionsQueuedOnThePoolEndWithTheLastValue)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;
    EXPECT_EQ ((int) p.getGlobalOption (ids::colourBlind, ids::extraSection), -1);

    // Thirty writes of one option are queued without waiting in between; an older job finishing
    // late must not overwrite the 30.
    for (int value = 1; value <= 30; ++value)
        p.queueGlobalOption (value, ids::colourBlind, ids::extraSection);
    ASSERT_TRUE (waitForPool (p));
    EXPECT_EQ (p.getGlobalOption (ids::colourBlind, ids::extraSection).toString(), "30");

    // Two instances write the same option: the one queued last stays.
    PluginProcessor other;
    p.queueGlobalOption (2, ids::meterTheme, ids::extraSection);
    other.queueGlobalOption (1, ids::meterTheme, ids::extraSection);
    // Both waits come before the read. The order in which the instances are waited for does not
    // matter, since the result must follow the order of queueing: 2 first, then 1.
    ASSERT_TRUE (waitForPool (p));
    ASSERT_TRUE (waitForPool (other));
    EXPECT_EQ (p.getGlobalOption (ids::meterTheme, ids::extraSection).toString(), "1");
}

TEST (DefaultPreset, DestroyingTheProcessorNeverLeavesAHalfWrittenFile)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto folder = documents.presetFolder();
    {
        // The processor goes out of scope with up to 50 option writes still queued, as there is no
        // wait here on purpose.
        PluginProcessor p;
        const auto state = stateOf (p);
        for (int i = 0; i < 20; ++i)
            p.getPresetStore().writePresetFile (folder.getChildFile ("P" + juce::String (i) + ids::presetExtension), state);
        for (int value = 0; value < 50; ++value)
            p.queueGlobalOption (value, ids::vuScrew, ids::extraSection);
    }

    // Which of the queued values arrived is left open. Each preset file that exists must parse as
    // a whole and must not carry a temporary name.
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension))
    {
        EXPECT_FALSE (PresetStore::isTemporaryFileName (f.getFileName())) << f.getFileName();
        EXPECT_NE (teststate::fileXml (f), nullptr) << f.getFileName();
    }
}

TEST (DefaultPreset, HissDimIsWrittenThroughTheMessageThreadNotTheCallersThread)
{
    testfolders::ScopedDocumentsFolder documents;
    PluginProcessor p;

    // A job takes a ticket when it is made: count them around a change from another thread.
    const auto before = PresetStore::takeOptionTicket();
    std::thread audio ([&] { setParameter (p, ids::hissDim, 1.0f); });
    audio.join();
    EXPECT_EQ (PresetStore::takeOptionTicket(), before + 1); // no job made on that thread

    // Runs the message loop on this thread for 600 ms so that the processor's timer can fire and
    // notice the change.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (600);
    // The read above took t + 1, so one job takes t + 2 and this read returns t + 3. More jobs are
    // allowed, hence "at least".
    EXPECT_GE (PresetStore::takeOptionTicket(), before + 3); // the timer queued one
    ASSERT_TRUE (waitForPool (p));
    EXPECT_EQ ((int) p.getGlobalOption (ids::hissDim, ids::extraSection), -1);
}
