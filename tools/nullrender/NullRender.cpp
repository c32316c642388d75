// Null renders: the same programme through the processor, with the drift clock, the jitter, the
// drift and the hiss generators frozen, written as raw doubles (double-precision blocks, so no
// difference hides below a float's resolution). Two renders from two builds are compared section
// by section: the peak difference in dB below full scale.
//
//   k507_nullrender render OUT.raw [BLOCK]   renders every section into OUT.raw, in blocks of
//                                            BLOCK (512 unless given; small and odd sizes catch
//                                            work that changes from block to block)
//   k507_nullrender compare A.raw B.raw      prints each section's peak difference; exit code 1
//                                            when one is at -120 dB or above
//   k507_nullrender run SETTING SECONDS [BLOCK]
//                                            plays SECONDS of the programme at 48 kHz in float
//                                            blocks (512 unless given), as a host does (0 defaults,
//                                            1 DLY SW on, 2 every stage on): run it under callgrind
//                                            for two lengths, and the difference is the chain's cost
//
// Sections: 44.1, 96 and 192 kHz, each at the defaults, with DLY SW on and with every stage on;
// three seconds of stereo in blocks of 512.
#include <juce_events/juce_events.h>

#include "ChainSettings.h"
#include "ProcessorHelpers.h"
#include "Rand15.h"
#include "SharedDocumentsFolder.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
    constexpr double rates[] = { 44100.0, 96000.0, 192000.0 };
    constexpr chainsettings::Setting settings[] = { chainsettings::defaults, chainsettings::delayOn,
                                                    chainsettings::everyStageOn };
    constexpr double seconds = 3.0;
    constexpr int blockSize = 512;
    constexpr double limitDb = -120.0;

    int framesAt (double rate) { return (int) (rate * seconds); }

    /** Noise and a low tone under a slow swell, so the detectors, the morph and the dynamics move. */
    juce::AudioBuffer<double> programme (double rate)
    {
        const int n = framesAt (rate);
        juce::AudioBuffer<double> buffer (2, n);
        juce::Random random (11);
        for (int i = 0; i < n; ++i)
        {
            const double t = i / rate;
            const double swell = 0.1 + 0.9 * std::abs (std::sin (juce::MathConstants<double>::pi * 0.6 * t));
            const double tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t);
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, swell * (0.25 * (2.0 * random.nextDouble() - 1.0) + (c == 0 ? tone : -0.5 * tone)));
        }
        return buffer;
    }

    void prepareReproducible (PluginProcessor& p, double rate, chainsettings::Setting setting, int block = blockSize)
    {
        p.setPlayConfigDetails (2, 2, rate, block);
        p.prepareToPlay (rate, block);
        chainsettings::apply (p, setting);
        p.freezeRandomSources();
        Rand15::seed (12345);
    }

    juce::AudioBuffer<double> renderSection (double rate, chainsettings::Setting setting, int block)
    {
        auto p = std::make_unique<PluginProcessor>();
        prepareReproducible (*p, rate, setting, block);
        auto buffer = programme (rate);
        processortest::run (*p, buffer, block);
        return buffer;
    }

    int render (const juce::File& out, int block)
    {
        juce::FileOutputStream stream (out);
        if (! stream.openedOk() || ! stream.setPosition (0) || ! stream.truncate().wasOk())
        {
            std::fprintf (stderr, "cannot write %s\n", out.getFullPathName().toRawUTF8());
            return 2;
        }

        for (double rate : rates)
            for (auto setting : settings)
            {
                const auto buffer = renderSection (rate, setting, block);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    for (int c = 0; c < 2; ++c)
                    {
                        const double v = buffer.getSample (c, i);
                        stream.write (&v, sizeof (v));
                    }
            }

        stream.flush();
        return stream.getStatus().wasOk() ? 0 : 2;
    }

    int play (chainsettings::Setting setting, double lengthSeconds, int block)
    {
        constexpr double rate = 48000.0;
        auto p = std::make_unique<PluginProcessor>();
        prepareReproducible (*p, rate, setting, block);

        const auto source = programme (rate);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        const int blocks = (int) (lengthSeconds * rate) / block;
        const int sourceBlocks = source.getNumSamples() / block;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (c, i, (float) source.getSample (c, (b % sourceBlocks) * block + i));
            p->processBlock (buffer, midi);
        }
        return 0;
    }

    std::vector<double> readAll (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        std::vector<double> values (data.getSize() / sizeof (double));
        std::memcpy (values.data(), data.getData(), values.size() * sizeof (double));
        return values;
    }

    int compare (const juce::File& a, const juce::File& b)
    {
        const auto x = readAll (a);
        const auto y = readAll (b);
        std::size_t expected = 0;
        for (double rate : rates)
            expected += (std::size_t) framesAt (rate) * 2 * std::size (settings);
        if (x.size() != expected || y.size() != expected)
        {
            std::fprintf (stderr, "renders hold %zu and %zu values, %zu expected\n", x.size(), y.size(), expected);
            return 2;
        }

        bool allBelow = true;
        std::size_t start = 0;
        for (double rate : rates)
            for (auto setting : settings)
            {
                const std::size_t count = (std::size_t) framesAt (rate) * 2;
                double peak = 0.0, level = 0.0;
                std::size_t differing = 0;
                for (std::size_t i = start; i < start + count; ++i)
                {
                    const double d = std::abs (x[i] - y[i]);
                    if (! (d == 0.0))
                        ++differing;
                    peak = std::isnan (d) ? INFINITY : std::max (peak, d);
                    level = std::max (level, std::abs (x[i]));
                }
                start += count;

                const double db = peak > 0.0 ? 20.0 * std::log10 (peak) : -INFINITY;
                allBelow = allBelow && db < limitDb;
                if (differing == 0)
                    std::printf ("%6.1f kHz  %-15s bit-identical (peak level %.2f dBFS)\n", rate / 1000.0,
                                 chainsettings::nameOf (setting), 20.0 * std::log10 (level));
                else
                    std::printf ("%6.1f kHz  %-15s peak difference %.1f dBFS in %zu of %zu samples\n", rate / 1000.0,
                                 chainsettings::nameOf (setting), db, differing, count);
            }
        return allBelow ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::String command = argc > 1 ? argv[1] : "";

    if ((command == "render" && (argc == 3 || argc == 4)) || (command == "run" && (argc == 4 || argc == 5)))
    {
        // The processor writes its Default preset into the documents folder: keep that out of
        // the user's own.
        const auto folder = juce::File::createTempFile ("k507-nullrender");
        folder.createDirectory();
        setSharedDocumentsFolderOverride (folder);
        const int result = command == "run"
            ? play ((chainsettings::Setting) juce::jlimit (0, 2, juce::String (argv[2]).getIntValue()),
                    juce::String (argv[3]).getDoubleValue(),
                    argc == 5 ? juce::jlimit (1, 8192, juce::String (argv[4]).getIntValue()) : blockSize)
            : render (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                      argc == 4 ? juce::jlimit (1, 8192, juce::String (argv[3]).getIntValue()) : blockSize);
        folder.deleteRecursively();
        return result;
    }

    if (command == "compare" && argc == 4)
        return compare (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                        juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));

    std::fprintf (stderr, "usage: k507_nullrender render OUT.raw [BLOCK] | compare A.raw B.raw | run SETTING SECONDS [BLOCK]\n");
    return 2;
}
