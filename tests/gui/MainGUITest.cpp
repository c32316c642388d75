// The main panel on a real processor: layout, bindings, the theme click, the heartbeat, the hot
// spots, the lamps under Bypass and Tape SW, the screw, the orange dots, the meters' wiring and
// the link across state replacements. Clicks go through a real peer; timers are called by hand.
#include "GuiHarness.h"

#include "MainGUI.h"
#include "PluginEditor.h"
#include "ParameterIds.h"

#include <cmath>

namespace
{
    // Holds one panel on the fixture's processor. Tests may replace it through makePanel() or
    // reset it when they need another view on the same processor.
    class MainGUITest : public guitest::EditorFixture
    {
    protected:
        std::unique_ptr<MainGUI> panel;

        void SetUp() override
        {
            // The base comes first because the panel is built on the processor it provides.
            guitest::EditorFixture::SetUp();
            panel = makePanel();
        }

        void TearDown() override
        {
            // The panel refers to the processor, so it goes before the base fixture tears down.
            // The modifier source is static and would otherwise carry a test's fake keys into the
            // next test.
            panel.reset();
            SliderLinker::modifierSource = nullptr;
            guitest::EditorFixture::TearDown();
        }

        std::unique_ptr<MainGUI> makePanel()
        {
            auto p = std::make_unique<MainGUI> (processor());
            p->setSize (784, 255);
            return p;
        }

        // Reads the value in the parameter's own units, not the 0 to 1 range the host uses.
        float param (const juce::String& id) { return processor().getParameterState().getRawParameterValue (id)->load(); }

        // Sets a parameter the way a host does: the value is normalised first, then listeners are
        // notified. The pump lets queued messages reach the controls before the caller checks
        // them.
        void setParam (const juce::String& id, float value)
        {
            auto* p = processor().getParameterState().getParameter (id);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
            guitest::pump();
        }

        // Reads the extra section of this processor's state. The global options are a separate
        // store, read with getGlobalOption after waitForOptionWrites().
        juce::var stored (const juce::String& id) { return processor().getStateValue (id, ids::extraSection); }

        void waitForOptionWrites()
        {
            // Global options are checked only once the processor's pool has no jobs left; a read
            // before that could still see the old value.
            auto& pool = processor().getThreadPool();
            EXPECT_TRUE (guitest::pumpUntil ([&] { return pool.getNumJobs() == 0; }));
        }

        /** A user gesture on a slider (what a drag, a wheel turn or a typed value brings). */
        static void gesture (juce::Slider& s, double value)
        {
            // The scoped object sends the drag start now and the drag end when the function
            // returns, so the synchronous value change falls inside a gesture. This is what sets
            // it apart from setParam(), which arrives as host automation.
            juce::Slider::ScopedDragNotification drag (s);
            s.setValue (value, juce::sendNotificationSync);
        }
    };

    TEST_F (MainGUITest, LayoutFollowsTheArtAt1xAnd2x)
    {
        // Positions are in pixels of the 1568 x 510 art, which is the panel at 2x. The 1x panel
        // therefore uses half of each number.
        struct Place
        {
            juce::Component* child;
            float x, y, w, h;
        };
        const Place places[] = {
            { &panel->leftMeter, 392, 50, 404, 203 },
            { &panel->rightMeter, 796, 50, 404, 203 },
            { &panel->vuScrewSlider, 761, 210, 70, 70 },
            { &panel->linkButton, 764, 463, 66, 40 },
            { &panel->inputSlider, 481, 277, 160, 230 },
            { &panel->outputSlider, 939, 277, 160, 230 },
            { &panel->shelfPositionUpButton, 188, 130, 67.5f, 35 },
            { &panel->shelfPositionSlider, 188, 149, 67.5f, 84 },
            { &panel->shelfPositionDownButton, 188, 205, 67.5f, 35 },
            { &panel->lowShelfButton, 60, 85, 120, 34 },
            { &panel->lowShelfGainSlider, 101, 140, 93, 130 },
            { &panel->highShelfButton, 255, 85, 120, 34 },
            { &panel->highShelfGainSlider, 245, 140, 93, 130 },
            { &panel->tapeModeSlider, 734, 273, 118, 190 },
            { &panel->tapeFormulaSlider, 1266, 139, 205, 101 },
            { &panel->tapeSpeedSlider, 1266, 320, 205, 101 },
            { &panel->lowBiasButton, 60, 268, 120, 34 },
            { &panel->lowBiasSlider, 101, 322, 93, 130 },
            { &panel->highBiasButton, 255, 268, 120, 34 },
            { &panel->highBiasSlider, 245, 322, 93, 130 },
        };

        for (int scale : { 1, 2 })
        {
            panel->setSize (784 * scale, 255 * scale);
            for (const auto& p : places)
            {
                const float f = 0.5f * (float) scale;
                // Each edge and size is truncated by itself. The up button's width of 67.5 becomes
                // 33 at 1x (from 33.75) and 67 at 2x; the left meter's height of 203 becomes 101
                // at 1x.
                const juce::Rectangle<int> expected ((int) (p.x * f), (int) (p.y * f), (int) (p.w * f), (int) (p.h * f));
                EXPECT_EQ (p.child->getBounds(), expected) << p.child->getName() << " at " << scale << "x";
            }
            EXPECT_NEAR (panel->shelfPositionLook.drawWidth, 29.7f * 0.5f * (float) scale, 1.0e-4f);
            EXPECT_NEAR (panel->shelfPositionLook.drawHeight, 36.96f * 0.5f * (float) scale, 1.0e-4f);
            EXPECT_EQ (panel->shelfPositionLook.centreYFraction, 1.0f);
            // The drag distance is 0.8 of the slider's height, cut to a whole pixel: a height of
            // 42 at 1x gives 33, and 84 at 2x gives 67.
            EXPECT_EQ (panel->shelfPositionSlider.getMouseDragSensitivity(),
                       (int) (0.8 * panel->shelfPositionSlider.getHeight()));
        }

        // A sliver of a panel still drags: the sensitivity never falls below a pixel.
        panel->setSize (784, 1);
        // The slider's height truncates to 0 here, and 0.8 of that is 0 as well. A slider divides
        // the mouse movement by this distance, so it has to stay at 1 or more.
        EXPECT_EQ (panel->shelfPositionSlider.getHeight(), 0);
        EXPECT_EQ (panel->shelfPositionSlider.getMouseDragSensitivity(), 1);
    }

    TEST_F (MainGUITest, HiddenControlsStayOffThePanelAndTheScrewLiesOverTheMeters)
    {
        // These three exist as members and do their work without a parent: the theme button still
        // holds the theme's state and the linker still links, but neither is laid out or painted.
        for (juce::Component* hidden : std::initializer_list<juce::Component*> { &panel->infoDumpButton, &panel->meterThemeButton,
                                                                                 &panel->sliderLinker })
            EXPECT_EQ (hidden->getParentComponent(), nullptr);

        // A higher child index is painted later and gets the mouse first. The screw must come
        // after both meters, or their faces would cover it and take its clicks.
        EXPECT_GT (panel->getIndexOfChildComponent (&panel->vuScrewSlider), panel->getIndexOfChildComponent (&panel->rightMeter));
        EXPECT_GT (panel->getIndexOfChildComponent (&panel->rightMeter), panel->getIndexOfChildComponent (&panel->leftMeter));
    }

    TEST_F (MainGUITest, EveryControlMovesItsParameterAndFollowsIt)
    {
        struct Binding
        {
            juce::Component* control;
            juce::String id;
            float value;
        };
        const Binding bindings[] = {
            { &panel->inputSlider, ids::input, 4.5f },
            { &panel->outputSlider, ids::output, -6.0f },
            { &panel->shelfPositionSlider, ids::shelfPosition, 1.0f },
            { &panel->lowShelfButton, ids::lowShelfSwitch, 0.0f },
            { &panel->lowShelfGainSlider, ids::lowShelfGain, 3.0f },
            { &panel->highShelfButton, ids::highShelfSwitch, 0.0f },
            { &panel->highShelfGainSlider, ids::highShelfGain, -2.0f },
            { &panel->tapeSpeedSlider, ids::tapeSpeed, 1.0f },
            { &panel->tapeModeSlider, ids::tapeMode, 1.0f },
            { &panel->tapeFormulaSlider, ids::tapeFormula, 1.0f },
            { &panel->lowBiasButton, ids::lowBiasSwitch, 0.0f },
            { &panel->lowBiasSlider, ids::lowBias, 2.5f },
            { &panel->highBiasButton, ids::highBiasSwitch, 0.0f },
            { &panel->highBiasSlider, ids::highBias, -1.5f },
        };

        // With the link on, writing to the Input slider could also move Output and upset the check
        // of the other binding.
        panel->linkButton.setToggleState (false, juce::sendNotification);
        for (const auto& b : bindings)
        {
            // The control's name doubles as its parameter ID.
            EXPECT_EQ (b.control->getName(), b.id);
            // Each control in the table is either a slider or a button, and a button reads as 1
            // when on and 0 when off, so both kinds compare with a float parameter.
            auto read = [&] { if (auto* s = dynamic_cast<juce::Slider*> (b.control)) return (float) s->getValue();
                              return dynamic_cast<juce::Button*> (b.control)->getToggleState() ? 1.0f : 0.0f; };
            auto write = [&] (float v) { if (auto* s = dynamic_cast<juce::Slider*> (b.control)) s->setValue (v, juce::sendNotificationSync);
                                         else dynamic_cast<juce::Button*> (b.control)->setToggleState (v != 0.0f, juce::sendNotification); };
            const float before = param (b.id);

            // The first half goes from host to control, the second from control to parameter.
            // Writing the earlier value back also leaves the parameter as it was for the next
            // binding.
            setParam (b.id, b.value);
            EXPECT_NEAR (read(), b.value, 1.0e-4f) << b.id << " follows the host";
            write (before);
            guitest::pump();
            EXPECT_NEAR (param (b.id), before, 1.0e-4f) << b.id << " moves its parameter";
        }
    }

    TEST_F (MainGUITest, AClickOnAMeterBodySwitchesTheThemeWithoutMarkingTheProject)
    {
        guitest::DesktopWindow window (*panel);
        // Cleared after the window is up, so that the check further down sees only what the clicks
        // raise.
        processor().stateChanged = false;

        window.click (panel->leftMeter, { 150.0f, 20.0f });
        EXPECT_TRUE (panel->meterThemeButton.getToggleState());
        EXPECT_EQ (panel->leftMeter.vuTheme, 1);
        EXPECT_EQ (panel->rightMeter.vuTheme, 1);
        EXPECT_TRUE (panel->vuClassicImage.isValid());
        // The stored number is the toggle state plus one: 2 for the second theme, 1 for the first.
        // The meters' own vuTheme counts from 0.
        EXPECT_EQ ((int) stored (ids::meterTheme), 2);

        window.click (panel->rightMeter, { 100.0f, 20.0f });
        EXPECT_FALSE (panel->meterThemeButton.getToggleState());
        EXPECT_EQ (panel->rightMeter.vuTheme, 0);
        // The second theme's image is held only while that theme is on; switching back lets it go.
        EXPECT_FALSE (panel->vuClassicImage.isValid());
        EXPECT_EQ ((int) stored (ids::meterTheme), 1);
        EXPECT_FALSE (processor().stateChanged.load()) << "a view setting does not mark the project";

        // Neither the option button nor the screw lying over the meters switches the theme.
        auto& option = panel->leftMeter.getOptionButton();
        // Click positions are local to the component passed in, so each of these lands in the
        // middle of its target.
        window.click (option, option.getLocalBounds().getCentre().toFloat());
        window.click (panel->vuScrewSlider, panel->vuScrewSlider.getLocalBounds().getCentre().toFloat());
        EXPECT_FALSE (panel->meterThemeButton.getToggleState());

        waitForOptionWrites();
        // The theme is written to the global options as well as to the state. The last switch went
        // back to the first theme, hence 1.
        EXPECT_EQ ((int) processor().getGlobalOption (ids::meterTheme, ids::extraSection), 1);
    }

    TEST_F (MainGUITest, HeartbeatFlipsInfoDumpOncePerRaisedFlag)
    {
        guitest::DesktopWindow window (*panel);
        // Runs one heartbeat by hand, then pumps so that the parameter change it may cause has
        // been delivered.
        auto beat = [&] { panel->timerCallback (MainGUI::heartbeatTimer); guitest::pump(); };
        // This beat uses up a flag that set-up may have raised, so the value read next is a
        // settled starting point.
        beat();
        const float first = param (ids::infoDump);

        processor().stateChanged = true;
        beat();
        EXPECT_NE (param (ids::infoDump), first);
        // The beat clears the flag as it flips the parameter, which is why the next beat changes
        // nothing.
        EXPECT_FALSE (processor().stateChanged.load());
        beat();
        EXPECT_NE (param (ids::infoDump), first) << "no flag, no flip";

        // Switching the link writes its state and raises the flag.
        ASSERT_TRUE (panel->linkButton.getToggleState()) << "linked when nothing is stored";
        window.click (panel->linkButton, panel->linkButton.getLocalBounds().getCentre().toFloat());
        EXPECT_FALSE (panel->sliderLinker.isLinked());
        // The link is stored as 1 when off, by the same plus-one scheme as the theme.
        EXPECT_EQ ((int) stored (ids::link), 1);
        beat();
        // A second flip brings the two-state parameter back to where it began, so equality with
        // the first value proves the link click raised the flag.
        EXPECT_EQ (param (ids::infoDump), first);
    }

    TEST_F (MainGUITest, HotSpotsSetTheShelfPosition)
    {
        guitest::DesktopWindow window (*panel);
        struct Click
        {
            MToggleButton* spot;
            float expected;
        };
        // Each spot is clicked twice in a row because it sets a position rather than toggling one:
        // the second click on Up must leave 1, and the second on Down must leave 0.
        for (const auto& c : { Click { &panel->shelfPositionUpButton, 1.0f }, Click { &panel->shelfPositionUpButton, 1.0f },
                               Click { &panel->shelfPositionDownButton, 0.0f }, Click { &panel->shelfPositionDownButton, 0.0f },
                               Click { &panel->shelfPositionUpButton, 1.0f } })
        {
            window.click (*c.spot, c.spot->getLocalBounds().getCentre().toFloat());
            guitest::pump();
            EXPECT_EQ (param (ids::shelfPosition), c.expected);
        }
    }

    TEST_F (MainGUITest, LampsGoDarkUnderBypassAndTapeSw)
    {
        struct Case
        {
            float bypass, tapeMode;
            bool speedOff, formulaOff, modeOff, switchesUnlit;
        };
        // Tape SW darkens only the speed and formula lamps. Bypass darkens those, the mode lamp
        // and the switches, whatever Tape SW says.
        const Case cases[] = {
            { 0, 0, false, false, false, false },
            { 0, 1, true, true, false, false },
            { 1, 0, true, true, true, true },
            { 1, 1, true, true, true, true },
        };
        // The switch is on throughout, so its lamp can go dark only because of Bypass.
        setParam (ids::lowShelfSwitch, 1.0f);
        for (const auto& c : cases)
        {
            setParam (ids::bypass, c.bypass);
            setParam (ids::tapeMode, c.tapeMode);
            // The look records what it drew last, so the panel has to be painted after the
            // heartbeat and before the checks.
            panel->timerCallback (MainGUI::heartbeatTimer);
            guitest::snapshot (*panel);

            EXPECT_EQ (panel->tapeSpeedLook.isSwitchedOff(), c.speedOff) << c.bypass << ", " << c.tapeMode;
            EXPECT_EQ (panel->tapeFormulaLook.isSwitchedOff(), c.formulaOff) << c.bypass << ", " << c.tapeMode;
            EXPECT_EQ (panel->tapeModeLook.isSwitchedOff(), c.modeOff) << c.bypass << ", " << c.tapeMode;
            const auto expected = c.switchesUnlit ? panel->lowShelfLook.getOffImage() : panel->lowShelfLook.getOnImage();
            // Comparing two juce::Image objects asks whether they share the same pixel data, not
            // whether the pixels look alike. The look must have drawn that very image.
            EXPECT_TRUE (panel->lowShelfLook.getLastDrawnImage() == expected) << c.bypass << ", " << c.tapeMode;
        }
    }

    TEST_F (MainGUITest, BypassShowsThePowerOffFaces)
    {
        panel->setSize (1568, 510); // the art's own size: one image pixel per panel pixel
        const auto& off = panel->vuOffImage;
        ASSERT_TRUE (off.isValid());

        // A point of the left face above the needles where the power-off art is opaque and
        // differs from the face.
        const auto& face = panel->backgroundImage;
        // The origin stands for "not found yet" and ends both loops once a point is set. It cannot
        // be a real hit, since the search starts at x 400 and y 55.
        juce::Point<int> at;
        for (int y = 55; y < 110 && at.isOrigin(); ++y)
            for (int x = 400; x < 700 && at.isOrigin(); ++x)
            {
                const auto o = off.getPixelAt (x, y), f = face.getPixelAt (x, y);
                // Full opacity means the painted pixel is the art's own colour, with nothing
                // showing through. The brightness gap ensures that the normal and the bypassed
                // panel can be told apart at this point.
                if (o.getAlpha() == 255 && std::abs (o.getBrightness() - f.getBrightness()) > 0.2f)
                    at = { x, y };
            }
        ASSERT_FALSE (at.isOrigin());

        const auto normal = guitest::snapshot (*panel);
        setParam (ids::bypass, 1.0f);
        const auto bypassed = guitest::snapshot (*panel);
        // Both checks are needed: the first shows the power-off art is there, the second that it
        // was not there before Bypass.
        EXPECT_TRUE (guitest::pixelNear (bypassed, at.x, at.y, off.getPixelAt (at.x, at.y)));
        EXPECT_FALSE (guitest::samePixel (normal, bypassed, at.x, at.y, 0));
    }

    TEST_F (MainGUITest, ScrewIsStoredWhenReleasedOrTyped)
    {
        guitest::DesktopWindow window (*panel);
        auto& screw = panel->vuScrewSlider;
        const auto centre = screw.getLocalBounds().getCentre().toFloat();

        processor().stateChanged = false;
        // Dragging upwards raises the value. The expected number is read back from the slider, so
        // the test does not depend on how far 30 pixels move it.
        window.drag (screw, centre, centre.translated (0.0f, -30.0f));
        const double dragged = screw.getValue();
        EXPECT_GT (dragged, 0.0);
        EXPECT_DOUBLE_EQ ((double) stored (ids::vuScrew), dragged);
        // The exchange reads the flag and clears it in one step.
        EXPECT_TRUE (processor().stateChanged.exchange (false));
        // Turning the screw above 0 makes the needles slower: the attack time grows from the 0.5
        // it has at 0.
        EXPECT_GT (panel->leftMeter.getInputFollower().getAttackTime(), 0.5);

        // A double-click returns it to 0 with the needles' times; the stored value follows only
        // when the button comes up.
        window.mouseDown (screw, centre);
        // The double-click handler is called directly with a made-up event while the button is
        // held down. That separates the change of value from the release, which does the storing.
        screw.mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &screw, &screw, juce::Time::getCurrentTime(),
                                                  centre, juce::Time::getCurrentTime(), 2, false));
        EXPECT_EQ (screw.getValue(), 0.0);
        EXPECT_NEAR (panel->leftMeter.getInputFollower().getAttackTime(), 0.5, 1.0e-6);
        EXPECT_NEAR (panel->rightMeter.getInputFollower().getReleaseTime(), 0.7, 1.0e-6);
        // The slider already reads 0, but the store still holds the dragged value until the mouse
        // comes up.
        EXPECT_DOUBLE_EQ ((double) stored (ids::vuScrew), dragged);
        window.mouseUp (screw, centre);
        EXPECT_DOUBLE_EQ ((double) stored (ids::vuScrew), 0.0);

        // A value typed into the screw's label is stored as a released drag is.
        guitest::snapshot (*panel);
        auto* label = panel->vuScrewLook.getValueLabel();
        ASSERT_NE (label, nullptr);
        processor().stateChanged = false;
        // The synchronous notification makes the slider take the text at once, so the checks can
        // follow without a pump.
        label->setText ("-2.5", juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (screw.getValue(), -2.5);
        EXPECT_DOUBLE_EQ ((double) stored (ids::vuScrew), -2.5);
        EXPECT_TRUE (processor().stateChanged.load());

        // So is a turn of the wheel.
        processor().stateChanged = false;
        window.wheel (screw, centre, 0.5f);
        EXPECT_GT (screw.getValue(), -2.5);
        EXPECT_DOUBLE_EQ ((double) stored (ids::vuScrew), screw.getValue());
        EXPECT_TRUE (processor().stateChanged.load());

        waitForOptionWrites();
        // Only the last value counts here: the drag, the double-click and the typed value were
        // each replaced by the wheel's.
        EXPECT_DOUBLE_EQ ((double) processor().getGlobalOption (ids::vuScrew, ids::extraSection), screw.getValue());
    }

    TEST_F (MainGUITest, OrangeDotShowsOnALitLampWhoseKnobIsAtZero)
    {
        struct Case
        {
            float gain;
            bool dot;
        };
        setParam (ids::lowShelfSwitch, 1.0f);
        // The dot needs a gain of exactly 0; -0.01 is already too far. The list ends on 0 again,
        // so the knob is still at zero when the lamp is switched off below and only the switch can
        // remove the dot.
        for (const auto& c : { Case { 0.0f, true }, Case { 3.0f, false }, Case { -0.01f, false }, Case { 0.0f, true } })
        {
            setParam (ids::lowShelfGain, c.gain);
            // The overlay flag describes the last paint, so each change needs a fresh snapshot
            // before it is checked.
            guitest::snapshot (*panel);
            EXPECT_EQ (panel->lowShelfLook.lastDrawIncludedOverlay(), c.dot) << c.gain;
        }
        setParam (ids::lowShelfSwitch, 0.0f);
        guitest::snapshot (*panel);
        EXPECT_FALSE (panel->lowShelfLook.lastDrawIncludedOverlay()) << "an unlit lamp shows no dot";
    }

    TEST_F (MainGUITest, StoredLinkThemeAndScrewAreReadAtConstruction)
    {
        // Stored choices count from 1, so this 1 means the link is off and the 2 below means the
        // second theme.
        processor().setStateValue (1, ids::link, ids::extraSection);
        processor().setStateValue (2, ids::meterTheme, ids::extraSection);
        processor().setStateValue (7.5, ids::vuScrew, ids::extraSection);
        // The panel from SetUp was built before these values were stored, so a new one is needed
        // to read them. The new panel is complete before the assignment destroys the old one.
        panel = makePanel();

        EXPECT_FALSE (panel->linkButton.getToggleState());
        EXPECT_FALSE (panel->sliderLinker.isLinked());
        EXPECT_TRUE (panel->meterThemeButton.getToggleState());
        EXPECT_EQ (panel->leftMeter.vuTheme, 1);
        // The stored 7.5 lies past the end of the range and comes out as 5. The attack time of 2.0
        // is the one that belongs to 5, so the needles get the clamped value too.
        EXPECT_EQ (panel->vuScrewSlider.getValue(), 5.0) << "clamped to the range";
        EXPECT_DOUBLE_EQ (panel->rightMeter.getInputFollower().getAttackTime(), 2.0);
    }

    TEST_F (MainGUITest, EachMeterReadsItsOwnChannel)
    {
        processor().setPlayConfigDetails (2, 2, 44100.0, 512);
        // Processing needs the sample rate and block size first; the blocks below match both.
        processor().prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        // Forty blocks of 512 samples make about 0.46 seconds at 44.1 kHz. The needles take time
        // to rise, so the left channel is checked against loose limits.
        for (int i = 0; i < 40; ++i)
        {
            // processBlock writes its output into the same buffer, so the buffer is cleared each
            // time. Otherwise the last output would be fed back in, and the right channel might
            // not stay silent.
            block.clear();
            for (int n = 0; n < 512; ++n)
                block.setSample (0, n, 0.5f * std::sin (0.05f * (float) n));
            processor().processBlock (block, midi);
            panel->leftMeter.timerCallback (meters::IOMeter::levelTimer);
            panel->rightMeter.timerCallback (meters::IOMeter::levelTimer);
        }
        EXPECT_GT (panel->leftMeter.getInputLevel(), -20.0f);
        EXPECT_GT (panel->leftMeter.getOutputLevel(), -30.0f);
        // The silent channel has to read exactly -60. A meter wired to the left channel would have
        // risen with the tone.
        EXPECT_EQ (panel->rightMeter.getInputLevel(), -60.0f);
        processor().releaseResources();
    }

    TEST_F (MainGUITest, TimersRestWhileThePanelCannotBeSeen)
    {
        // The panel sits inside a container so that a parent can be hidden while the panel's own
        // visible flag stays on.
        juce::Component container;
        container.setSize (784, 255);
        container.addAndMakeVisible (*panel);
        guitest::DesktopWindow window (container);

        // Gives the heartbeat, the left meter and the right meter in that order. All three must
        // rest and resume together.
        auto running = [&] {
            return std::array<bool, 3> { panel->isTimerRunning (MainGUI::heartbeatTimer),
                                         panel->leftMeter.isTimerRunning (meters::IOMeter::levelTimer),
                                         panel->rightMeter.isTimerRunning (meters::IOMeter::levelTimer) };
        };
        using Expected = std::array<bool, 3>;
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ (running(), (Expected { true, true, true }));

        container.setVisible (false); // a parent hides (the About card)
        EXPECT_EQ (running(), (Expected { false, false, false }));
        container.setVisible (true);
        EXPECT_EQ (running(), (Expected { true, true, true }));

        panel->setVisible (false);
        EXPECT_EQ (running(), (Expected { false, false, false }));
        panel->setVisible (true);
        EXPECT_EQ (running(), (Expected { true, true, true }));
        // The fixture owns the panel, which outlives this local container, so it is taken out
        // before the container goes.
        container.removeChildComponent (panel.get());
    }

    //==============================================================================
    // Input and Output across state replacements, with the link on.
    class MainGUILinkTest : public MainGUITest
    {
    protected:
        // Sets both knobs and returns the processor's state with them. The processor stays at
        // these values, so a call whose result is dropped simply moves the knobs away from an
        // earlier snapshot.
        juce::MemoryBlock stateWith (float input, float output)
        {
            setParam (ids::input, input);
            setParam (ids::output, output);
            juce::MemoryBlock block;
            processor().getStateInformation (block);
            return block;
        }

        void restore (const juce::MemoryBlock& block)
        {
            // The pump follows the restore so that changes queued for the controls arrive before
            // the test looks at them.
            processor().setStateInformation (block.getData(), (int) block.getSize());
            guitest::pump();
        }
    };

    TEST_F (MainGUILinkTest, APresetLoadKeepsBothValuesAndReBasesTheLink)
    {
        ASSERT_TRUE (panel->sliderLinker.isLinked());
        const auto preset = stateWith (3.0f, 1.0f);
        // Moves both knobs off the preset, so that loading it is a real change for each.
        stateWith (0.0f, 0.0f);

        // The flag stays up for the whole restore, including the pump inside it. The link is
        // refreshed only after it drops, when both knobs hold their loaded values.
        processor().presetLoading = true;
        restore (preset);
        processor().presetLoading = false;
        panel->refreshLinkFromState();
        EXPECT_FLOAT_EQ (param (ids::input), 3.0f);
        EXPECT_FLOAT_EQ (param (ids::output), 1.0f);

        // The next turn of Input counts from the loaded values, not from before the load.
        gesture (panel->inputSlider, 4.0);
        guitest::pump();
        // Linked knobs move in opposite directions: Input goes from 3 to 4, so Output goes from 1
        // to 0. Counting from the 0 / 0 before the load would put Output at -4.
        EXPECT_NEAR (param (ids::output), 0.0f, 1.0e-4f);
    }

    TEST_F (MainGUILinkTest, AStateRestoreOrHostAutomationMovesOneKnobOnly)
    {
        const auto snapshot = stateWith (2.0f, -2.0f);
        stateWith (-5.0f, 6.0f);
        // Input jumps from -5 to 2 here. Treated as a linked turn, that would push Output down by
        // 7 instead of leaving it at the stored -2.
        restore (snapshot); // an A/B switch or the host's restore, no preset-load guard
        EXPECT_FLOAT_EQ (param (ids::input), 2.0f);
        EXPECT_FLOAT_EQ (param (ids::output), -2.0f);

        // Host automation is not a gesture, so Input goes from 2 to 7 alone; a linked move would
        // take Output to -7.
        setParam (ids::input, 7.0f); // automation
        EXPECT_FLOAT_EQ (param (ids::output), -2.0f);
    }

    TEST_F (MainGUILinkTest, HeldShiftDuringConstructionLinksNothing)
    {
        setParam (ids::input, 3.0f);
        setParam (ids::output, 0.0f);
        // The fake source reports Shift as held to whoever asks. It has to be in place before the
        // panel is built, and TearDown removes it.
        SliderLinker::modifierSource = [] (bool) { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier); };
        // Building a panel brings its sliders to the parameters' values, here 3 and 0. None of
        // those moves may count as a turn of one knob that drags the other along.
        panel = makePanel();
        guitest::pump();
        EXPECT_FLOAT_EQ (param (ids::input), 3.0f);
        EXPECT_FLOAT_EQ (param (ids::output), 0.0f);
    }

    TEST_F (MainGUILinkTest, AnABSwitchWithTheLinkOnRestoresBothKnobs)
    {
        // Leaves the editor's own main panel as the only one on this processor, so a second linker
        // cannot affect the result.
        panel.reset();
        // The caller owns the editor it gets back. As a local it is destroyed before TearDown
        // releases the processor, and the reference to its main panel is valid only until then.
        std::unique_ptr<juce::AudioProcessorEditor> base (processor().createEditorIfNeeded());
        auto* editor = dynamic_cast<PluginEditor*> (base.get());
        ASSERT_NE (editor, nullptr);
        auto& main = editor->pluginGUI.mainPanel;
        ASSERT_TRUE (main.sliderLinker.isLinked());

        setParam (ids::input, 3.0f); // A: 3 / 1; B keeps the state from start-up (0 / 0)
        setParam (ids::output, 1.0f);
        // Switching to B keeps A's 3 / 1 and loads the state from start-up. Both knobs go to 0,
        // with no offset added by the link.
        editor->abSwitch.setToggleState (true, juce::sendNotification);
        guitest::pump();
        EXPECT_FLOAT_EQ (param (ids::input), 0.0f);
        EXPECT_FLOAT_EQ (param (ids::output), 0.0f);

        editor->abSwitch.setToggleState (false, juce::sendNotification);
        guitest::pump();
        EXPECT_FLOAT_EQ (param (ids::input), 3.0f);
        EXPECT_FLOAT_EQ (param (ids::output), 1.0f);

        gesture (main.inputSlider, 5.0);
        guitest::pump();
        // Input rises by 2, from 3 to 5, so Output falls by 2, from 1 to -1. A link still based on
        // B's 0 / 0 would give -5.
        EXPECT_NEAR (param (ids::output), -1.0f, 1.0e-4f) << "the link counts from the restored values";
    }
}
