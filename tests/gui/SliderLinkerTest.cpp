// The Input/Output link: which modifier keys move the partner and which way, re-basing when the
// keys change mid-drag, pushing back at a range end, and the changes that must never link (a
// preset load, the host setting a value, the panel still being built).
#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "SliderLinker.h"
#include "TestFolders.h"

namespace
{
    // Members are built in this order and destroyed in reverse. So `documents` is in place for the
    // processor's whole life, and `linker` goes before the sliders and the processor it was given.
    class SliderLinkerTest : public ::testing::Test
    {
    protected:
        testfolders::ScopedDocumentsFolder documents;
        PluginProcessor processor;
        juce::Slider a, b;
        std::unique_ptr<SliderLinker> linker;
        // The keys the linker sees as held. The lambda in SetUp reads this at each call, so
        // assigning it in the middle of a drag acts as a key going down or up.
        juce::ModifierKeys keys;

        void SetUp() override
        {
            // Both sliders get the same range, and its ends at -18 and 18 are what the push-back
            // test runs into.
            for (auto* s : { &a, &b })
                s->setRange (-18.0, 18.0, 0.01);
            linker = std::make_unique<SliderLinker> (processor, a, b);
            linker->setActive (true);
            // `modifierSource` is static and the lambda holds this fixture's address, which is why
            // TearDown has to clear it before the fixture is gone.
            SliderLinker::modifierSource = [this] (bool) { return keys; };
        }

        void TearDown() override { SliderLinker::modifierSource = nullptr; }

        // Places both sliders without telling their listeners, so the starting values are not
        // taken for movements. `keys` is left alone and carries over from an earlier step of the
        // same test.
        void start (double valueA, double valueB, bool linked)
        {
            a.setValue (valueA, juce::dontSendNotification);
            b.setValue (valueB, juce::dontSendNotification);
            linker->setLinked (linked);
        }

        /** A user gesture on s (as a drag, a wheel turn or a typed value brings): each value in turn. */
        static void gesture (juce::Slider& s, std::initializer_list<double> values)
        {
            // The scoped object sends drag start now and drag end on return. The synchronous
            // notifications between them mean the partner has already moved when the caller checks
            // it.
            juce::Slider::ScopedDragNotification drag (s);
            for (double v : values)
                s.setValue (v, juce::sendNotificationSync);
        }
    };

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    const auto shiftAlt = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
    const auto shiftCtrl = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
    const auto shiftAltCtrl = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier
                                                  | juce::ModifierKeys::ctrlModifier);
    const auto ctrl = juce::ModifierKeys (juce::ModifierKeys::ctrlModifier);

    TEST_F (SliderLinkerTest, LinkAndModifierKeysChooseHowThePartnerMoves)
    {
        struct Case
        {
            const char* name;
            bool linked;
            juce::ModifierKeys keys;
            bool moveA;
            // Where the partner must end after the moved slider rises by 3: its start (1.0 for B,
            // 2.0 for A) minus 3 when it mirrors, plus 3 when it follows, or unchanged.
            double partner;
        };
        const Case cases[] = {
            { "link, A up 3", true, {}, true, 1.0 - 3.0 },
            { "link, B up 3", true, {}, false, 2.0 - 3.0 },
            { "no link", false, {}, true, 1.0 },
            { "Shift", false, shift, true, 1.0 - 3.0 },
            { "Shift, B up 3", false, shift, false, 2.0 - 3.0 },
            { "Shift+Alt", false, shiftAlt, true, 1.0 + 3.0 },
            { "Shift+Alt over the link", true, shiftAlt, true, 1.0 + 3.0 },
            { "Shift+Ctrl", false, shiftCtrl, true, 1.0 },
            { "Shift+Alt+Ctrl", false, shiftAltCtrl, true, 1.0 },
            { "Ctrl leaves the link alone", true, ctrl, true, 1.0 - 3.0 },
        };

        for (const auto& c : cases)
        {
            start (2.0, 1.0, c.linked);
            keys = c.keys;
            auto& moved = c.moveA ? a : b;
            auto& partner = c.moveA ? b : a;
            const double from = moved.getValue();
            // Three steps rather than one jump: a linker that added the distance from the start at
            // each step would move the partner by 1 + 2 + 3 = 6 instead of 3.
            gesture (moved, { from + 1.0, from + 2.0, from + 3.0 });
            EXPECT_NEAR (partner.getValue(), c.partner, 1.0e-6) << c.name;
            EXPECT_NEAR (moved.getValue(), from + 3.0, 1.0e-6) << c.name;
        }
    }

    TEST_F (SliderLinkerTest, KeysPressedOrReleasedMidDragReBaseTheMovement)
    {
        start (0.0, 0.0, false);
        // One drag stays open for the whole test, so the key changes below fall inside a single
        // gesture.
        juce::Slider::ScopedDragNotification drag (a);
        a.setValue (1.0, juce::sendNotificationSync);
        EXPECT_EQ (b.getValue(), 0.0);

        keys = shift;
        // The first change under new keys only sets the base, here A 2 and B 0. The move to 4 then
        // gives B 0 - (4 - 2) = -2.
        a.setValue (2.0, juce::sendNotificationSync);
        EXPECT_EQ (b.getValue(), 0.0) << "the partner stays where it is when Shift goes down";
        a.setValue (4.0, juce::sendNotificationSync);
        EXPECT_NEAR (b.getValue(), -2.0, 1.0e-6);

        keys = shiftAlt;
        // Re-based again at A 5 and B -2, now moving the same way, so A 6 brings B to -1.
        a.setValue (5.0, juce::sendNotificationSync);
        EXPECT_NEAR (b.getValue(), -2.0, 1.0e-6);
        a.setValue (6.0, juce::sendNotificationSync);
        EXPECT_NEAR (b.getValue(), -1.0, 1.0e-6);

        keys = {};
        a.setValue (9.0, juce::sendNotificationSync);
        EXPECT_NEAR (b.getValue(), -1.0, 1.0e-6) << "released: the partner stops following";
    }

    TEST_F (SliderLinkerTest, APartnerAtItsRangeEndPushesTheMovedSliderBack)
    {
        start (10.0, -15.0, true);
        // A at 12 puts B at -17. A at 15 would need B at -20, so B stops at -18, having moved 3,
        // and A is set back to 10 + 3 = 13. The sum stays -5.
        gesture (a, { 12.0, 15.0 });
        EXPECT_EQ (b.getValue(), -18.0);
        EXPECT_NEAR (a.getValue(), 13.0, 1.0e-6) << "the sum holds";

        start (10.0, 15.0, false);
        keys = shiftAlt;
        // Moving the same way, A at 16 would need B at 21. B stops at 18 after 3, so A returns to
        // 13 and B stays 5 above it.
        gesture (a, { 16.0 });
        EXPECT_EQ (b.getValue(), 18.0);
        EXPECT_NEAR (a.getValue(), 13.0, 1.0e-6) << "the difference holds";
    }

    TEST_F (SliderLinkerTest, OnlyUserGesturesOfABuiltPanelLink)
    {
        start (0.0, 0.0, true);
        // The link is on, but no drag is open around this change, so it does not count as a
        // gesture.
        a.setValue (5.0, juce::sendNotificationSync); // the host (automation, restore) sets Input
        EXPECT_EQ (b.getValue(), 0.0);

        // Measured from A 5 and B 0, the step to 6 moves B by -1. A base left at the starting 0
        // would give -6.
        gesture (a, { 6.0 });
        EXPECT_NEAR (b.getValue(), -1.0, 1.0e-6) << "a gesture measures from where both stand";

        processor.presetLoading = true;
        gesture (a, { 9.0 });
        EXPECT_NEAR (b.getValue(), -1.0, 1.0e-6) << "a preset load sets both itself";
        // Cleared again so that the next check depends on `setActive` alone.
        processor.presetLoading = false;

        linker->setActive (false);
        // The link is still on and Shift is held as well, so either would move B if the linker
        // were active.
        keys = shift;
        gesture (a, { 3.0 });
        EXPECT_NEAR (b.getValue(), -1.0, 1.0e-6) << "inactive while the panel is built";
    }

    TEST_F (SliderLinkerTest, LeavesItsSlidersWhenDestroyed)
    {
        start (0.0, 0.0, true);
        // The sliders outlive the linker here. If it were still registered with them, the gesture
        // below would call into a destroyed object.
        linker.reset();
        gesture (a, { 4.0 });
        EXPECT_EQ (b.getValue(), 0.0);
    }
}
