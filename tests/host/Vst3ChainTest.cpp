// The processing chain as a DAW hears it, through JUCE's own VST3 host: long runs at the common
// rates, every tape switch combination, and the latency the modulation switches report.
#include <gtest/gtest.h>

#include <iostream>
#include <juce_audio_processors/juce_audio_processors.h>

#include "ClickMeasure.h"
#include "PluginHostHelpers.h"
#include "TestSignals.h"

namespace
{
    using namespace pluginhost;

    // RMS of a minus b on one channel from `start` to the end of a, so b must be at least as long.
    // When `start` is at or past the end, the divisor is held at 1 and the result is 0.
    float rmsOfDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int channel, int start)
    {
        double sum = 0.0;
        for (int i = start; i < a.getNumSamples(); ++i)
        {
            const double d = a.getSample (channel, i) - b.getSample (channel, i);
            sum += d * d;
        }
        return (float) std::sqrt (sum / juce::jmax (1, a.getNumSamples() - start));
    }
}

TEST (Vst3Chain, DefaultSettingsOnNoiseStayFiniteAndAudibleForTenSeconds)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto p = load (rate, 512);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 512);
        settle();

        const int length = (int) (10.0 * rate);
        const auto input = floatNoise (2, length, 17);
        const auto output = run (*p, input, 512);
        EXPECT_TRUE (testsignals::allFinite (output)) << rate;
        for (int c = 0; c < 2; ++c)
        {
            // The level is taken over the tenth second only, so an output that starts well and
            // then dies away fails. The peak limit below covers the whole run, start-up included.
            const int lastSecond = length - (int) rate;
            EXPECT_GT (output.getRMSLevel (c, lastSecond, (int) rate), 0.05f) << rate << " channel " << c;
            EXPECT_LT (output.getMagnitude (c, 0, length), 4.0f) << rate << " channel " << c;
        }
        p->releaseResources();
    }
}

TEST (Vst3Chain, EveryTapeSwitchCombinationRuns)
{
    for (int combination = 0; combination < 8; ++combination)
    {
        // Each bit of the counter is one switch: combination 5 (binary 101) has Tape SW on,
        // Formula SW off and IPS SW on.
        const bool tapeOn = (combination & 1) != 0, formula = (combination & 2) != 0, speed = (combination & 4) != 0;
        auto p = load (48000.0, 256);
        ASSERT_NE (p, nullptr);
        set (*p, "Tape SW", tapeOn ? 1.0f : 0.0f);
        set (*p, "Formula SW", formula ? 1.0f : 0.0f);
        set (*p, "IPS SW", speed ? 1.0f : 0.0f);
        set (*p, "Modulation SW", 0.0f); // no latency, so input and output line up
        settle();
        p->prepareToPlay (48000.0, 256);
        settle();

        const auto input = floatNoise (2, 48000 * 2, 19 + combination);
        const auto output = run (*p, input, 256);
        const auto label = juce::String ("Tape ") + (tapeOn ? "ON" : "THRU") + (formula ? " 900" : " 456") + (speed ? " 30" : " 15");
        ASSERT_TRUE (testsignals::allFinite (output)) << label;

        // Both measurements skip the first second and use the second one, so what happens just
        // after the start does not count.
        const float inputRms = input.getRMSLevel (0, 48000, 48000);
        // A sample-by-sample difference only means something while output and input are aligned.
        // Any delay would show up as a large difference on noise.
        const float difference = rmsOfDifference (output, input, 0, 48000);
        if (tapeOn)
            EXPECT_LT (difference, 0.02f * inputRms) << label << ": only gains and shelves act";
        else
            EXPECT_GT (difference, 0.02f * inputRms) << label << ": the tape block colours the sound";
        // Silence would also pass the "colours the sound" check, since it differs from the input
        // by the input's full level. This makes sure there is an output.
        EXPECT_GT (output.getRMSLevel (0, 48000, 48000), 0.25f * inputRms) << label;
        p->releaseResources();
    }
}

TEST (Vst3Chain, ModulationAndFlangeSetTheLatencyAtEachRate)
{
    struct Case
    {
        float modulation, flange;
        // Whether this pair of switches should report the rate's latency. In the table that is
        // Modulation SW on with Flange SW off; the other rows expect 0.
        bool reported;
    };
    const Case cases[] = { { 1.0f, 0.0f, true }, { 0.0f, 0.0f, false }, { 1.0f, 1.0f, false } };

    for (const auto& [rate, samples] : { std::pair { 44100.0, 48 }, std::pair { 48000.0, 52 }, std::pair { 96000.0, 105 } })
    {
        for (const auto& c : cases)
        {
            auto p = load (rate, 512);
            ASSERT_NE (p, nullptr);
            set (*p, "Modulation SW", c.modulation);
            set (*p, "Flange SW", c.flange);
            settle();
            p->prepareToPlay (rate, 512);
            const int expected = c.reported ? samples : 0;
            // The value can arrive after `prepareToPlay` returns, so it is polled for rather than
            // read once.
            EXPECT_EQ (waitForLatency (*p, expected), expected)
                << rate << " Modulation " << c.modulation << " Flange " << c.flange;

            // A live change is reported as a latency change.
            set (*p, "Flange SW", c.flange == 0.0f ? 1.0f : 0.0f);
            // The expected value after Flange SW is toggled. Rows with flange 0 now have it on and
            // expect 0. The row with both on now has flange off, so the latency appears: 52
            // samples at 48 kHz.
            const int after = (c.flange == 0.0f || c.modulation == 0.0f) ? 0 : samples;
            EXPECT_EQ (waitForLatency (*p, after), after) << rate << " after switching Flange SW";
            p->releaseResources();
        }
    }
}

TEST (Vst3Chain, SwitchesFlippedMidStreamDoNotClick)
{
    // A 1 kHz tone at -12 dBFS, each switch flipped on and then off again by host automation.
    struct Flip
    {
        const char* name;
        // The values for the first and the second flip. For Mod. Mode they run 0 and then 1, so
        // "on" means the first change there, not a high value.
        float on, off;
    };
    const Flip flips[] = { { "Bypass", 1.0f, 0.0f }, { "Polarity Flip", 1.0f, 0.0f }, { "DLY SW", 1.0f, 0.0f }, { "Tape SW", 1.0f, 0.0f }, { "Mod. Mode", 0.0f, 1.0f } };
    const double rate = 48000.0;
    for (const auto& flip : flips)
    {
        auto p = load (rate, 512);
        ASSERT_NE (p, nullptr);
        p->prepareToPlay (rate, 512);
        settle();

        // 57 whole blocks are 29184 samples. Whole blocks keep both flips on a block start.
        const int second = (int) rate, stretch = 512 * 57; // about 0.6 s
        juce::AudioBuffer<float> tone (2, second + 2 * stretch);
        // The tone is generated once and then cut up, so its phase runs on across the pieces. A
        // sine restarted for each piece could jump at the joins and be measured as a click.
        for (int i = 0; i < tone.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                tone.setSample (c, i, (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate)));

        auto part = [&tone] (int start, int length) {
            juce::AudioBuffer<float> b (2, length);
            for (int c = 0; c < 2; ++c)
                b.copyFrom (c, 0, tone, c, start, length);
            return b;
        };
        // Integer division rounds the first second down to whole blocks: 48000 / 512 gives 93, so
        // `warm` is 47616 samples.
        const int warm = second / 512 * 512;
        // The three runs use the same instance without preparing it again, so its state carries
        // over. Each `set` between them takes effect with the first block of the next run.
        const auto a = run (*p, part (0, warm), 512);
        set (*p, flip.name, flip.on);
        const auto b = run (*p, part (warm, stretch), 512);
        set (*p, flip.name, flip.off);
        const auto c = run (*p, part (warm + stretch, stretch), 512);

        // Joins channel 0 of the three outputs back into one signal, in which the flips sit at
        // `warm` and `warm + stretch`.
        juce::AudioBuffer<double> out (1, warm + 2 * stretch);
        int position = 0;
        for (const auto* piece : { &a, &b, &c })
            for (int i = 0; i < piece->getNumSamples(); ++i)
                out.setSample (0, position++, piece->getSample (0, i));

        // The echo's first repeat arrives 0.25 s after DLY SW on and brings its own burst.
        const double window = juce::String (flip.name) == "DLY SW" ? 0.24 : clickmeasure::windowSeconds;
        const double on = clickmeasure::clickDb (out, 0, rate, warm, window);
        const double off = clickmeasure::clickDb (out, 0, rate, warm + stretch, window);
        std::cout << "  " << flip.name << ": " << on << " dB on, " << off << " dB off\n";
        EXPECT_LE (on, clickmeasure::limitDb) << flip.name << " on";
        EXPECT_LE (off, clickmeasure::limitDb) << flip.name << " off";
        p->releaseResources();
    }
}
