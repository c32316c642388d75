// k507_chainrender write DIR      renders every scene into DIR/<scene>.f64 (raw doubles, channel by channel)
// k507_chainrender compare A B    prints, per scene, the largest difference between A's and B's renders
//
// Every scene holds its switches still and freezes the random sources (drift clock, seeds), so two
// builds with the same steady sound give the same renders. Each render starts with half a second of
// silence, so what a build does in its first blocks after preparation (start-up) does not count. Compare a build against the build of
// another branch to see what a change does to the steady sound.
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "ProcessorProbe.h"
#include "SharedDocumentsFolder.h"

namespace
{
    // Takes the value in the parameter's own units, such as 50 for the delay feedback, and
    // converts it to the 0..1 range that setValueNotifyingHost expects. The id must belong to an
    // existing parameter, as getParameter gives null for any other.
    void setParameter (PluginProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.getParameterState().getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Processes the buffer in place. The last block may be shorter: 168000 samples in blocks of
    // 512 make 328 full blocks and one of 64.
    void runInBlocks (PluginProcessor& p, juce::AudioBuffer<double>& buffer, int blockSize)
    {
        juce::MidiBuffer midi;
        for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, buffer.getNumSamples() - start);
            // Refers to the buffer's own memory at this offset, so the processor's output replaces
            // the input there.
            juce::AudioBuffer<double> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, n);
            p.processBlock (view, midi);
        }
    }

    struct Setting
    {
        // Points at a string owned elsewhere, which must outlive the scene.
        const juce::String* id;
        float value;
    };
    // The name is both the file name and the printed label, and the block size serves for
    // preparation and for processing.
    struct Scene
    {
        const char* name;
        double rate;
        int block;
        // Applied in this order to a new processor; parameters not listed keep the value they
        // start with.
        std::vector<Setting> settings;
    };

    // Both write and compare walk this list, so after a scene is renamed or added, folders written
    // earlier are reported as missing it.
    std::vector<Scene> scenes()
    {
        const Setting modulationOff { &ids::modulationSwitch, 0.0f };
        return {
            { "defaults-48k-512", 48000.0, 512, {} },
            { "modoff-48k-512", 48000.0, 512, { modulationOff } },
            { "modoff-44k-64", 44100.0, 64, { modulationOff } },
            { "modoff-96k-1000", 96000.0, 1000, { modulationOff } },
            { "modoff-echo-48k-256", 48000.0, 256, { modulationOff, { &ids::delaySwitch, 1.0f }, { &ids::delayFeedback, 50.0f }, { &ids::delaySpeed, 2.0f } } },
            { "modoff-900-30-lofi-48k-512", 48000.0, 512, { modulationOff, { &ids::tapeFormula, 1.0f }, { &ids::tapeSpeed, 1.0f }, { &ids::lofiSwitch, 1.0f }, { &ids::shelfPosition, 1.0f }, { &ids::lowShelfGain, 4.0f }, { &ids::centerSwitch, 1.0f } } },
            { "modoff-tapeout-48k-512", 48000.0, 512, { modulationOff, { &ids::tapeMode, 1.0f }, { &ids::highShelfGain, 5.0f } } },
            { "flange-48k-512", 48000.0, 512, { { &ids::flange, 1.0f } } },
            { "modmodefast-48k-512", 48000.0, 512, { { &ids::modulationMode, 0.0f } } },
        };
    }

    juce::AudioBuffer<double> input (double rate)
    {
        // Half a second of silence, then for three seconds: a 1 kHz tone at -12 dBFS, noise with a
        // level step, a 90 Hz tone.
        const int silence = (int) (0.5 * rate);
        const int n = silence + (int) (3.0 * rate);
        juce::AudioBuffer<double> b (2, n);
        // A fixed seed gives the same noise on every call. Both channels draw from this one
        // sequence, so an extra draw anywhere shifts all the noise after it.
        juce::Random random (17);
        for (int i = 0; i < n; ++i)
        {
            // Negative during the silence, so the tone starts at t = 0. At 48 kHz that is sample
            // 24000 of 168000.
            const double t = (double) (i - silence) / rate;
            double x;
            if (t < 0.0)
                x = 0.0;
            else if (t < 1.0)
                x = 0.25 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t);
            else if (t < 2.0)
                x = (t < 1.5 ? 0.05 : 0.5) * (2.0 * random.nextDouble() - 1.0);
            else
                x = 0.7 * std::sin (2.0 * juce::MathConstants<double>::pi * 90.0 * t);
            b.setSample (0, i, x);
            // The second channel is a quieter copy with a little noise of its own, so the two are
            // related but never simply scaled versions once the signal starts.
            b.setSample (1, i, t < 0.0 ? 0.0 : 0.8 * x + 0.05 * (2.0 * random.nextDouble() - 1.0));
        }
        return b;
    }

    // Each scene gets a new processor, so no tail or state passes from one to the next. The
    // parameters are set before prepareToPlay, so preparation already sees them, and
    // makeReproducible comes after it, so the first block meets the frozen sources.
    juce::AudioBuffer<double> render (const Scene& scene)
    {
        auto p = std::make_unique<PluginProcessor>();
        for (const auto& s : scene.settings)
            setParameter (*p, *s.id, s.value);
        p->setPlayConfigDetails (2, 2, scene.rate, scene.block);
        p->prepareToPlay (scene.rate, scene.block);
        ProcessorProbe (*p).makeReproducible();
        auto out = input (scene.rate);
        runInBlocks (*p, out, scene.block);
        return out;
    }

    // Stops at the first file that cannot be opened; scenes written before it stay on disk.
    bool write (const juce::File& dir)
    {
        dir.createDirectory();
        for (const auto& scene : scenes())
        {
            const auto out = render (scene);
            juce::FileOutputStream stream (dir.getChildFile (juce::String (scene.name) + ".f64"));
            if (! stream.openedOk())
                return false;
            // FileOutputStream opens an existing file at its end, so without the rewind and
            // truncation a second run would append to the old render.
            stream.setPosition (0);
            stream.truncate();
            // All of channel 0 comes first, then all of channel 1, with no header. A 48 kHz scene
            // takes 168000 * 2 * 8 = 2688000 bytes.
            for (int c = 0; c < out.getNumChannels(); ++c)
                stream.write (out.getReadPointer (c), sizeof (double) * (size_t) out.getNumSamples());
            std::printf ("%s written\n", scene.name);
        }
        return true;
    }

    // The result says only whether every pair of files was there and of equal length. Differences
    // in sound are printed but do not make it false.
    bool compare (const juce::File& a, const juce::File& b)
    {
        bool allFound = true;
        for (const auto& scene : scenes())
        {
            juce::MemoryBlock ma, mb;
            const auto name = juce::String (scene.name) + ".f64";
            // Equal sizes are required because one index walks both files below.
            if (! a.getChildFile (name).loadFileAsData (ma) || ! b.getChildFile (name).loadFileAsData (mb) || ma.getSize() != mb.getSize())
            {
                std::printf ("%-28s missing or of different length\n", scene.name);
                allFound = false;
                continue;
            }
            const auto* x = static_cast<const double*> (ma.getData());
            const auto* y = static_cast<const double*> (mb.getData());
            const size_t n = ma.getSize() / sizeof (double);
            // The signal sum is taken from A alone, which makes A the reference for the relative
            // figure.
            double largest = 0.0, sumSquares = 0.0, signal = 0.0;
            size_t differing = 0;
            for (size_t i = 0; i < n; ++i)
            {
                const double d = std::abs (x[i] - y[i]);
                differing += x[i] != y[i] ? 1 : 0;
                largest = std::max (largest, d);
                sumSquares += d * d;
                signal += x[i] * x[i];
            }
            // Identical renders have a difference of zero, whose logarithm is not finite; -400
            // stands for it in the printout.
            auto db = [] (double v) { return v > 0.0 ? 20.0 * std::log10 (v) : -400.0; };
            // Both sums cover the same samples, so their ratio needs no division by the count. A
            // steady error of 0.001 on a steady level of 0.25 gives about -48 dB. The 1e-300 floor
            // avoids dividing by zero when A is silent.
            std::printf ("%-28s samples differing %zu of %zu, largest difference %.1f dBFS, difference RMS %.1f dB re signal\n",
                         scene.name, differing, n, db (largest), db (std::sqrt (sumSquares / std::max (signal, 1e-300))));
        }
        return allFound;
    }
}

int main (int argc, char** argv)
{
    // Exit code 2 means wrong usage or no temporary folder, 1 a failed write or files that do not
    // match up, and 0 success.
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s write DIR | compare DIR_A DIR_B\n", argv[0]);
        return 2;
    }

    // A private documents folder: the processor's preset folder must not touch the user's.
    char pattern[] = "/tmp/k507-render-XXXXXX";
    // mkdtemp fills in the X characters within pattern itself and returns a pointer to it, so the
    // array must be writable and stay in scope as long as home is used.
    const char* home = mkdtemp (pattern);
    if (home == nullptr)
        return 2;

    // Declared outside the inner block, which ends JUCE's lifetime before the temporary folder is
    // deleted.
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        const auto documents = juce::File (home).getChildFile ("Documents");
        documents.createDirectory();
        // Must come before the first processor is constructed, so that none of them sees the
        // user's own folder.
        setSharedDocumentsFolderOverride (documents);

        const juce::String mode (argv[1]);
        if (mode == "write")
            result = write (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2])) ? 0 : 1;
        else if (mode == "compare" && argc >= 4)
            result = compare (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]),
                              juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]))
                ? 0
                : 1;
        else
            result = 2;

        setSharedDocumentsFolderOverride ({});
    }
    // Reached after an unknown mode too, so the temporary folder is removed in that case as well.
    juce::File (home).deleteRecursively();
    return result;
}
