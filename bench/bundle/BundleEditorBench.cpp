// The editor's costs as a host sees them: the built bundle loaded through JUCE's VST3 host, its
// editor opened in a window of the host's on the display while audio plays in real time.
//
//   k507_bundle_bench BUNDLE open           cold open + first paint: ms until the message thread
//                                           is idle again (transport stopped)
//   k507_bundle_bench BUNDLE memory SCALE   MiB of process memory added by opening the editor,
//                                           reels turning for 2 s (SCALE: 1x, 2x or host2)
//   k507_bundle_bench BUNDLE cpu SCALE      message-thread CPU, ms per s, reels turning
//   k507_bundle_bench BUNDLE reopen         MiB added by 20 more closes and opens while audio plays
//
// 2x opens the editor 1568 wide, host2 at its default width with the host's content scale factor
// 2 (as a high-density host asks). One measure per process, so that each starts from a fresh heap.
// Needs a display large enough for 1568 x 1260 (xvfb-run -s "-screen 0 3840x2160x24").
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>

#include <X11/Xlib.h> // last: its macros clash with names in the headers above

namespace
{
    int ignoreXError (Display*, XErrorEvent*) { return 0; }

    double threadCpuSeconds()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
    }

    double residentMiB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;
        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::stod (line.substr (6)) / 1024.0;
        return 0.0;
    }

    void runLoop (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (playing.load());
            info.setBpm (120.0);
            return info;
        }
        std::atomic<bool> playing { false };
    };

    /** Blocks of silence through the instance at the pace of real time, as a host's audio thread. */
    class AudioThread
    {
    public:
        explicit AudioThread (juce::AudioPluginInstance& p)
            : thread ([this, &p] {
                  juce::AudioBuffer<float> block (2, 512);
                  juce::MidiBuffer midi;
                  auto next = std::chrono::steady_clock::now();
                  while (! stop.load())
                  {
                      block.clear();
                      p.processBlock (block, midi);
                      next += std::chrono::microseconds (10667);
                      std::this_thread::sleep_until (next);
                  }
              })
        {
        }
        ~AudioThread()
        {
            stop.store (true);
            thread.join();
        }

    private:
        std::atomic<bool> stop { false };
        std::thread thread;
    };

    std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& p, const juce::String& scale)
    {
        std::unique_ptr<juce::AudioProcessorEditor> window (p.createEditorIfNeeded());
        if (window == nullptr)
            return window;
        window->setTopLeftPosition (20, 20);
        window->addToDesktop (0);
        window->setVisible (true);
        if (scale == "2x")
            window->setSize (1568, 1568 * window->getHeight() / juce::jmax (1, window->getWidth()));
        else if (scale == "host2")
            window->setScaleFactor (2.0f);
        return window;
    }

    /** Runs the loop in 5 ms slices until twenty slices in a row take under 1 ms of the message
        thread's time; the wall time until the last busy slice ended. */
    double msUntilIdle (std::chrono::steady_clock::time_point start)
    {
        auto lastBusy = std::chrono::steady_clock::now();
        for (int quiet = 0; quiet < 20;)
        {
            const double before = threadCpuSeconds();
            runLoop (5);
            if (threadCpuSeconds() - before < 0.001)
                ++quiet;
            else
            {
                quiet = 0;
                lastBusy = std::chrono::steady_clock::now();
            }
        }
        return std::chrono::duration<double, std::milli> (lastBusy - start).count();
    }

    int measure (const juce::File& bundle, const juce::String& what, const juce::String& scale)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());
        if (found.size() != 1)
        {
            std::fprintf (stderr, "no plug-in in %s\n", bundle.getFullPathName().toRawUTF8());
            return 1;
        }
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*found[0], 48000.0, 512, error);
        if (plugin == nullptr)
        {
            std::fprintf (stderr, "cannot load: %s\n", error.toRawUTF8());
            return 1;
        }

        Transport transport;
        transport.playing = what != "open";
        plugin->setPlayHead (&transport);
        plugin->prepareToPlay (48000.0, 512);
        {
            AudioThread audio (*plugin);
            runLoop (500);

            if (what == "open")
            {
                const auto start = std::chrono::steady_clock::now();
                auto window = openEditor (*plugin, "1x");
                std::printf ("open_ms %.1f\n", msUntilIdle (start));
                window.reset();
                runLoop (100);
            }
            else if (what == "memory")
            {
                const double before = residentMiB();
                auto window = openEditor (*plugin, scale);
                runLoop (2000);
                std::printf ("memory_%s_MiB %.1f\n", scale.toRawUTF8(), residentMiB() - before);
                window.reset();
                runLoop (100);
            }
            else if (what == "cpu")
            {
                auto window = openEditor (*plugin, scale);
                runLoop (1000);
                const double start = threadCpuSeconds();
                runLoop (5000);
                std::printf ("cpu_%s_ms_per_s %.1f\n", scale.toRawUTF8(), (threadCpuSeconds() - start) * 1000.0 / 5.0);
                window.reset();
                runLoop (100);
            }
            else if (what == "reopen")
            {
                {
                    // The first open and close: what the process keeps from it is not counted.
                    auto window = openEditor (*plugin, "1x");
                    runLoop (300);
                }
                runLoop (300);
                const double before = residentMiB();
                for (int round = 0; round < 20; ++round)
                {
                    auto window = openEditor (*plugin, "1x");
                    runLoop (100);
                    window.reset();
                    runLoop (30);
                    if (std::getenv ("K507_BENCH_VERBOSE") != nullptr)
                        std::fprintf (stderr, "round %d: %+.1f MiB\n", round, residentMiB() - before);
                }
                runLoop (300);
                std::printf ("reopen20_MiB %.1f\n", residentMiB() - before);
            }
            else
            {
                std::fprintf (stderr, "unknown measure %s\n", what.toRawUTF8());
                return 2;
            }
        }
        plugin->releaseResources();
        plugin->setPlayHead (nullptr);
        return 0;
    }
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: k507_bundle_bench BUNDLE open|memory|cpu|reopen [1x|2x|host2]\n");
        return 2;
    }
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Desktop::getInstance().getDisplays();
    XSetErrorHandler (ignoreXError);
    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    return measure (bundle, argv[2], argc > 3 ? juce::String (argv[3]) : juce::String ("1x"));
}
