// Loads the built VST3 bundle through JUCE's own VST3 host and checks what a DAW sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ParameterIds.h"
#include "PluginHostHelpers.h"
#include "PresetStore.h"
#include "TestSignals.h"
#include "TestStateBlocks.h"

namespace
{
    using namespace pluginhost;
    // Values come back normalised to 0..1 and in the host's parameter order, so two results can be
    // compared index by index as long as both instances are of the same plug-in.
    std::vector<float> parameterValues (juce::AudioPluginInstance& p)
    {
        std::vector<float> values;
        for (auto* param : p.getParameters())
            values.push_back (param->getValue());
        return values;
    }

    // A host state block whose component part (what the plug-in itself reads) is replaced.
    juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& componentState)
    {
        // JUCE's host state is XML behind a short binary header. Data without that header gives
        // null here, and the function then returns an empty block.
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        // EXPECT rather than ASSERT, because ASSERT's bare return does not compile in a function
        // that returns a value; the null test below does the leaving instead.
        EXPECT_NE (xml, nullptr);
        juce::MemoryBlock result;
        if (xml == nullptr)
            return result;
        // Without an "IComponent" child nothing is replaced, and the result carries the same XML
        // as the input.
        if (auto* component = xml->getChildByName ("IComponent"))
        {
            // addTextElement appends, so the old text has to go first; otherwise the new data
            // would follow the old in the same element.
            component->deleteAllTextElements();
            // MemoryBlock's own base64 form, which starts with the byte count; fromBase64Encoding,
            // used further down to cut a block in half, reads the same form.
            component->addTextElement (componentState.toBase64Encoding());
        }
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }
}

TEST (Vst3Host, ShowsOnePluginClassWithTheProductsIdentity)
{
    // Checked first, so that a bundle that was not built fails with its path instead of with a
    // list of wrong identity fields.
    ASSERT_TRUE (bundle().isDirectory()) << bundle().getFullPathName();
    const auto desc = describe();
    EXPECT_EQ (desc.name, "K507 VQH Tape");
    EXPECT_EQ (desc.manufacturerName, "Quorin Velmont");
    EXPECT_EQ (desc.version, "1.2.4");
    EXPECT_EQ (desc.category, "Fx|Delay|Distortion|Dynamics|Mastering");
    EXPECT_EQ (desc.pluginFormatName, "VST3");
    EXPECT_FALSE (desc.isInstrument);
    EXPECT_EQ (desc.numInputChannels, 2);
    EXPECT_EQ (desc.numOutputChannels, 2);
}

// Position matters as much as name and text: the table is compared by index, so adding, removing
// or moving a parameter in the plug-in fails here.
TEST (Vst3Host, ShowsThe35ParametersWithTheirDefaultTexts)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getName(), "K507 VQH Tape");

    struct Expected
    {
        const char* name;
        const char* text;
    };
    const Expected table[] = {
        { "InfoDump", "" },
        { "Bypass", "OFF" },
        { "Polarity Flip", "OFF" },
        { "Stage Focus", "2" },
        { "Center SW", "OFF" },
        { "DLY SW", "OFF" },
        { "DLY Ips", "7.5 Ips" },
        { "DLY FB", "0.0" },
        { "DLY Offset", "0.00" },
        { "DLY Blend", "50.0" },
        { "DLY LP", "21.0 kHz" },
        { "DLY HP", "1.0 Hz" },
        { "Input", "0.00" },
        { "Output", "0.00" },
        { "Hiss", "OFF" },
        { "Hiss Dim", "OFF" },
        { "SHLF Pos SW", "OFF" },
        { "LS SW", "ON" },
        { "LS Gain", "0.00" },
        { "HS SW", "ON" },
        { "HS Gain", "0.00" },
        { "IPS SW", "15" },
        { "Formula SW", "456" },
        { "Tape SW", "THRU" },
        { "Lo-fi SW", "OFF" },
        { "Lo-fi Range", "0.0" },
        { "Bias LO SW", "ON" },
        { "Bias LO Range", "0.0" },
        { "Bias HI SW", "ON" },
        { "Bias HI Range", "0.0" },
        { "Modulation SW", "ON" },
        { "Mod. Mode", "Slow" },
        { "Wow", "10.0" },
        { "Flutter", "10.0" },
        { "Flange SW", "OFF" },
    };

    const auto& params = p->getParameters();
    // An ASSERT, because the loop below indexes both lists up to 34.
    ASSERT_EQ (params.size(), 35);
    for (int i = 0; i < 35; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), juce::String (table[i].name)) << i;
        EXPECT_EQ (params[i]->getCurrentValueAsText(), juce::String (table[i].text)) << table[i].name;
    }
    // Compares pointers: the parameter the host treats as bypass has to be the very object at
    // index 1, not just one with the same name.
    EXPECT_EQ (p->getBypassParameter(), params[1]);
}

// The expected counts are one delay of about 1.09 ms in samples: 0.00109 s gives 48.1 at 44.1 kHz,
// 52.3 at 48 kHz and 104.6 at 96 kHz, which round to 48, 52 and 105.
TEST (Vst3Host, ReportsTheModulationLatencyAtEachRate)
{
    for (const auto& [rate, expected] : { std::pair { 44100.0, 48 }, std::pair { 48000.0, 52 }, std::pair { 96000.0, 105 } })
    {
        auto p = load (rate, 512);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 512);
        EXPECT_EQ (waitForLatency (*p, expected), expected) << rate;
        p->releaseResources();
    }
}

// Only asks whether a layout would be accepted; the instance keeps the layout it was loaded with.
TEST (Vst3Host, AcceptsMonoAndStereoButNotMonoToStereo)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    using Set = juce::AudioChannelSet;
    // Builds a layout with exactly one input bus and one output bus.
    auto layout = [] (Set in, Set out) {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    EXPECT_TRUE (p->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_TRUE (p->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_FALSE (p->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
}

// Runs the same noise once through the float and once through the double processBlock, then
// compares sample by sample with no tolerance.
TEST (Vst3Host, BypassOutputsTheInputDelayedByTheLatency)
{
    for (const auto precision : { juce::AudioProcessor::singlePrecision, juce::AudioProcessor::doublePrecision })
    {
        auto p = load (44100.0, 256);
        ASSERT_NE (p, nullptr);
        // Set before prepareToPlay, so that the instance is prepared for the sample type it is
        // about to receive.
        p->setProcessingPrecision (precision);
        p->prepareToPlay (44100.0, 256);
        const int latency = waitForLatency (*p, 48);
        // Has to hold before going on, since the latency becomes the index offset of the final
        // comparison.
        ASSERT_EQ (latency, 48);

        p->getBypassParameter()->setValueNotifyingHost (1.0f);
        // 4096 samples are exactly 16 blocks of 256. The double branch relies on this: its views
        // have a fixed length, and a remainder would make the last one reach past the buffer.
        const auto input = floatNoise (2, 4096, 5);

        juce::AudioBuffer<float> output;
        if (precision == juce::AudioProcessor::singlePrecision)
        {
            output = run (*p, input, 256);
        }
        else
        {
            // Each float converts to double and back without loss, so the exact comparison at the
            // end is valid for this branch too.
            juce::AudioBuffer<double> d (2, input.getNumSamples());
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < input.getNumSamples(); ++i)
                    d.setSample (c, i, input.getSample (c, i));
            juce::MidiBuffer midi;
            for (int start = 0; start < d.getNumSamples(); start += 256)
            {
                // Refers to d's own memory from `start` on and copies nothing, so the processed
                // samples land in d at their place.
                juce::AudioBuffer<double> view (d.getArrayOfWritePointers(), 2, start, 256);
                p->processBlock (view, midi);
            }
            output.setSize (2, d.getNumSamples());
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < d.getNumSamples(); ++i)
                    output.setSample (c, i, (float) d.getSample (c, i));
        }

        // The first 48 outputs come before any delayed input and are skipped. From there output 48
        // must equal input 0, output 49 input 1, and so on. ASSERT stops at the first mismatch
        // instead of reporting thousands.
        for (int c = 0; c < 2; ++c)
            for (int i = latency; i < input.getNumSamples(); ++i)
                ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << "channel " << c << " sample " << i;
    }
}

TEST (Vst3Host, AudioPassesWithFiniteOutput)
{
    auto p = load (48000.0, 512);
    ASSERT_NE (p, nullptr);
    p->prepareToPlay (48000.0, 512);
    const auto input = floatNoise (2, 48000, 9);
    const auto output = run (*p, input, 512);
    EXPECT_TRUE (testsignals::allFinite (output));
    // An RMS of 0.01 is -40 dBFS, far below full-scale noise; this catches a silent output, which
    // would pass the finiteness check. Only channel 0 is measured.
    EXPECT_GT (output.getRMSLevel (0, 0, output.getNumSamples()), 0.01f);
}

// The first instance lives in an inner scope and is gone before the second is loaded, so the
// restored values can only come from the state block or the plug-in's own start-up.
TEST (Vst3Host, StateRoundTripsIntoAFreshInstance)
{
    juce::MemoryBlock state;
    std::vector<float> expected;
    {
        auto p = load();
        ASSERT_NE (p, nullptr);
        // A few settings away from their defaults.
        findParameter (*p, "Input")->setValueNotifyingHost (0.8f);
        findParameter (*p, "Hiss")->setValueNotifyingHost (0.3f);
        findParameter (*p, "Formula SW")->setValueNotifyingHost (1.0f);
        findParameter (*p, "DLY Ips")->setValueNotifyingHost (1.0f);
        findParameter (*p, "Wow")->setValueNotifyingHost (0.55f);
        p->prepareToPlay (48000.0, 512);
        run (*p, floatNoise (2, 512, 1), 512); // parameter changes reach the plug-in with a block
        p->getStateInformation (state);
        // The plug-in snaps values to their intervals: read back what it holds.
        p->setStateInformation (state.getData(), (int) state.getSize());
        expected = parameterValues (*p);
    }
    ASSERT_GT (state.getSize(), 0u);

    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    const auto restored = parameterValues (*fresh);
    // Guards the loop below, which indexes both vectors by the size of `expected`.
    ASSERT_EQ (restored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (restored[i], expected[i], 1e-6f) << fresh->getParameters()[(int) i]->getName (100);
}

TEST (Vst3Host, MalformedStateBlocksLeaveTheStateIntact)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    findParameter (*p, "Output")->setValueNotifyingHost (0.25f);
    findParameter (*p, "Tape SW")->setValueNotifyingHost (1.0f);
    p->prepareToPlay (48000.0, 512);
    run (*p, floatNoise (2, 512, 1), 512);

    juce::MemoryBlock good;
    p->getStateInformation (good);
    // The plug-in snaps values to their intervals: read back what it holds.
    p->setStateInformation (good.getData(), (int) good.getSize());
    const auto before = parameterValues (*p);

    const char junkBytes[] = "not a state block at all, just some text";
    // sizeof counts the closing zero byte, so the block holds the text and its terminator.
    juce::MemoryBlock junk (junkBytes, sizeof (junkBytes));
    juce::MemoryBlock truncated;
    {
        // The plug-in's own block, cut in half.
        auto xml = juce::AudioProcessor::getXmlFromBinary (good.getData(), (int) good.getSize());
        ASSERT_NE (xml, nullptr);
        juce::MemoryBlock component;
        component.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText());
        // Integer halving of the decoded bytes. The cut is made before re-encoding, so the base64
        // text stays well formed and only the plug-in's own data is incomplete.
        truncated = juce::MemoryBlock (component.getData(), component.getSize() / 2);
    }

    // The first three keep the host's wrapper valid and spoil just the component part: wrong, cut
    // short and empty. The fourth has no wrapper at all, so the host's own parsing meets the junk.
    std::vector<juce::MemoryBlock> blocks {
        withComponentState (good, junk),
        withComponentState (good, truncated),
        withComponentState (good, juce::MemoryBlock()),
        junk,
    };
    // Blocks that once ended the host process or changed the state with each store.
    for (const auto& c : teststate::hostileBlocks())
        blocks.push_back (withComponentState (good, c.block));

    // Returns nothing, which ASSERT needs; a size mismatch therefore leaves only this lambda, and
    // the test goes on with the next block.
    auto expectHeld = [&before] (juce::AudioPluginInstance& instance) {
        const auto after = parameterValues (instance);
        ASSERT_EQ (after.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 1e-6f) << instance.getParameters()[(int) i]->getName (100);
    };

    // All blocks go to the same instance with no reload in between, so small changes that add up
    // over several blocks show as well. Once one block alters a value, later rounds can fail for
    // the same reason.
    for (const auto& block : blocks)
    {
        p->setStateInformation (block.getData(), (int) block.getSize());
        expectHeld (*p);
    }

    // It still runs, and what it stores now is what it held.
    run (*p, floatNoise (2, 512, 2), 512);
    // Matching values alone do not show that the instance can still save them, so its new state is
    // passed through a fresh instance and compared again.
    juce::MemoryBlock stored;
    p->getStateInformation (stored);
    auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    fresh->setStateInformation (stored.getData(), (int) stored.getSize());
    expectHeld (*fresh);
}

TEST (Vst3Host, AHostileDefaultPresetLetsEveryNewInstanceStartFromTheDefaults)
{
    // The bundle keeps its presets below this run's private documents folder, as the tests do.
    const auto defaultPreset = PresetStore::buildPresetFolder().getChildFile ("Default" + ids::presetExtension);
    // What an instance holds before any preset is spoilt; every later start is measured against
    // it.
    std::vector<float> defaults;
    {
        auto p = load();
        ASSERT_NE (p, nullptr);
        defaults = parameterValues (*p);
    }
    // Loading has to leave the file at the path the test computed. Were the folders different, the
    // blocks below would be written where the plug-in never looks, and the test would pass without
    // testing anything.
    ASSERT_TRUE (defaultPreset.existsAsFile());

    for (const auto& c : teststate::hostileBlocks())
    {
        SCOPED_TRACE (c.what);
        // The block becomes the whole file, without the host wrapper that withComponentState adds.
        teststate::writeFile (defaultPreset, c.block);
        auto p = load();
        ASSERT_NE (p, nullptr);
        // Exact equality, unlike the 1e-6 tolerance after a state restore: both sides are read
        // from newly loaded instances.
        EXPECT_EQ (parameterValues (*p), defaults);
        // The broken Default was written afresh, so the next start reads it.
        EXPECT_NE (teststate::fileXml (defaultPreset), nullptr);
    }
}
