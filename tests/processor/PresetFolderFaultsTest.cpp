// The preset folder when the file system works against us: a read-only folder, a full disk, a file
// replaced while it is read. No preset loses its bytes, and the processor keeps a usable state.
#include <gtest/gtest.h>

#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "PresetStore.h"
#include "ProcessorHelpers.h"
#include "ScopedTmpfs.h"
#include "TestFolders.h"
#include "TestStateBlocks.h"

namespace
{
    juce::String preset (const juce::String& name, const juce::String& output)
    {
        return "<K507><PARAM id=\"kx_k507_hissdim_sldr\" value=\"0.0\"/>"
               "<PARAM id=\"kx_k507_output_sldr\" value=\""
            + output + "\"/>"
                       "<EXTRA id=\"kx_k507_presetname\" value=\""
            + name + "\"/>"
                     "<EXTRA id=\"kx_k507_fxdim_btn\" value=\"2\"/></K507>";
    }

    /** The bytes of every file in a folder, by name. */
    std::map<juce::String, std::string> snapshot (const juce::File& folder)
    {
        std::map<juce::String, std::string> files;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
            files[f.getFileName()] = teststate::fileByteString (f);
        return files;
    }

    using processortest::valueOf;
}

TEST (PresetFolderFaults, AReadOnlyFolderIsReadButNeverChanged)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto folder = documents.presetFolder();

    // As root, permissions do not stop a write: make the folder a read-only mount instead.
    std::unique_ptr<ScopedTmpfs> tmpfs;
    if (geteuid() == 0)
    {
        tmpfs = std::make_unique<ScopedTmpfs> (folder, 1024);
        if (! tmpfs->isMounted())
            GTEST_SKIP() << "running as root without permission to mount a read-only folder";
    }
    folder.createDirectory();
    teststate::writePreset (folder.getChildFile ("Default" + ids::presetExtension), preset ("Default", "-6.0"));
    teststate::writePreset (folder.getChildFile ("Mix" + ids::presetExtension), preset ("Mix", "3.0"));
    const auto before = snapshot (folder);

    if (tmpfs != nullptr)
        ASSERT_TRUE (tmpfs->remountReadOnly());
    else
        ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);

    {
        // Starting an instance must not wait for a folder it cannot write.
        const auto started = juce::Time::getMillisecondCounterHiRes();
        PluginProcessor processor;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);
        // The instance still starts from the Default preset it could read.
        EXPECT_FLOAT_EQ (valueOf (processor, ids::output), -6.0f);

        // Option writes fail and say so; nothing changes on disk.
        PresetStore store (folder);
        EXPECT_FALSE (store.setGlobalOption (1, ids::colourBlind, ids::extraSection));
        EXPECT_FALSE (store.setDefaultPresetValue (3, ids::vuScrew, ids::extraSection));
        EXPECT_FALSE (store.writePresetFile (folder.getChildFile ("New" + ids::presetExtension),
                                             teststate::stateBlock (preset ("New", "0.0"))));
        EXPECT_EQ (store.getGlobalOption (ids::fxDim, ids::extraSection).toString(), "2");
    }

    EXPECT_EQ (snapshot (folder), before);
    if (tmpfs == nullptr)
        chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

TEST (PresetFolderFaults, AFullDiskKeepsEveryPresetWhole)
{
    testfolders::ScopedFolder scoped;
    const auto folder = scoped.get().getChildFile ("Presets");
    ScopedTmpfs tmpfs (folder, 64);
    if (! tmpfs.isMounted())
        GTEST_SKIP() << "needs root to mount a small file system (the injected short write covers the rest)";

    teststate::writePreset (folder.getChildFile ("Default" + ids::presetExtension), preset ("Default", "-6.0"));
    teststate::writePreset (folder.getChildFile ("Mix" + ids::presetExtension), preset ("Mix", "3.0"));

    // Fill the disk until less than a preset fits.
    ASSERT_TRUE (tmpfs.fill ("filler.bin"));
    const auto before = snapshot (folder);

    PresetStore store (folder);
    // A long value makes every rewritten preset larger than what is left.
    const juce::String big = juce::String::repeatedString ("x", 8000);
    EXPECT_FALSE (store.setGlobalOption (big, ids::vuScrew, ids::extraSection));
    EXPECT_FALSE (store.writePresetFile (folder.getChildFile ("New" + ids::presetExtension),
                                         teststate::stateBlock (preset ("New" + big, "0.0"))));

    // The writers' lock file is the only thing allowed to appear.
    auto after = snapshot (folder);
    after.erase ("filler.bin");
    after.erase (".K507Presets.lock");
    auto expected = before;
    expected.erase ("filler.bin");
    EXPECT_EQ (after, expected); // no preset changed, no temporary file left behind
}

TEST (PresetFolderFaults, AFileReplacedWhileItIsReadGivesAWholeStateOrNone)
{
    testfolders::ScopedDocumentsFolder documents;
    const auto folder = documents.presetFolder();
    folder.createDirectory();
    const auto file = folder.getChildFile ("Default" + ids::presetExtension);
    teststate::writePreset (file, preset ("Default", "-6.0"));

    const auto blockA = teststate::stateBlock (preset ("Default", "-6.0"));
    const auto blockB = teststate::stateBlock (preset ("Default", "4.0"));

    // Another program rewrites the file in place, over and over, sometimes cutting it short.
    std::atomic<bool> running { true };
    std::thread rewriter ([&] {
        juce::Random random (5);
        for (int i = 0; running; ++i)
        {
            const auto& block = (i % 2 == 0) ? blockA : blockB;
            juce::FileOutputStream out (file);
            if (out.openedOk())
            {
                out.setPosition (0);
                out.truncate();
                out.write (block.getData(), (size_t) random.nextInt ((int) block.getSize() + 1));
            }
        }
    });

    int whole = 0;
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryBlock data;
        if (PresetStore::readPresetFile (file, data))
        {
            PluginProcessor processor;
            processor.setStateInformation (data.getData(), (int) data.getSize());
            const float output = valueOf (processor, ids::output);
            // Either block's value, or the default when what was read was refused.
            EXPECT_TRUE (output == -6.0f || output == 4.0f || output == 0.0f) << output;
            if (data == blockA || data == blockB)
                ++whole;
        }
    }
    running = false;
    rewriter.join();
    SUCCEED() << whole << " whole reads";
}
