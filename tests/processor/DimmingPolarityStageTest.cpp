// The chain's last step through its own interface: the dimming acts in real time on the tape
// block's share only, and the polarity flip crossfades while its switch moves.
#include <gtest/gtest.h>

#include "DimmingPolarityStage.h"
#include "TestSignals.h"

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 64;

    /** A fade steady in the state, or moving towards on within this block. */
    enum class Fade { off,
                      on,
                      moving };
    // The order matters: jumpTo settles the fade, setTarget then starts a move from off, and
    // beginBlock comes last so that the block's gains reflect both. A moving fade is thus in its
    // first block.
    void begin (SwitchFade& fade, Fade state)
    {
        fade.prepare (rate, blockSize);
        fade.jumpTo (state == Fade::on);
        if (state == Fade::moving)
            fade.setTarget (true);
        fade.beginBlock (blockSize);
    }
}

TEST (DimmingPolarityStage, DimmingActsInRealTimeOnTheTapeBlocksShare)
{
    struct Case
    {
        bool realtime;
        Fade tape;
        int expected; // 0: untouched, 1: the dimming gain, 2: the dimming gain on the tape's share
    };
    // The dimming itself runs in all four cases, so the two untouched ones show that offline
    // rendering and a switched-off tape block each hold it back on their own.
    const Case cases[] = { { true, Fade::on, 1 }, { false, Fade::on, 0 }, { true, Fade::off, 0 }, { true, Fade::moving, 2 } };

    for (const auto& c : cases)
    {
        DimmingSequence dimming;
        dimming.prepare (rate, blockSize);
        dimming.start();
        // 41 blocks of 64 are 2624 samples. With steps of 1440 samples at 48 kHz, the gain has
        // passed 0.9 and is about 0.82 on its way to 0.8.
        for (int k = 0; k <= 40; ++k) // 40 blocks into a transition, then one more
            dimming.beginBlock (blockSize);
        // Makes sure that there is a dimming to apply; with a gain of 1 every case below would
        // pass.
        ASSERT_TRUE (dimming.dimsThisBlock());
        EXPECT_LT (dimming.gain (blockSize - 1), 0.9);

        SwitchFade tape, polarity;
        begin (tape, c.tape);
        begin (polarity, Fade::off);

        auto block = testsignals::noise (blockSize, 2, 0.5, 2);
        const auto before = block;
        DimmingPolarityStage::process (block, dimming, tape, polarity, c.realtime);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const double g = dimming.gain (i);
                // Mixes by the tape's share: at a dimming gain of 0.8 a half-faded tape gives 1 +
                // 0.5 * (0.8 - 1) = 0.9. A share of 0 gives 1, and a share of 1 gives the full
                // dimming.
                const double gain = c.expected == 0 ? 1.0 : c.expected == 1 ? g
                                                                            : 1.0 + tape.gain (i) * (g - 1.0);
                // Exact equality, so even a rounding difference between the stage and this formula
                // fails.
                ASSERT_EQ (block.getSample (ch, i), before.getSample (ch, i) * gain)
                    << "realtime " << c.realtime << " tape " << (int) c.tape << " sample " << i;
            }
    }
}

TEST (DimmingPolarityStage, PolarityFlipsAndCrossfadesWhileItsSwitchMoves)
{
    // Prepared but never started, so its gain stays at 1. The tape is on and the run is in real
    // time, yet only the polarity can alter the block.
    DimmingSequence dimming;
    dimming.prepare (rate, blockSize);
    dimming.beginBlock (blockSize);

    for (auto state : { Fade::off, Fade::on, Fade::moving })
    {
        SwitchFade tape, polarity;
        begin (tape, Fade::on);
        begin (polarity, state);

        auto block = testsignals::noise (blockSize, 2, 0.5, 3);
        const auto before = block;
        DimmingPolarityStage::process (block, dimming, tape, polarity, true);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const double x = before.getSample (ch, i);
                // The crossfade from x to -x comes to x * (1 - 2g): unchanged at g = 0, silent at
                // 0.5 and inverted at 1.
                const double expected = state == Fade::off ? x : state == Fade::on ? -x
                                                                                   : x * (1.0 - 2.0 * polarity.gain (i));
                ASSERT_EQ (block.getSample (ch, i), expected) << "state " << (int) state << " sample " << i;
            }
        // Confirms that the block lies within the crossfade; a fade that had not moved, or had
        // already ended, would only repeat the steady cases.
        if (state == Fade::moving)
        {
            EXPECT_GT (polarity.gain (blockSize - 1), 0.0);
            EXPECT_LT (polarity.gain (0), 1.0);
        }
    }
}
