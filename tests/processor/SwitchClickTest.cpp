// Switches flipped mid-stream on a 1 kHz tone, as host automation flips them at block boundaries:
// none may click, the echo's switch must not dip the dry signal, and the tails ring out.
#include <gtest/gtest.h>

#include <iostream>

#include "ClickMeasure.h"
#include "ChainProbe.h"
#include "TestFolders.h"
#include "TestSignals.h"

namespace
{
    using probe::setParameter;

    struct Setting
    {
        const juce::String* id;
        float value;
    };

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr double toneAmplitude = 0.25; // -12 dBFS

    /** A processor playing a 1 kHz tone; the test changes parameters between blocks and keeps
        everything that came out. */
    struct TonePlayer
    {
        explicit TonePlayer (const std::vector<Setting>& context, bool dimming = true, int block = blockSize)
            : blockLength (block)
        {
            p = std::make_unique<PluginProcessor>();
            for (const auto& s : context)
                setParameter (*p, *s.id, s.value);
            p->parameterChanged (ids::fxDim, dimming ? 1.0f : 0.0f);
            p->setPlayConfigDetails (2, 2, rate, blockLength);
            p->prepareToPlay (rate, blockLength);
            p->parameterChanged (ids::fxDim, dimming ? 1.0f : 0.0f); // preparation reads the stored option
            p->freezeRandomSources();
            output.setSize (2, 0);
        }

        /** Plays at least `seconds` (whole blocks) and returns the sample where it started. */
        int play (double seconds, bool tone = true)
        {
            const int start = output.getNumSamples();
            const int blocks = (int) std::ceil (seconds * rate / blockLength);
            output.setSize (2, start + blocks * blockLength, true, true);
            for (int k = 0; k < blocks; ++k)
            {
                juce::AudioBuffer<double> view (output.getArrayOfWritePointers(), 2, start + k * blockLength, blockLength);
                for (int i = 0; i < blockLength; ++i)
                {
                    const double phase = juce::MathConstants<double>::twoPi * 1000.0 * (double) played++ / rate;
                    const double v = tone ? toneAmplitude * std::sin (phase) : 0.0;
                    view.setSample (0, i, v);
                    view.setSample (1, i, v);
                }
                juce::MidiBuffer midi;
                p->processBlock (view, midi);
            }
            return start;
        }

        std::unique_ptr<PluginProcessor> p;
        juce::AudioBuffer<double> output;
        int blockLength;
        juce::int64 played = 0;
    };

    struct Flip
    {
        const char* name;
        Setting change; // the value switched to; back again afterwards
        float back;
        std::vector<Setting> context;
        bool dimming = true;
    };

    std::string describe (const Flip& f) { return f.name; }

    /** Every flip, there and back, at or below the limit on the click measure. */
    void expectNoClicks (const std::vector<Flip>& flips, double window = clickmeasure::windowSeconds);

    /** Clicks (dB on the measure) of switching to the changed value and back. */
    std::pair<double, double> clicksOf (const Flip& flip, double window = clickmeasure::windowSeconds)
    {
        TonePlayer player (flip.context, flip.dimming);
        player.play (1.0);
        setParameter (*player.p, *flip.change.id, flip.change.value);
        const int on = player.play (0.6);
        setParameter (*player.p, *flip.change.id, flip.back);
        const int off = player.play (0.6);
        return { clickmeasure::clickDb (player.output, 0, rate, on, window),
                 clickmeasure::clickDb (player.output, 0, rate, off, window) };
    }
}

namespace
{
    void expectNoClicks (const std::vector<Flip>& flips, double window)
    {
        for (const auto& flip : flips)
        {
            const auto [on, off] = clicksOf (flip, window);
            std::cout << "  " << describe (flip) << ": " << on << " dB there, " << off << " dB back\n";
            EXPECT_LE (on, clickmeasure::limitDb) << describe (flip) << " there";
            EXPECT_LE (off, clickmeasure::limitDb) << describe (flip) << " back";
        }
    }
}

TEST (SwitchClicks, EchoSwitchDoesNotClick)
{
    const Setting delayOn { &ids::delaySwitch, 1.0f };
    const std::vector<Flip> flips = {
        { "DLY SW", delayOn, 0.0f, {} },
        { "DLY SW at DLY Blend 0", delayOn, 0.0f, { { &ids::delayBlend, 0.0f } } },
        { "DLY SW at DLY Blend 100, feedback 60", delayOn, 0.0f, { { &ids::delayBlend, 100.0f }, { &ids::delayFeedback, 60.0f } } },
    };
    // The first repeat arrives 0.25 s after the switch, and an echo line turns any onset into a
    // burst of its own: the switch's click is what comes before that.
    expectNoClicks (flips, 0.24);
}

TEST (SwitchClicks, EchoSwitchKeepsTheDrySignal)
{
    // DLY SW on: the 5 ms RMS never dips more than 1 dB below the lower of the level before the
    // switch and the level once the blend has settled (before the first repeat arrives).
    for (float blend : { 0.0f, 50.0f, 90.0f })
    {
        TonePlayer player ({ { &ids::delayBlend, blend } });
        const int before = player.play (1.0);
        setParameter (*player.p, ids::delaySwitch, 1.0f);
        const int change = player.play (0.2);
        const auto& out = player.output;
        const double levelBefore = testsignals::toDb (testsignals::rms (out, 0, change - 4800, 4800));
        const double levelAfter = testsignals::toDb (testsignals::rms (out, 0, change + 4800, 4800));
        const double lowest = clickmeasure::lowestShortRmsDb (out, 0, rate, change - 480, 9000);
        EXPECT_GE (lowest, juce::jmin (levelBefore, levelAfter) - 1.0) << "blend " << blend;
        EXPECT_LT (before, change);
    }
}

TEST (SwitchClicks, EchoTailsRingOutAfterTheSwitchGoesOff)
{
    // A tone into the echo, then DLY SW off and silence: the repeats still come, and decay.
    TonePlayer player ({ { &ids::delaySwitch, 1.0f }, { &ids::delayFeedback, 50.0f } });
    player.play (0.5);
    setParameter (*player.p, ids::delaySwitch, 0.0f);
    const int off = player.play (2.0, false);
    const auto& out = player.output;
    const int repeat = (int) (0.25 * rate);
    const double first = testsignals::rms (out, 0, off + repeat / 5, repeat);
    const double later = testsignals::rms (out, 0, off + 5 * repeat, repeat);
    EXPECT_GT (testsignals::toDb (first / toneAmplitude), -20.0);
    EXPECT_LT (later, first);
    EXPECT_GT (later, 0.0);
}

TEST (SwitchClicks, SwitchesThatReconfigureTheChainCrossFade)
{
    const std::vector<Flip> flips = {
        { "Bypass", { &ids::bypass, 1.0f }, 0.0f, {} },
        { "Polarity Flip", { &ids::polarity, 1.0f }, 0.0f, {} },
        { "Mod. Mode", { &ids::modulationMode, 0.0f }, 1.0f, {} },
        { "SHLF Pos SW (LS and HS Gain +10)", { &ids::shelfPosition, 1.0f }, 0.0f, { { &ids::lowShelfGain, 10.0f }, { &ids::highShelfGain, 10.0f } } },
        { "HS SW (HS Gain +10)", { &ids::highShelfSwitch, 0.0f }, 1.0f, { { &ids::highShelfGain, 10.0f } } },
        { "LS SW (LS Gain +10)", { &ids::lowShelfSwitch, 0.0f }, 1.0f, { { &ids::lowShelfGain, 10.0f } } },
        { "Bias HI SW (Bias HI Range +10)", { &ids::highBiasSwitch, 0.0f }, 1.0f, { { &ids::highBias, 10.0f } } },
        { "Bias LO SW (Bias LO Range +10)", { &ids::lowBiasSwitch, 0.0f }, 1.0f, { { &ids::lowBias, 10.0f } } },
        { "Lo-fi SW", { &ids::lofiSwitch, 1.0f }, 0.0f, {} },
        { "Center SW", { &ids::centerSwitch, 1.0f }, 0.0f, {} },
        { "Modulation SW", { &ids::modulationSwitch, 0.0f }, 1.0f, {} },
        { "Flange SW", { &ids::flange, 1.0f }, 0.0f, {} },
    };
    expectNoClicks (flips);
}

TEST (SwitchClicks, LofiRangeJumpGlides)
{
    const std::vector<Flip> flips = {
        { "Lo-fi Range -10 to 10", { &ids::lofiRange, 10.0f }, -10.0f, { { &ids::lofiSwitch, 1.0f }, { &ids::lofiRange, -10.0f } } },
        { "Lo-fi Range 0 to -10", { &ids::lofiRange, -10.0f }, 0.0f, { { &ids::lofiSwitch, 1.0f } } },
    };
    expectNoClicks (flips);
}

TEST (SwitchClicks, TapeSwitchesWithAndWithoutDimming)
{
    std::vector<Flip> flips;
    for (bool dimming : { true, false })
    {
        flips.push_back ({ dimming ? "Tape SW, dimming on" : "Tape SW, dimming off", { &ids::tapeMode, 1.0f }, 0.0f, {}, dimming });
        flips.push_back ({ dimming ? "Formula SW, dimming on" : "Formula SW, dimming off", { &ids::tapeFormula, 1.0f }, 0.0f, {}, dimming });
        flips.push_back ({ dimming ? "IPS SW, dimming on" : "IPS SW, dimming off", { &ids::tapeSpeed, 1.0f }, 0.0f, {}, dimming });
    }
    expectNoClicks (flips);
}
