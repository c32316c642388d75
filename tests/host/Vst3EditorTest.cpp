// The built bundle's editor as a host shows it: opened on the display at its stored size,
// resized within its limits at its fixed aspect ratio, closed and opened again many times while
// audio runs on another thread.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

#include "GuiHarness.h"
#include "PluginHostHelpers.h"
#include "TestFolders.h"
#include "TestStateBlocks.h"

namespace
{
    using namespace pluginhost;

    /** The Default preset the plug-in keeps in the test run's private documents folder. */
    juce::File defaultPreset()
    {
        return testfolders::home().getChildFile ("Documents/Quorin Velmont/K507 VQH Tape/Presets/Default.K507Preset");
    }

    /** Sets an "EXTRA" entry of the Default preset file, as an earlier session would have left it. */
    void setDefaultPresetEntry (const juce::String& id, const juce::String& value)
    {
        auto xml = teststate::fileXml (defaultPreset());
        ASSERT_NE (xml, nullptr) << defaultPreset().getFullPathName();
        juce::XmlElement* entry = nullptr;
        for (auto* child : xml->getChildWithTagNameIterator ("EXTRA"))
            if (child->getStringAttribute ("id") == id)
                entry = child;
        if (entry == nullptr)
        {
            entry = xml->createNewChildElement ("EXTRA");
            entry->setAttribute ("id", id);
        }
        entry->setAttribute ("value", value);
        teststate::writePreset (defaultPreset(), xml->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine()));
    }

    /** A host's editor window: the plug-in's view as a window of its own on the desktop. */
    struct HostedEditor
    {
        explicit HostedEditor (juce::AudioPluginInstance& p) : window (p.createEditorIfNeeded())
        {
            guitest::prepareDisplay();
            if (window == nullptr)
                return;
            window->setTopLeftPosition (30, 30);
            window->addToDesktop (0);
            window->setVisible (true);
            settle (50);
        }

        ~HostedEditor()
        {
            // The framework's embedding component answers a resize of the embedded window with
            // an asynchronous call to itself; those calls must have run before it goes.
            settle (100);
            window.reset();
            settle (20);
        }

        std::unique_ptr<juce::AudioProcessorEditor> window;
    };

    /** Plays silence through the instance on a thread of its own for as long as it lives. */
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& p)
            : thread ([this, &p] {
                  juce::AudioBuffer<float> block (2, 256);
                  juce::MidiBuffer midi;
                  while (! stop.load())
                  {
                      block.clear();
                      p.processBlock (block, midi);
                      blocks.fetch_add (1);
                      std::this_thread::yield();
                  }
              })
        {
        }

        ~AudioThread()
        {
            stop.store (true);
            thread.join();
        }

        std::atomic<int> blocks { 0 };

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}

TEST (Vst3Editor, OpensAtTheStoredSizeAndResizesWithinItsLimitsAtAFixedAspectRatio)
{
    // A first instance makes the Default preset; the next one starts from it.
    ASSERT_NE (load(), nullptr);
    setDefaultPresetEntry ("kx_k507_wwidth", "900");
    setDefaultPresetEntry ("kx_k507_xpndlowbar_btn", "1"); // lower bar closed: base height 630

    auto p = load();
    ASSERT_NE (p, nullptr);
    HostedEditor hosted (*p);
    ASSERT_NE (hosted.window, nullptr);
    auto& window = *hosted.window;
    EXPECT_EQ (window.getWidth(), 900);
    EXPECT_EQ (window.getHeight(), (int) (900 / 784.0f * 630.0f));

    // The host asks for sizes; the plug-in's view answers within its limits at 784 : 630.
    const auto displays = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    struct Ask
    {
        int w, h;
    };
    for (const auto& ask : { Ask { 1000, 700 }, Ask { 850, 900 }, Ask { 300, 200 }, Ask { 5000, 5000 } })
    {
        window.setSize (ask.w, ask.h);
        settle (30);
        SCOPED_TRACE (juce::String (ask.w) + " x " + juce::String (ask.h) + " gave " + window.getBounds().toString());
        EXPECT_NEAR ((double) window.getWidth() / window.getHeight(), 784.0 / 630.0, 0.01);
        EXPECT_GE (window.getWidth(), 784);
        EXPECT_GE (window.getHeight(), 630);
        EXPECT_LE (window.getWidth(), juce::jmax (784, (int) (0.9 * displays.getWidth())));
        EXPECT_LE (window.getHeight(), juce::jmax (630, (int) (0.9 * displays.getHeight())));
    }
}

TEST (Vst3Editor, ClosesAndOpensTwentyTimesWhileAudioRuns)
{
    auto p = load();
    ASSERT_NE (p, nullptr);
    AudioThread audio (*p);

    for (int round = 0; round < 20; ++round)
    {
        HostedEditor hosted (*p);
        ASSERT_NE (hosted.window, nullptr) << "round " << round;
        EXPECT_GE (hosted.window->getWidth(), 784) << "round " << round;
        // A change from the host while the editor is open.
        set (*p, "Bypass", (round % 2) != 0 ? 1.0f : 0.0f);
        settle (10);
    }

    EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
    const int before = audio.blocks.load();
    for (int i = 0; i < 200 && audio.blocks.load() == before; ++i)
        settle (5);
    EXPECT_GT (audio.blocks.load(), before) << "audio kept running";
}
