// The reel animation: speed ramps at both tape speeds, stopping (also while still accelerating),
// IPS changes mid-play, the position wrap, the THRU and formula fades, and the areas it repaints.
#include "PanelTestSupport.h"
#include "TapeFXAnimation.h"

#include "EmbeddedResources.h"
#include "ParameterIds.h"

namespace
{
    class TapeFXAnimationTest : public paneltest::PanelFixture
    {
    protected:
        std::unique_ptr<TapeFXAnimation> makeDeck() { return makePanel<TapeFXAnimation> (784, 330); }

        /** Transport steps until the ramp settles; the number of steps it took. */
        static int stepsUntilSettled (TapeFXAnimation& deck, int limit = 200)
        {
            for (int i = 1; i <= limit; ++i)
            {
                deck.timerCallback (TapeFXAnimation::transportTimer);
                if (! deck.isAccelerating() && ! deck.isDecaying())
                    return i;
            }
            return -1;
        }

        static void fadeTicks (TapeFXAnimation& deck, int n) { guitest::tick (deck, TapeFXAnimation::fadeTimer, n); }
    };
}

TEST_F (TapeFXAnimationTest, StandsAtFrameZeroWhileTheHostIsStopped)
{
    auto deck = makeDeck();
    for (int i = 0; i < 50; ++i)
        deck->timerCallback (TapeFXAnimation::transportTimer);
    EXPECT_FALSE (deck->isTurning());
    EXPECT_EQ (deck->getReelRPosition(), 0.0f);
    EXPECT_EQ (deck->getReelLPosition(), 0.0f);
    EXPECT_FLOAT_EQ (deck->getSpeed(), 0.6f);
}

TEST_F (TapeFXAnimationTest, RampsToTheSpeedOfEachTapeSpeed)
{
    // From the resting 0.6 in steps of 0.042: 34 steps to 2.0 at 30 IPS, 10 to 1.0 at 15 IPS.
    const std::tuple<float, float, int> cases[] = { { 1.0f, 2.0f, 34 }, { 0.0f, 1.0f, 10 } };
    for (auto [ips, target, steps] : cases)
    {
        setParameter (ids::tapeSpeed, ips);
        setHostPlaying (false);
        auto deck = makeDeck();
        setHostPlaying (true);
        EXPECT_EQ (stepsUntilSettled (*deck), steps) << "IPS SW " << ips;
        EXPECT_TRUE (deck->isTurning());
        EXPECT_GE (deck->getSpeed(), target);
        EXPECT_LT (deck->getSpeed(), target + 0.042f);
    }
}

TEST_F (TapeFXAnimationTest, StopsBelowTheStopSpeedAndBypassStopsToo)
{
    setParameter (ids::tapeSpeed, 1.0f);
    auto deck = makeDeck();
    setHostPlaying (true);
    stepsUntilSettled (*deck);
    ASSERT_TRUE (deck->isTurning());

    // Bypass during playback: the reels decelerate by 0.056 per step and stop at most at 0.55.
    setParameter (ids::bypass, 1.0f);
    float last = deck->getSpeed();
    int steps = 0;
    while (deck->isTurning() && steps < 200)
    {
        deck->timerCallback (TapeFXAnimation::transportTimer);
        EXPECT_NEAR (deck->getSpeed(), last - 0.056f, 1e-5f);
        last = deck->getSpeed();
        ++steps;
    }
    EXPECT_FALSE (deck->isTurning());
    EXPECT_LE (deck->getSpeed(), 0.55f);
    const auto standing = deck->getReelRPosition();
    deck->timerCallback (TapeFXAnimation::transportTimer);
    EXPECT_EQ (deck->getReelRPosition(), standing);

    // Bypass off while still playing: they start again from the speed they were left at.
    setParameter (ids::bypass, 0.0f);
    const auto leftAt = deck->getSpeed();
    deck->timerCallback (TapeFXAnimation::transportTimer);
    EXPECT_TRUE (deck->isTurning());
    EXPECT_NEAR (deck->getSpeed(), leftAt + 0.042f, 1e-5f);
}

TEST_F (TapeFXAnimationTest, StoppingWhileAcceleratingFallsByTheNetStep)
{
    // Each step adds 0.042 and takes the fall step away: a net fall of 0.042 at 15 IPS, 0.014 at 30.
    const std::pair<float, float> cases[] = { { 0.0f, 0.042f }, { 1.0f, 0.014f } };
    for (auto [ips, netFall] : cases)
    {
        setParameter (ids::tapeSpeed, ips);
        setHostPlaying (false);
        auto deck = makeDeck();
        setHostPlaying (true);
        for (int i = 0; i < 3; ++i)
            deck->timerCallback (TapeFXAnimation::transportTimer);
        ASSERT_TRUE (deck->isAccelerating());

        setHostPlaying (false);
        float last = deck->getSpeed();
        while (deck->isTurning())
        {
            deck->timerCallback (TapeFXAnimation::transportTimer);
            EXPECT_NEAR (last - deck->getSpeed(), netFall, 1e-5f) << "IPS SW " << ips;
            last = deck->getSpeed();
        }
        EXPECT_LE (deck->getSpeed(), 0.55f + 0.042f);

        // Standing, the pending acceleration carries on up to the target; the next start runs at it.
        EXPECT_TRUE (deck->isAccelerating());
        stepsUntilSettled (*deck);
        EXPECT_GE (deck->getSpeed(), deck->getTargetSpeed());
        EXPECT_FALSE (deck->isTurning());
    }
}

TEST_F (TapeFXAnimationTest, TapeSpeedChangeDuringPlayback)
{
    setParameter (ids::tapeSpeed, 1.0f);
    auto deck = makeDeck();
    setHostPlaying (true);
    stepsUntilSettled (*deck);

    // Down to 15 IPS: falls until at most 1.0, one last step, and keeps turning there.
    setParameter (ids::tapeSpeed, 0.0f);
    EXPECT_GT (stepsUntilSettled (*deck), 1);
    EXPECT_TRUE (deck->isTurning());
    EXPECT_LE (deck->getSpeed(), 1.0f);
    EXPECT_GT (deck->getSpeed(), 1.0f - 2 * 0.084f);
    const auto settled = deck->getSpeed();
    for (int i = 0; i < 20; ++i)
        deck->timerCallback (TapeFXAnimation::transportTimer);
    EXPECT_EQ (deck->getSpeed(), settled) << "no correction upwards";

    // Back up to 30 IPS: accelerates to 2.0.
    setParameter (ids::tapeSpeed, 1.0f);
    EXPECT_GT (stepsUntilSettled (*deck), 1);
    EXPECT_GE (deck->getSpeed(), 2.0f);
    EXPECT_TRUE (deck->isTurning());
}

TEST_F (TapeFXAnimationTest, ReelPositionsWrapToExactlyZero)
{
    setParameter (ids::tapeSpeed, 1.0f);
    auto deck = makeDeck();
    setHostPlaying (true);
    stepsUntilSettled (*deck);
    const float advance = 0.5f + deck->getSpeed();

    const std::tuple<int, int, float (TapeFXAnimation::*)() const noexcept> reels[] = {
        { TapeFXAnimation::rightReelTimer, 90, &TapeFXAnimation::getReelRPosition },
        { TapeFXAnimation::leftReelTimer, 60, &TapeFXAnimation::getReelLPosition },
    };
    for (auto [timer, frames, position] : reels)
    {
        int wraps = 0;
        float last = ((*deck).*position)();
        for (int i = 0; i < 100; ++i)
        {
            deck->timerCallback (timer);
            const float now = ((*deck).*position)();
            if (now < last)
            {
                EXPECT_EQ (now, 0.0f);
                EXPECT_GE (last + advance, (float) frames);
                ++wraps;
            }
            else
            {
                EXPECT_NEAR (now, last + advance, 1e-3f);
            }
            EXPECT_LT (now, (float) frames);
            last = now;
        }
        EXPECT_GT (wraps, 0) << frames << " frames";
    }
}

TEST_F (TapeFXAnimationTest, ThruFadesInAndOutInFiveSteps)
{
    auto deck = makeDeck();
    ASSERT_EQ (deck->getThruLevel(), 0.0f);

    setParameter (ids::tapeMode, 1.0f);
    fadeTicks (*deck, 4);
    EXPECT_LT (deck->getThruLevel(), 1.0f);
    fadeTicks (*deck, 1);
    EXPECT_EQ (deck->getThruLevel(), 1.0f);

    setParameter (ids::tapeMode, 0.0f);
    fadeTicks (*deck, 4);
    EXPECT_GT (deck->getThruLevel(), 0.0f);
    fadeTicks (*deck, 1);
    EXPECT_EQ (deck->getThruLevel(), 0.0f);

    // Opened with Tape SW on: the empty deck at once.
    setParameter (ids::tapeMode, 1.0f);
    EXPECT_EQ (makeDeck()->getThruLevel(), 1.0f);
}

TEST_F (TapeFXAnimationTest, FormulaChangeRisesFirstThenFades)
{
    setParameter (ids::tapeFormula, 0.0f);
    auto deck = makeDeck();
    ASSERT_EQ (deck->getLevel900(), 1.0f);
    ASSERT_EQ (deck->getLevel456(), 0.0f);

    setParameter (ids::tapeFormula, 1.0f);
    fadeTicks (*deck, 5);
    EXPECT_EQ (deck->getLevel456(), 1.0f);
    EXPECT_EQ (deck->getLevel900(), 1.0f) << "the old picture waits until the new one is full";
    fadeTicks (*deck, 1);
    EXPECT_NEAR (deck->getLevel900(), 0.8f, 1e-6f);
    fadeTicks (*deck, 4);
    EXPECT_EQ (deck->getLevel900(), 0.0f);

    // And back.
    setParameter (ids::tapeFormula, 0.0f);
    fadeTicks (*deck, 10);
    EXPECT_EQ (deck->getLevel900(), 1.0f);
    EXPECT_EQ (deck->getLevel456(), 0.0f);

    setParameter (ids::tapeFormula, 1.0f);
    auto opened = makeDeck();
    EXPECT_EQ (opened->getLevel456(), 1.0f);
    EXPECT_EQ (opened->getLevel900(), 0.0f);
}

TEST_F (TapeFXAnimationTest, PaintPlacesTheReelsAndHeadOnTheArt)
{
    auto deck = makeDeck();
    guitest::snapshot (*deck);
    // Art rectangles of the 1568 x 660 deck at 784 x 330: halves.
    EXPECT_EQ (deck->getReelRArea(), juce::Rectangle<float> (48.5f, 55.0f, 302.0f, 171.0f));
    EXPECT_EQ (deck->getReelLArea(), juce::Rectangle<float> (434.0f, 55.0f, 302.5f, 171.0f));
    EXPECT_EQ (deck->getHeadSpinArea(), juce::Rectangle<float> (354.5f, 193.5f, 75.0f, 100.5f));
}

TEST_F (TapeFXAnimationTest, EmptyDeckPictureHidesBothReels)
{
    // The reel timers skip their repaints under the full THRU picture: it must be opaque there.
    const auto thru = K507_IMAGE (K507_TAPE_THRU_overlay_png);
    ASSERT_TRUE (thru.isValid());
    const juce::Rectangle<int> reels[] = { { 97, 110, 604, 342 }, { 868, 110, 605, 342 } };
    for (auto reel : reels)
    {
        int minAlpha = 255;
        for (int y = reel.getY(); y < reel.getBottom(); ++y)
            for (int x = reel.getX(); x < reel.getRight(); ++x)
                minAlpha = std::min (minAlpha, (int) thru.getPixelAt (x, y).getAlpha());
        EXPECT_EQ (minAlpha, 255) << reel.toString();
    }
}

TEST_F (TapeFXAnimationTest, HoldsOnlyTheShownFormulasReelsAtTheSizeTheyCoverOnScreen)
{
    setParameter (ids::tapeFormula, 0.0f);
    auto deck = makeDeck();
    auto held = [&deck] (bool right, bool formula456) { return deck->getReelArt (right, formula456).getHeldFrames(); };
    for (bool right : { true, false })
        EXPECT_EQ (held (right, false), nullptr) << "nothing is decoded before the deck paints";

    // The 604 x 342 frames of the right reel cover half that at 1x, all of it at scale 2.
    for (const auto& [scale, size] : { std::pair (1.0f, juce::Point<int> (302, 171)), std::pair (2.0f, juce::Point<int> (604, 342)) })
    {
        juce::ignoreUnused (deck->createComponentSnapshot (deck->getLocalBounds(), true, scale));
        ASSERT_NE (held (true, false), nullptr);
        EXPECT_EQ (held (true, false)->frameSize, size) << "at scale " << scale;
        EXPECT_EQ (held (true, true), nullptr) << "the formula not shown is not held";
        EXPECT_EQ (held (false, true), nullptr);
    }

    // A change of formula: the new reels are made off the message thread while the old picture
    // stays; then the fade runs its usual steps, both drawn while they cross-fade, then only the new.
    setParameter (ids::tapeFormula, 1.0f);
    ASSERT_TRUE (guitest::pumpUntil ([&deck] {
        fadeTicks (*deck, 1);
        return deck->getLevel456() > 0.0f;
    }));
    EXPECT_EQ (deck->getLevel900(), 1.0f);
    fadeTicks (*deck, 4);
    EXPECT_EQ (deck->getLevel456(), 1.0f);
    juce::ignoreUnused (deck->createComponentSnapshot (deck->getLocalBounds(), true, 2.0f));
    ASSERT_NE (held (true, true), nullptr);
    EXPECT_EQ (held (true, true)->frameSize, juce::Point<int> (604, 342)) << "made at the size drawn";
    EXPECT_NE (held (true, true), nullptr);
    EXPECT_NE (held (true, false), nullptr);
    fadeTicks (*deck, 5);
    juce::ignoreUnused (guitest::snapshot (*deck));
    EXPECT_NE (held (true, true), nullptr);
    EXPECT_NE (held (false, true), nullptr);
    EXPECT_EQ (held (true, false), nullptr);
    EXPECT_EQ (held (false, false), nullptr);
}
