// The editor's costs: opening it (cold, with nothing decoded yet, and warm), the decoded images it
// holds, and the message thread's work while it stays open and idle with the transport playing.
// Needs a display (run under xvfb-run -a when there is none).
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "ImageService.h"
#include "ParameterIds.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <X11/Xlib.h> // last: its macros clash with names in the headers above

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    /** JUCE's GUI is initialised by the benchmark main. A bare virtual display has no window
        manager; its error replies must not end the process. */
    void initialiseGui()
    {
        static const bool handlerSet = [] {
            juce::Desktop::getInstance().getDisplays();
            XSetErrorHandler (ignoreXError);
            return true;
        }();
        juce::ignoreUnused (handlerSet);
    }

    /** Opens the editor and draws it once, as a host's first frame. */
    std::unique_ptr<PluginEditor> openAndPaint (PluginProcessor& processor)
    {
        auto editor = std::make_unique<PluginEditor> (processor);
        benchmark::DoNotOptimize (editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f));
        return editor;
    }

    /** Bytes of image pixels the editor's image service holds (32-bit pixels). */
    double decodedImageBytes() { return (double) ImageService::shared().getHeldBytes(); }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + t.tv_nsec * 1e-9;
    }

    /** A transport that always plays. */
    class PlayingHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            return info;
        }
    };
}

static void EditorOpenCold (benchmark::State& state)
{
    initialiseGui();
    PluginProcessor processor;
    for (auto _ : state)
    {
        // Nothing decoded: the last editor took its images with it, so every image is decoded again.
        auto editor = openAndPaint (processor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (EditorOpenCold)->Unit (benchmark::kMillisecond)->Iterations (10);

static void EditorOpenWarm (benchmark::State& state)
{
    initialiseGui();
    PluginProcessor processor;
    auto held = openAndPaint (processor); // keeps the images decoded, as an open second instance would
    for (auto _ : state)
    {
        auto editor = openAndPaint (processor);
        state.PauseTiming();
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["decoded_MB"] = decodedImageBytes() / (1024.0 * 1024.0);
}
BENCHMARK (EditorOpenWarm)->Unit (benchmark::kMillisecond)->Iterations (20);

// Message-thread CPU of an open, idle editor at 1x on the desktop while audio plays in real time:
// its timers and the repaints they cause, in ms of CPU per second.
static void EditorIdleMessageThread (benchmark::State& state)
{
    initialiseGui();
    PluginProcessor processor;
    PlayingHead playHead;
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (! stop.load())
        {
            block.clear();
            processor.processBlock (block, midi);
            next += std::chrono::microseconds (10667);
            std::this_thread::sleep_until (next);
        }
    });

    // Argument 1: with the editor open; 0: the processor alone, for the difference.
    std::unique_ptr<PluginEditor> editor;
    if (state.range (1) != 0)
    {
        editor = std::make_unique<PluginEditor> (processor);
        editor->setTopLeftPosition (20, 20);
        editor->addToDesktop (0);
        editor->setVisible (true);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle after opening

    const double seconds = (double) state.range (0);
    double cpu = 0;
    for (auto _ : state)
    {
        const double start = threadCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000));
        cpu += threadCpuSeconds() - start;
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / (seconds * (double) state.iterations());

    editor.reset();
    stop.store (true);
    audio.join();
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}
BENCHMARK (EditorIdleMessageThread)->Args ({ 5, 1 })->Args ({ 5, 0 })->Iterations (1)->Unit (benchmark::kMillisecond);

// What the image service holds once the editor has painted, in MiB, per layout and scale: the
// deck open or closed, the lower bar open or closed, either tape formula, at 1x and at 2x.
static void EditorHeldImages (benchmark::State& state)
{
    initialiseGui();
    struct Layout
    {
        const char* name;
        bool deckOpen, barOpen;
        float formula, scale;
    };
    const Layout layouts[] {
        { "default_1x", true, false, 0.0f, 1.0f },
        { "default_2x", true, false, 0.0f, 2.0f },
        { "formula456_1x", true, false, 1.0f, 1.0f },
        { "formula456_2x", true, false, 1.0f, 2.0f },
        { "deck_closed_1x", false, false, 0.0f, 1.0f },
        { "deck_closed_2x", false, false, 0.0f, 2.0f },
        { "bar_open_1x", true, true, 0.0f, 1.0f },
        { "bar_open_2x", true, true, 0.0f, 2.0f },
        { "both_closed_1x", false, false, 0.0f, 1.0f },
        { "only_bar_1x", false, true, 0.0f, 1.0f },
    };
    for (auto _ : state)
    {
        for (const auto& layout : layouts)
        {
            PluginProcessor processor;
            processor.setStateValue (layout.deckOpen ? 2 : 1, ids::expandFx, ids::extraSection);
            processor.setStateValue (layout.barOpen ? 2 : 1, ids::expandLowerBar, ids::extraSection);
            if (auto* formula = processor.getParameterState().getParameter (ids::tapeFormula))
                formula->setValueNotifyingHost (formula->convertTo0to1 (layout.formula));
            {
                PluginEditor editor (processor);
                editor.addToDesktop (0);
                editor.setVisible (true);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
                benchmark::DoNotOptimize (editor.createComponentSnapshot (editor.getLocalBounds(), true, layout.scale));
                state.counters[layout.name] = decodedImageBytes() / (1024.0 * 1024.0);
            }
            ImageService::shared().releaseUnused();
        }
    }
}
BENCHMARK (EditorHeldImages)->Iterations (1)->Unit (benchmark::kMillisecond);

// A change of tape formula: the message thread's time from the change to the first paint of the
// new formula's picture (its reels are made off the message thread meanwhile), in ms, and the
// wall time until that picture starts to come up.
static void EditorFormulaSwitch (benchmark::State& state)
{
    initialiseGui();
    PluginProcessor processor;
    auto* formula = processor.getParameterState().getParameter (ids::tapeFormula);
    auto editor = openAndPaint (processor);
    auto& deck = editor->pluginGUI.fxPanel.getAnimation();
    float next = 1.0f;
    double wallMs = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        formula->setValueNotifyingHost (formula->convertTo0to1 (next));
        const auto rising = [&deck, next] { return next == 1.0f ? deck.getLevel456() : deck.getLevel900(); };
        while (rising() <= 0.0f)
        {
            deck.timerCallback (TapeFXAnimation::fadeTimer);
            benchmark::DoNotOptimize (deck.createComponentSnapshot (deck.getLocalBounds(), true, 1.0f));
            if (rising() <= 0.0f)
            {
                state.PauseTiming();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
                state.ResumeTiming();
            }
        }
        wallMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        next = 1.0f - next;
        for (int i = 0; i < 10; ++i) // the fade runs out and the old reels go
            deck.timerCallback (TapeFXAnimation::fadeTimer);
        state.ResumeTiming();
    }
    state.counters["until_shown_ms"] = wallMs / (double) state.iterations();
}
BENCHMARK (EditorFormulaSwitch)->Unit (benchmark::kMillisecond)->Iterations (10);
