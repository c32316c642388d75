// Message-thread CPU of an open editor (both panels open; JUCE's GUI is up from the benchmark main) while audio flows through the processor
// on a thread of its own, with the host playing (reels turning, meters moving) or stopped, at the
// default size (1x) and twice it (2x). The figure is CPU time of the message thread per second of
// wall time, in ms. Needs a display large enough for the 2x window:
//   xvfb-run -a -s "-screen 0 3840x2160x24" build/bench/k507_bench --benchmark_filter=TurningReels
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <ctime>
#include <dlfcn.h>

#include "ParameterIds.h"
#include "PluginEditor.h"
#include "PluginProcessor.h"

namespace
{
    struct Transport : juce::AudioPlayHead
    {
        std::atomic<bool> playing { false };
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing.load());
            return info;
        }
    };

    /** Feeds the processor blocks of a -12 dBFS 440 Hz sine at about the pace of real time. */
    class AudioFeeder : public juce::Thread
    {
    public:
        explicit AudioFeeder (PluginProcessor& p) : juce::Thread ("bench audio"),
                                                    processor (p) {}

        void run() override
        {
            constexpr int blockSize = 512;
            juce::AudioBuffer<float> block (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! threadShouldExit())
            {
                for (int i = 0; i < blockSize; ++i, phase += 440.0 / 48000.0)
                    for (int c = 0; c < 2; ++c)
                        block.setSample (c, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * phase));
                processor.processBlock (block, midi);
                wait (10);
            }
        }

    private:
        PluginProcessor& processor;
    };

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    // A bare virtual display has no window manager; Xlib's default handler would end the process
    // at the first error reply. The framework loads libX11 itself, so the handler is found there.
    int ignoreXError (void*, void*) { return 0; }

    void installXErrorHandler()
    {
        juce::Desktop::getInstance().getDisplays();
        using Handler = int (*) (void*, void*);
        if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto set = reinterpret_cast<Handler (*) (Handler)> (dlsym (x11, "XSetErrorHandler")))
                set (ignoreXError);
    }
}

static void BM_TurningReelsMessageThread (benchmark::State& state)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        state.SkipWithError ("no display");
        return;
    }
    installXErrorHandler();

    const int scale = (int) state.range (0);
    Transport transport;
    transport.playing = state.range (1) != 0;

    PluginProcessor processor;
    processor.setStateValue (2, ids::expandFx, ids::extraSection);
    processor.setStateValue (2, ids::expandLowerBar, ids::extraSection);
    processor.setPlayHead (&transport);
    processor.prepareToPlay (48000.0, 512);
    AudioFeeder feeder (processor);
    feeder.startThread();

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setSize (784 * scale, 787 * scale);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* mm = juce::MessageManager::getInstance();
    mm->runDispatchLoopUntil (1000); // reels up to speed, meters moving

    for (auto _ : state)
    {
        const double cpu = threadCpuSeconds();
        const auto wall = juce::Time::getMillisecondCounterHiRes();
        mm->runDispatchLoopUntil (3000);
        const double seconds = (juce::Time::getMillisecondCounterHiRes() - wall) * 0.001;
        state.counters["cpu_ms_per_s"] = (threadCpuSeconds() - cpu) * 1000.0 / seconds;
    }
    state.counters["width"] = editor->getWidth();

    editor->removeFromDesktop();
    editor.reset();
    feeder.stopThread (2000);
    processor.setPlayHead (nullptr);
    processor.releaseResources();
}
BENCHMARK (BM_TurningReelsMessageThread)
    ->ArgNames ({ "scale", "playing" })
    ->Args ({ 1, 1 })
    ->Args ({ 2, 1 })
    ->Args ({ 1, 0 })
    ->Args ({ 2, 0 })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();
