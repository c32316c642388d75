// The VU meter: where its needles settle and how fast they get there, the readouts' hold, the
// overload lamp, the glow and the RAW + IN option. Timers are driven by hand; nothing sleeps.
#include <gtest/gtest.h>

#include "EmbeddedResources.h"
#include "IOMeter.h"
#include "ParameterIds.h"
#include "PluginProcessor.h"
#include "ProcessWideFlags.h"
#include "TestFolders.h"

#include <cmath>
#include <limits>

namespace
{
    // Tests write to levels, call tick() so the meter reads them, then call paint(), which moves
    // the needles. Nothing advances by itself, so each test decides how many ticks and paints have
    // passed.
    class IOMeterTest : public ::testing::Test
    {
    protected:
        // Stays ahead of the processor: members are built in this order and destroyed in reverse,
        // so this scope surrounds the processor's whole life.
        testfolders::ScopedDocumentsFolder documents;
        PluginProcessor processor;
        // Input peak, input VU, output peak, output VU, in dB.
        float levels[4] = { -100.0f, -100.0f, -100.0f, -100.0f };
        // The initialiser calls makeMeter(), which uses the processor and captures this fixture,
        // so both members above must be declared before it. In return the meter is destroyed
        // before them.
        std::unique_ptr<meters::IOMeter> meter = makeMeter (0);
        juce::Image canvas { juce::Image::ARGB, 404, 203, true };

        // The four callbacks read levels through this, so writing to the array changes what every
        // meter made here sees, including those made earlier. No meter may outlive the fixture.
        std::unique_ptr<meters::IOMeter> makeMeter (int channel)
        {
            auto m = std::make_unique<meters::IOMeter> (
                &processor, [this] { return levels[0]; }, [this] { return levels[1]; },
                [this] { return levels[2]; }, [this] { return levels[3]; }, channel);
            m->stopTimer (meters::IOMeter::levelTimer); // ticks come from the test
            m->setSize (404, 203);
            return m;
        }

        /** Both needles at a level in dB (the needle shows the peak + 3). */
        void setNeedleLevel (float db)
        {
            // Undoes the meter's own + 3: for -10 dB, -13 goes into both peak slots. The VU slots,
            // 1 and 3, keep their values.
            levels[0] = db - 3.0f;
            levels[2] = db - 3.0f;
        }

        void tick() { meter->timerCallback (meters::IOMeter::levelTimer); }

        // Returns the frames just drawn, the black input needle in [0] and the red output needle
        // in [1]. The canvas is not cleared first, so a test that compares pixels has to clear it.
        std::array<int, 2> paint()
        {
            juce::Graphics g (canvas);
            meter->paint (g);
            return meter->getLastFrames();
        }

        /** The frame the black needle settles on for a steady level. */
        int settledFrame (float db, int theme)
        {
            // Theme 0 is the modern scale and 1 the classic one; each has its own mapping from
            // level to frame.
            meter->vuTheme = theme;
            setNeedleLevel (db);
            tick();
            // One tick is enough because the level stays constant; it is the paints that carry the
            // needle to its place.
            for (int i = 0; i < 200; ++i)
                paint();
            return paint()[0];
        }

        // Runs the message loop for a while, which triggerClick() needs because it only posts the
        // click.
        static void pump (int ms = 20)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
        }
    };

    struct FrameCase
    {
        float db;
        int frame;
    };

    TEST_F (IOMeterTest, SteadyLevelsSettleOnTheirFrames)
    {
        // The scale is clamped at both ends: -80 and -60 dB share frame 0, and 0 and 9 dB share
        // frame 139. Between them the frames are not linear in dB: -20 to -10 dB spans 39 frames,
        // -10 to 0 dB spans 60.
        const FrameCase modern[] = { { -80.0f, 0 }, { -60.0f, 0 }, { -20.0f, 40 }, { -10.0f, 79 }, { -6.0f, 100 }, { 0.0f, 139 }, { 9.0f, 139 } };
        for (const auto& c : modern)
            EXPECT_EQ (settledFrame (c.db, 0), c.frame) << "modern, " << c.db << " dB";

        // This run takes over the needle where the modern run left it, at full scale, so its first
        // case also requires a fall all the way to frame 0 within the paints allowed.
        const FrameCase classic[] = { { -60.0f, 0 }, { -38.0f, 11 }, { -30.0f, 28 }, { -20.0f, 72 }, { -18.0f, 91 }, { -15.0f, 131 }, { 12.0f, 131 } };
        for (const auto& c : classic)
            EXPECT_EQ (settledFrame (c.db, 1), c.frame) << "classic, " << c.db << " dB";
    }

    TEST_F (IOMeterTest, NeedlesLookLikeTheirWholeFramesStretchedIntoTheNeedleArea)
    {
        const auto black = K507_IMAGE (K507_VU_needle_BLK_png), red = K507_IMAGE (K507_VU_needle_RED_png);
        // The frames are stacked downwards in the strip, 269 by 122 pixels each, so frame 79
        // starts at row 79 * 122 = 9638.
        auto frameOf = [] (const juce::Image& strip, int i) { return strip.getClippedImage ({ 0, i * 122, 269, 122 }); };

        for (int scale : { 1, 2 })
        {
            meter->setSize (404 * scale, 203 * scale);
            // The canvas has to grow with the meter, or the 2x picture would be cut off at the 1x
            // size.
            canvas = juce::Image (juce::Image::ARGB, 404 * scale, 203 * scale, true);
            levels[0] = -13.0f; // black needle at -10 dB
            levels[2] = -23.0f; // red needle at -20 dB
            tick();
            for (int i = 0; i < 200; ++i)
                paint();
            // Translucent needle edges have piled up over 200 paints. The comparison needs the
            // result of a single paint on a clear canvas.
            canvas.clear (canvas.getBounds());
            const auto frames = paint();
            // Fatal checks, since these frames choose the art for the expected picture: a wrong
            // but consistent frame would otherwise still match itself.
            ASSERT_EQ (frames[0], 79);
            ASSERT_EQ (frames[1], 40);

            juce::Image expected (juce::Image::ARGB, canvas.getWidth(), canvas.getHeight(), true);
            {
                juce::Graphics g (expected);
                // At 1x, 404 by 203, the area below rounds to x 69, y 61, width 283, height 118.
                const auto w = (float) canvas.getWidth(), h = (float) canvas.getHeight();
                // Prepared at the needle area's size in whole pixels, so that a paint only copies them.
                const auto area = juce::Rectangle<float> (w * 0.17f, h * 0.3f, w * 0.7f, h * 0.58f).toNearestInt().toFloat();
                // Red goes first so that black covers it where the two overlap.
                g.drawImage (frameOf (red, frames[1]), area, juce::RectanglePlacement::stretchToFit);
                g.drawImage (frameOf (black, frames[0]), area, juce::RectanglePlacement::stretchToFit);
            }

            // Everything above the readouts (they are drawn over the needles' lower part), compared
            // premultiplied: resampling may round the colour of an all but clear pixel differently.
            int differing = 0;
            // Multiplying before the integer division matters, as 185 / 255 alone would be 0. At
            // 1x the limit is 203 * 185 / 255 = 147, so rows 0 to 146 are compared.
            for (int y = 0; y < canvas.getHeight() * 185 / 255; ++y)
                for (int x = 0; x < canvas.getWidth(); ++x)
                {
                    // The channels promote to int before the subtraction, so a negative difference
                    // reaches std::abs intact. Up to 2 steps per channel are tolerated.
                    const auto a = canvas.getPixelAt (x, y).getPixelARGB(), b = expected.getPixelAt (x, y).getPixelARGB();
                    if (std::abs (a.getAlpha() - b.getAlpha()) > 2 || std::abs (a.getRed() - b.getRed()) > 2
                        || std::abs (a.getGreen() - b.getGreen()) > 2 || std::abs (a.getBlue() - b.getBlue()) > 2)
                        ++differing;
                }
            EXPECT_EQ (differing, 0) << "at " << scale << "x";
        }
    }

    TEST_F (IOMeterTest, NeedleRisesFromRestOneStepPerPaint)
    {
        setNeedleLevel (0.0f);
        tick();

        const auto first = paint();
        // The target is frame 139, but the first paint only gets to 100, the frame where a steady
        // -6 dB settles.
        EXPECT_EQ (first[0], 100);
        EXPECT_EQ (first[1], 100);
        EXPECT_NEAR (meter->getInputFollower().getState(), 0.248f, 0.001f);

        int previous = first[0];
        for (int i = 0; i < 6; ++i)
        {
            // Strictly greater: paints 2 to 7 must each advance by at least one whole frame, which
            // the 39 frames left above 100 allow.
            const int frame = paint()[0];
            EXPECT_GT (frame, previous) << "paint " << i + 2;
            previous = frame;
        }
        for (int i = 0; i < 100; ++i)
            paint();
        EXPECT_EQ (paint()[0], 139);
    }

    TEST_F (IOMeterTest, ScrewScalesTheNeedleTimes)
    {
        struct Case
        {
            float screw;
            double attack, release;
        };
        // The scaling is not symmetrical: +5 multiplies the base times 0.5 and 0.7 by 4, while -5
        // halves them. Screw 0 comes last to show that the times are derived from the base each
        // time and do not accumulate.
        for (const auto& c : { Case { 5.0f, 2.0, 2.8 }, Case { -5.0f, 0.25, 0.35 }, Case { 0.0f, 0.5, 0.7 } })
        {
            meter->setScrew (c.screw);
            EXPECT_NEAR (meter->getInputFollower().getAttackTime(), c.attack, 1.0e-6) << c.screw;
            EXPECT_NEAR (meter->getInputFollower().getReleaseTime(), c.release, 1.0e-6) << c.screw;
        }

        // Slower needles, same place: at -6 dB the needle still settles on frame 100.
        meter->setScrew (5.0f);
        EXPECT_EQ (settledFrame (-6.0f, 0), 100);
    }

    TEST_F (IOMeterTest, ReadoutsHoldAPeakThenFallAnEleventhPerTick)
    {
        struct Side
        {
            // Index into levels of the peak that drives this side's readout: 0 for input, 2 for
            // output.
            int peakSlot;
            int holdTimer;
            int holdMs;
            bool output;
        };
        for (const auto& side : { Side { 0, meters::IOMeter::inputHoldTimer, 1000, false },
                                  Side { 2, meters::IOMeter::outputHoldTimer, 800, true } })
        {
            // A new meter gives the second side a hold with no history; levels carries over, but
            // slot 2 is still at -100.
            meter = makeMeter (0);
            // Looks the meter up through the fixture at each call, so it follows the replacement
            // above.
            auto hold = [&] { return side.output ? meter->getOutputHold() : meter->getInputHold(); };

            levels[side.peakSlot] = -15.5f; // shown as -12.50
            tick();
            EXPECT_FLOAT_EQ (hold(), -12.5f) << "a new peak shows at once";
            EXPECT_TRUE (meter->isTimerRunning (side.holdTimer));
            EXPECT_EQ (meter->getTimerInterval (side.holdTimer), side.holdMs);

            levels[side.peakSlot] = -33.0f; // level -30
            // No messages are pumped here, so the hold timer cannot fire by itself however long
            // the loop takes.
            for (int i = 0; i < 5; ++i)
                tick();
            EXPECT_FLOAT_EQ (hold(), -12.5f) << "held while the hold timer runs";

            // The callback ends the hold and stops its timer; the fall itself starts with the next
            // tick.
            meter->timerCallback (side.holdTimer);
            EXPECT_FALSE (meter->isTimerRunning (side.holdTimer));
            // The step is fixed when the fall begins: 17.5 dB / 11 is about 1.59 dB, so tick 1
            // shows about -14.09 and tick 11 reaches -30.
            for (int i = 1; i <= 11; ++i)
            {
                tick();
                EXPECT_NEAR (hold(), -12.5f + (-30.0f + 12.5f) * (float) i / 11.0f, 1.0e-3f) << "tick " << i;
            }
            // One tick more must stay at the level and not step on to about -31.59.
            tick();
            EXPECT_FLOAT_EQ (hold(), -30.0f);
        }
    }

    TEST_F (IOMeterTest, ReadoutTurnsDarkRedFromMinusThree)
    {
        const juce::Colour darkRed (0xff8b0000), black (0xff000000);
        EXPECT_EQ (meters::IOMeter::readoutColour (-3.0f), darkRed);
        EXPECT_EQ (meters::IOMeter::readoutColour (0.5f), darkRed);
        EXPECT_EQ (meters::IOMeter::readoutColour (-3.01f), black);
        // With two decimals this value would print as -3.00, yet it lies below the limit and stays
        // black.
        EXPECT_EQ (meters::IOMeter::readoutColour (-3.004f), black) << "the colour follows the value, not its text";
    }

    TEST_F (IOMeterTest, NonFiniteLevelsReadAsTheFloor)
    {
        // Positive infinity is included on purpose: it must read as the floor too, not as full
        // scale.
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
        {
            meter = makeMeter (0);
            for (auto& level : levels)
                level = bad;
            tick();
            // Ending the hold before the second tick takes the readouts through their release as
            // well, so a bad value kept from the first tick would show up.
            meter->timerCallback (meters::IOMeter::inputHoldTimer);
            tick();

            EXPECT_EQ (meter->getInputLevel(), -60.0f);
            EXPECT_EQ (meter->getOutputLevel(), -60.0f);
            EXPECT_EQ (juce::String (meter->getInputHold(), 2), "-60.00");
            EXPECT_EQ (juce::String (meter->getOutputHold(), 2), "-60.00");
            EXPECT_EQ (paint()[0], 0);
            EXPECT_FALSE (meter->isOverloadLampOn());
        }
    }

    TEST_F (IOMeterTest, OverloadLampSequences)
    {
        // Each step: input VU, output VU (dB), whether the lamp timer fires first, lamp after the tick.
        struct Step
        {
            // These go to the VU slots, levels[1] and levels[3]; the peak slots play no part in
            // the lamp cases.
            float in, out;
            bool lampTimerFires;
            bool lit;
        };
        struct Sequence
        {
            const char* name;
            std::vector<Step> steps;
        };
        // A fall of the output below its peak arms the lamp, and a loud input then fires it.
        // Arming lasts over later ticks: in the third sequence the output drops at step 1, -11 dB
        // at step 2 is still too quiet, and -9 dB at step 3 lights it. Firing uses the arming up,
        // so after the timer the same levels leave the lamp dark.
        const Sequence sequences[] = {
            { "rise, fall below the peak, then a loud input",
              { { -20, -5, false, false }, { -20, -8, false, false }, { -5, -9, false, true }, { -5, -9, false, true }, { -5, -9, true, false } } },
            { "a loud input without a fallen output never fires",
              { { -5, -4, false, false }, { -4, -3, false, false }, { -3, -2, false, false } } },
            { "armed but the input stays quiet",
              { { -30, -5, false, false }, { -30, -20, false, false }, { -11, -20, false, false }, { -9, -20, false, true } } },
            { "fires once per arming",
              { { -20, -5, false, false }, { -20, -8, false, false }, { -5, -9, false, true }, { -5, -9, true, false }, { -5, -9, false, false }, { -5, -6, true, false } } },
        };

        for (const auto& sequence : sequences)
        {
            // Drops the remembered output peak and any arming left by the previous sequence.
            meter = makeMeter (0);
            int i = 0;
            for (const auto& step : sequence.steps)
            {
                // Fires before the tick, so the tick that follows shows whether the same levels
                // would light the lamp again.
                if (step.lampTimerFires)
                    meter->timerCallback (meters::IOMeter::overloadTimer);
                levels[1] = step.in;
                levels[3] = step.out;
                tick();
                EXPECT_EQ (meter->isOverloadLampOn(), step.lit) << sequence.name << ", step " << i;
                if (step.lit)
                {
                    EXPECT_EQ (meter->getTimerInterval (meters::IOMeter::overloadTimer), 150);
                }
                ++i;
            }
        }
    }

    TEST_F (IOMeterTest, GlowFollowsTheBandsOnlyWhileItMeansSomething)
    {
        struct Case
        {
            double sum;
            float tapeMode;
            bool playing;
            float input;
            float opacity;
        };
        // Opacity is the sum divided by 10 dB, so 5 dB gives 0.5. The input limit is inclusive:
        // -55 dB still glows and -56 does not. A NaN sum gives 0.
        const Case cases[] = {
            { 5.0, 0.0f, true, -20.0f, 0.5f },
            { 10.0, 0.0f, true, -20.0f, 1.0f },
            { 24.0, 0.0f, true, -20.0f, 1.0f }, // capped at 10 dB
            { 5.0, 1.0f, true, -20.0f, 0.0f },  // Tape SW on
            { 5.0, 0.5f, true, -20.0f, 0.5f },  // only exactly 1 switches it off
            { 5.0, 0.0f, false, -20.0f, 0.0f }, // host stopped
            { 5.0, 0.0f, true, -56.0f, 0.0f },  // quiet input
            { 5.0, 0.0f, true, -55.0f, 0.5f },
            { std::numeric_limits<double>::quiet_NaN(), 0.0f, true, -20.0f, 0.0f },
        };
        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (meters::IOMeter::glowOpacity (c.sum, c.tapeMode, c.playing, c.input), c.opacity)
                << c.sum << " dB, Tape SW " << c.tapeMode << ", playing " << c.playing << ", input " << c.input;

        // A processor that never processed audio reports a stopped host: no glow is painted.
        setNeedleLevel (0.0f);
        tick();
        paint();
        EXPECT_EQ (meter->getLastGlowOpacity(), 0.0f);
    }

    /** Holds every worker of a pool until released, so jobs queued meanwhile can be counted. */
    class PoolGate
    {
    public:
        explicit PoolGate (juce::ThreadPool& p) : pool (p)
        {
            // Each job copies the shared pointer, not a reference to the gate, so the event lives
            // until the last worker has left it.
            for (int i = 0; i < pool.getNumThreads(); ++i)
                pool.addJob ([gate = released] { gate->wait (-1); });
            // Returning earlier would leave a worker free to pick up the job under test and finish
            // it before it is counted.
            while (running() < pool.getNumThreads())
                juce::Thread::sleep (1);
        }
        // Releases on every way out of the scope, since a worker left waiting without a time limit
        // would block the pool. Signalling again after release() changes nothing.
        ~PoolGate() { release(); }
        // The event is manual-reset, so a single signal lets all the workers through and stays set
        // for one that comes to wait late.
        void release() { released->signal(); }

    private:
        int running() const
        {
            int n = 0;
            // The pool may shrink between the count and the lookup, hence the null check on each
            // job.
            for (int i = 0; i < pool.getNumJobs(); ++i)
                if (auto* job = pool.getJob (i); job != nullptr && job->isRunning())
                    ++n;
            return n;
        }
        juce::ThreadPool& pool;
        // Shared with the workers, which may still be leaving wait() when the gate has gone.
        std::shared_ptr<juce::WaitableEvent> released = std::make_shared<juce::WaitableEvent> (true);
    };

    TEST_F (IOMeterTest, RawInClickSwitchesBothMetersTheFlagTheStateAndTheOption)
    {
        auto left = makeMeter (0), right = makeMeter (1);
        left->partnerButton = &right->getOptionButton();
        right->partnerButton = &left->getOptionButton();
        // The test works relative to whatever the option starts as, so it does not depend on a
        // default.
        const bool initial = left->getOptionButton().getToggleState();
        ASSERT_EQ (right->getOptionButton().getToggleState(), initial);

        auto& pool = processor.getThreadPool();
        for (int click = 0; click < 2; ++click)
        {
            // Click 0 gives the opposite of the initial state and click 1 restores it, which also
            // puts the process-wide flag back for later tests.
            const bool expected = (click == 0) != initial;
            processor.stateChanged = false;
            {
                // Keeps the option write in the queue where it can be counted. The block must end
                // before the wait below, or the pool could never empty.
                PoolGate gate (pool);
                // Already includes the gate's own jobs, so the difference counts only what the
                // click adds.
                const int jobsBefore = pool.getNumJobs();
                (click == 0 ? left : right)->getOptionButton().triggerClick();
                pump();

                EXPECT_EQ (left->getOptionButton().getToggleState(), expected) << "click " << click;
                EXPECT_EQ (right->getOptionButton().getToggleState(), expected) << "click " << click;
                EXPECT_EQ (ioRawInEnabled.load(), expected ? 1.0f : 0.0f);
                // The state stores 2 for on and 1 for off.
                EXPECT_EQ ((int) processor.getStateValue (ids::ioRawIn, ids::extraSection), expected ? 2 : 1);
                EXPECT_TRUE (processor.stateChanged.load());
                // Both buttons change, but the partner's change must not queue a second write.
                EXPECT_EQ (pool.getNumJobs() - jobsBefore, 1) << "one option write per click";
            }
            // Waits up to 6000 * 5 ms = 30 s for the released write to finish; the stored option
            // is only meaningful after that.
            for (int i = 0; i < 6000 && pool.getNumJobs() > 0; ++i)
                juce::Thread::sleep (5);
            EXPECT_EQ ((int) processor.getGlobalOption (ids::ioRawIn, ids::extraSection), expected ? 2 : 1);
        }

        // A new meter starts from the stored option.
        EXPECT_EQ (makeMeter (0)->getOptionButton().getToggleState(), initial);
    }
}
