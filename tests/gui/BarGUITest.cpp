// The lower bar: its fourteen controls bound to their parameters, the hit and mode areas, the
// section lamps under Bypass and Tape SW, and the darkening while Tape SW is on.
#include "BarGUI.h"
#include "PanelTestSupport.h"

#include "ParameterIds.h"

using guitest::pumpUntil;

namespace
{
    constexpr int barWidth = 784, barHeight = 177;

    class BarGUITest : public paneltest::PanelFixture
    {
    protected:
        std::unique_ptr<BarGUI> makeBar() { return makePanel<BarGUI> (barWidth, barHeight); }

        static void tick (BarGUI& bar, int timerID, int times = 1) { guitest::tick (bar, timerID, times); }

        /** Whether a section lamp shows unlit for both toggle states (setImageState other than 0). */
        static bool lampDark (const LAFs::ButtonLAF& look)
        {
            return look.getOnImage() == look.getStateImage (0);
        }
    };
}

TEST_F (BarGUITest, DimmingFadesInEightTicksEachWayAndThenStops)
{
    auto bar = makeBar();
    ASSERT_EQ (bar->getDimLevel(), 0.0f);

    setParameter (ids::tapeMode, 1.0f);
    for (int i = 1; i <= 8; ++i)
    {
        tick (*bar, BarGUI::dimTimer);
        if (i < 8)
        {
            EXPECT_LT (bar->getDimLevel(), BarGUI::maxDimLevel) << "tick " << i;
        }
    }
    EXPECT_EQ (bar->getDimLevel(), BarGUI::maxDimLevel);
    tick (*bar, BarGUI::dimTimer, 20);
    EXPECT_EQ (bar->getDimLevel(), BarGUI::maxDimLevel) << "a finished fade stays put";

    setParameter (ids::tapeMode, 0.0f);
    tick (*bar, BarGUI::dimTimer, 7);
    EXPECT_GT (bar->getDimLevel(), 0.0f);
    tick (*bar, BarGUI::dimTimer);
    EXPECT_EQ (bar->getDimLevel(), 0.0f);
    tick (*bar, BarGUI::dimTimer, 20);
    EXPECT_EQ (bar->getDimLevel(), 0.0f);
}

TEST_F (BarGUITest, OpenedWithTapeOnStartsDark)
{
    setParameter (ids::tapeMode, 1.0f);
    auto bar = makeBar();
    EXPECT_EQ (bar->getDimLevel(), BarGUI::maxDimLevel);
}

TEST_F (BarGUITest, DarkeningCoversItsRectangleOnly)
{
    auto bar = makeBar();
    const auto bright = guitest::snapshot (*bar);

    setParameter (ids::tapeMode, 1.0f);
    tick (*bar, BarGUI::dimTimer, 8);
    const auto dark = guitest::snapshot (*bar);

    // Inside (0.05 W, 0, 0.9 W, 0.88 H) every channel falls to 60 %; outside nothing changes.
    const juce::Point<int> inside[] = { { 60, 10 }, { 392, 80 }, { 700, 150 } };
    for (auto p : inside)
    {
        const auto before = bright.getPixelAt (p.x, p.y), after = dark.getPixelAt (p.x, p.y);
        EXPECT_NEAR (after.getRed(), before.getRed() * 0.6, 2.0) << p.toString();
        EXPECT_NEAR (after.getGreen(), before.getGreen() * 0.6, 2.0) << p.toString();
        EXPECT_NEAR (after.getBlue(), before.getBlue() * 0.6, 2.0) << p.toString();
    }
    const juce::Point<int> outside[] = { { 20, 80 }, { 770, 80 }, { 392, 170 } };
    for (auto p : outside)
        EXPECT_EQ (dark.getPixelAt (p.x, p.y), bright.getPixelAt (p.x, p.y)) << p.toString();
}

TEST_F (BarGUITest, EveryControlIsNamedAndBoundToItsParameter)
{
    auto bar = makeBar();

    const std::pair<juce::Button*, juce::String> switches[] = {
        { &bar->lofiSwitch, ids::lofiSwitch },
        { &bar->modulationSwitch, ids::modulationSwitch },
        { &bar->flangeSwitch, ids::flange },
        { &bar->dlySwitch, ids::delaySwitch },
    };
    for (auto& [button, id] : switches)
    {
        EXPECT_EQ (button->getName(), id);
        const float before = parameter (id);
        button->setToggleState (before == 0.0f, juce::sendNotificationSync);
        EXPECT_EQ (parameter (id), before == 0.0f ? 1.0f : 0.0f) << id;
    }

    // A value inside each range that is no parameter's default.
    const std::tuple<juce::Slider*, juce::String, double> knobs[] = {
        { &bar->lofiRangeKnob, ids::lofiRange, 3.5 },
        { &bar->modModeKnob, ids::modulationMode, 0.0 },
        { &bar->wowKnob, ids::wow, 42.0 },
        { &bar->flutterKnob, ids::flutter, 57.0 },
        { &bar->dlyIpsKnob, ids::delaySpeed, 2.0 },
        { &bar->dlyFbKnob, ids::delayFeedback, 33.0 },
        { &bar->dlyOffsetKnob, ids::delayOffset, 4.25 },
        { &bar->dlyBlendKnob, ids::delayBlend, 75.0 },
        { &bar->dlyLpKnob, ids::delayLowPass, 8000.0 },
        { &bar->dlyHpKnob, ids::delayHighPass, 300.0 },
    };
    for (auto& [knob, id, value] : knobs)
    {
        EXPECT_EQ (knob->getName(), id);
        knob->setValue (value, juce::sendNotificationSync);
        EXPECT_NEAR (parameter (id), value, 0.01) << id;
    }

    // And the other way: the host moves a parameter, the control follows.
    setParameter (ids::wow, 12.0f);
    EXPECT_TRUE (pumpUntil ([&] { return std::abs (bar->wowKnob.getValue() - 12.0) < 0.01; }));
    setParameter (ids::delaySwitch, 0.0f);
    setParameter (ids::delaySwitch, 1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return bar->dlySwitch.getToggleState(); }));
}

TEST_F (BarGUITest, HitAreasLeaveTheRightOfLofiAndDelaySpeedDead)
{
    auto bar = makeBar();

    // Probed away from the edges, where the fraction of the width meets a pixel boundary.
    auto probe = [] (juce::Component& c, double fractionOfWidth, double fractionOfHeight) {
        return c.hitTest ((int) (c.getWidth() * fractionOfWidth), (int) (c.getHeight() * fractionOfHeight));
    };
    for (auto [x, y, inside] : { std::tuple { 0.0, 0.5, true }, { 0.55, 0.99, true }, { 0.65, 0.0, false }, { 0.99, 0.5, false } })
        EXPECT_EQ (probe (bar->lofiSwitch, x, y), inside) << "Lo-fi SW at " << x;
    for (auto [x, y, inside] : { std::tuple { 0.0, 0.0, true }, { 0.3, 0.99, true }, { 0.4, 0.5, false }, { 0.99, 0.0, false } })
        EXPECT_EQ (probe (bar->dlyIpsKnob, x, y), inside) << "DLY Ips at " << x;

    // Every other switch and knob takes its whole area.
    EXPECT_TRUE (bar->dlySwitch.hitTest (bar->dlySwitch.getWidth() - 1, 0));
    EXPECT_TRUE (bar->wowKnob.hitTest (bar->wowKnob.getWidth() - 1, 0));
}

TEST_F (BarGUITest, ModeAreasSetModModeWhateverTheirOwnState)
{
    auto bar = makeBar();
    // Upper area: 1 (Slow), lower area: 0 (Fast), each twice so that the areas' toggles flip.
    const std::pair<juce::Button*, float> clicks[] = {
        { &bar->modeZeroArea, 0.0f },
        { &bar->modeOneArea, 1.0f },
        { &bar->modeZeroArea, 0.0f },
        { &bar->modeZeroArea, 0.0f },
        { &bar->modeOneArea, 1.0f },
        { &bar->modeOneArea, 1.0f },
    };
    for (auto& [area, expected] : clicks)
    {
        area->triggerClick();
        EXPECT_TRUE (pumpUntil ([&, e = expected] { return parameter (ids::modulationMode) == e; }))
            << (area == &bar->modeOneArea ? "upper" : "lower") << " area";
    }
    EXPECT_TRUE (bar->modeOneArea.getY() < bar->modeZeroArea.getY());
}

TEST_F (BarGUITest, LampsFollowBypassAndTapeSwitch)
{
    struct Case
    {
        float bypass, tapeMode, modulation, delay;
        bool lampsDark, modModeOff, flangeDark, delaySpeedOff;
    };
    const Case cases[] = {
        // Sections on: the dependants follow the lamps.
        { 0, 0, 1, 1, false, false, false, false },
        { 1, 0, 1, 1, true, true, true, true },
        { 0, 1, 1, 1, true, true, true, true },
        { 1, 1, 1, 1, true, true, true, true },
        // Sections off: the dependants look off, unless Tape SW is on; Bypass changes nothing.
        { 0, 0, 0, 0, false, true, true, true },
        { 1, 0, 0, 0, true, true, true, true },
        { 0, 1, 0, 0, true, false, false, false },
    };

    for (const auto& c : cases)
    {
        setParameter (ids::modulationSwitch, c.modulation);
        setParameter (ids::delaySwitch, c.delay);
        setParameter (ids::bypass, c.bypass);
        setParameter (ids::tapeMode, c.tapeMode);
        auto bar = makeBar();
        const auto label = juce::String::formatted ("bypass %g tape %g modulation %g delay %g",
                                                    c.bypass, c.tapeMode, c.modulation, c.delay);

        tick (*bar, BarGUI::lampTimer);
        EXPECT_EQ (lampDark (bar->lofiLook), c.lampsDark) << label;
        EXPECT_EQ (lampDark (bar->modulationLook), c.lampsDark) << label;
        EXPECT_EQ (lampDark (bar->dlyLook), c.lampsDark) << label;
        EXPECT_EQ (bar->modModeLook.isSwitchedOff(), c.modModeOff) << label;
        EXPECT_EQ (lampDark (bar->flangeLook), c.flangeDark) << label;
        EXPECT_EQ (bar->dlyIpsLook.isSwitchedOff(), c.delaySpeedOff) << label;
    }
}

TEST_F (BarGUITest, LampsChangeWithinOneUpdateOfABypass)
{
    auto bar = makeBar();
    tick (*bar, BarGUI::lampTimer);
    ASSERT_FALSE (lampDark (bar->lofiLook));

    setParameter (ids::bypass, 1.0f);
    tick (*bar, BarGUI::lampTimer);
    EXPECT_TRUE (lampDark (bar->lofiLook));
    EXPECT_TRUE (lampDark (bar->modulationLook));
    EXPECT_TRUE (lampDark (bar->dlyLook));

    setParameter (ids::bypass, 0.0f);
    tick (*bar, BarGUI::lampTimer);
    EXPECT_FALSE (lampDark (bar->dlyLook));
}

TEST_F (BarGUITest, SectionSwitchesShowTheirDependantsAtOnce)
{
    setParameter (ids::modulationSwitch, 1.0f);
    setParameter (ids::delaySwitch, 1.0f);
    auto bar = makeBar();

    bar->modulationSwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (bar->modModeLook.isSwitchedOff());
    EXPECT_TRUE (lampDark (bar->flangeLook));
    bar->modulationSwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (bar->modModeLook.isSwitchedOff());
    EXPECT_FALSE (lampDark (bar->flangeLook));

    bar->dlySwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (bar->dlyIpsLook.isSwitchedOff());
    bar->dlySwitch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (bar->dlyIpsLook.isSwitchedOff());

    // With Tape SW on, turning a section off keeps its dependants lit ...
    setParameter (ids::tapeMode, 1.0f);
    bar->dlySwitch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (bar->dlyIpsLook.isSwitchedOff());
    // ... until Tape SW is back to 0: then they follow the switch that is off.
    setParameter (ids::tapeMode, 0.0f);
    tick (*bar, BarGUI::lampTimer);
    EXPECT_TRUE (bar->dlyIpsLook.isSwitchedOff()) << "the echo is off";
}

TEST_F (BarGUITest, LampsRecoverAfterAColourBlindReload)
{
    // The editor reloads the lamp art when the colour-blind option changes; the reload shows the
    // lamps lit again, and the next update must put the bypass state back.
    setParameter (ids::bypass, 1.0f);
    auto bar = makeBar();
    tick (*bar, BarGUI::lampTimer);
    ASSERT_TRUE (lampDark (bar->dlyLook));

    for (auto* look : { &bar->lofiLook, &bar->modulationLook, &bar->dlyLook })
    {
        look->colourBlind = 1;
        look->loadImageSet (3);
    }
    tick (*bar, BarGUI::lampTimer);
    EXPECT_TRUE (lampDark (bar->lofiLook));
    EXPECT_TRUE (lampDark (bar->modulationLook));
    EXPECT_TRUE (lampDark (bar->dlyLook));
}
