// The tape FX panel: which of the eight lamps light for Bypass, IPS SW, Tape SW and the transport
// (read from the rendered pixels), and what its four invisible switches do.
#include "FXGUI.h"
#include "PanelTestSupport.h"

#include "EmbeddedResources.h"
#include "ParameterIds.h"

using guitest::pumpUntil;

namespace
{
    constexpr int panelWidth = 784, panelHeight = 330;

    class FXGUITest : public paneltest::PanelFixture
    {
    protected:
        std::unique_ptr<FXGUI> makeDeckPanel() { return makePanel<FXGUI> (panelWidth, panelHeight); }

        /** The eight lamps as the pixels show them: a lamp is lit where its centre differs from
            the bare deck background. */
        std::array<bool, FXGUI::numLamps> litInSnapshot (FXGUI& panel)
        {
            const auto shot = guitest::snapshot (panel);
            juce::Image bare (juce::Image::ARGB, panelWidth, panelHeight, true);
            {
                juce::Graphics g (bare);
                g.drawImage (K507_IMAGE (_K507_background_fx_png), bare.getBounds().toFloat(),
                             juce::RectanglePlacement::stretchToFit);
            }
            // Lit: the mean colour over the lamp's middle half differs clearly from the bare art.
            std::array<bool, FXGUI::numLamps> lit {};
            for (int i = 0; i < FXGUI::numLamps; ++i)
            {
                const auto lamp = panel.getLampAreas()[(size_t) i];
                const auto middle = lamp.reduced (lamp.getWidth() / 4, lamp.getHeight() / 4).toNearestInt();
                lit[(size_t) i] = paneltest::meanColourDistance (shot, bare, middle) > 30;
            }
            return lit;
        }

        /** The controls of other panels that the switches work through, bound as theirs are. */
        struct Neighbours
        {
            explicit Neighbours (PluginProcessor& p)
            {
                auto& state = p.getParameterState();
                speedAttachment = std::make_unique<juce::SliderParameterAttachment> (*state.getParameter (ids::tapeSpeed), speed, nullptr);
                modeAttachment = std::make_unique<juce::SliderParameterAttachment> (*state.getParameter (ids::tapeMode), mode, nullptr);
                bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, ids::bypass, *bypass);
            }
            MSlider speed { ids::tapeSpeed }, mode { ids::tapeMode };
            std::unique_ptr<juce::ToggleButton> bypass = std::make_unique<juce::ToggleButton> (ids::bypass);
            std::unique_ptr<juce::SliderParameterAttachment> speedAttachment, modeAttachment;
            std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;

            /** Points the panel's switches at these controls, as the editor and the container do. */
            void wire (FXGUI& panel)
            {
                panel.bypassButton = bypass.get();
                panel.tapeSpeedSlider = &speed;
                panel.tapeModeSlider = &mode;
            }
        };
    };
}

TEST_F (FXGUITest, LampsFollowBypassSpeedTapeAndTransport)
{
    enum { P = 1 << FXGUI::power,
           I = 1 << FXGUI::ips30,
           L = 1 << FXGUI::load,
           R = 1 << FXGUI::pre,
           Y = 1 << FXGUI::play,
           C = 1 << FXGUI::record,
           S = 1 << FXGUI::stop,
           N = 1 << FXGUI::sync };
    struct Case
    {
        float bypass, ips, tapeMode;
        bool playing;
        int lit;
    };
    const Case cases[] = {
        { 0, 0, 0, false, P | S | N },
        { 0, 1, 0, false, P | I | S | N },
        { 0, 1, 1, false, P | L | R | S },
        { 0, 0, 1, true, P | L | R | Y | C },
        { 0, 1, 0, true, P | I | Y | C | N },
        { 1, 1, 0, true, 0 },
        { 1, 0, 1, false, 0 },
    };

    for (const auto& c : cases)
    {
        setParameter (ids::bypass, c.bypass);
        setParameter (ids::tapeSpeed, c.ips);
        setParameter (ids::tapeMode, c.tapeMode);
        setHostPlaying (c.playing);
        auto panel = makeDeckPanel(); // opened in this state: the deck shows its final picture
        const auto lit = litInSnapshot (*panel);
        for (int i = 0; i < FXGUI::numLamps; ++i)
            EXPECT_EQ (lit[(size_t) i], (c.lit & (1 << i)) != 0)
                << "lamp " << i << " bypass " << c.bypass << " ips " << c.ips << " tape " << c.tapeMode
                << " playing " << c.playing;
    }
}

TEST_F (FXGUITest, LampsOfAnOpenPanelFollowWithinOneTick)
{
    auto panel = makeDeckPanel();
    auto before = litInSnapshot (*panel);
    ASSERT_TRUE (before[FXGUI::stop]);
    setHostPlaying (true);
    panel->timerCallback (0);
    const auto after = litInSnapshot (*panel);
    EXPECT_TRUE (after[FXGUI::play]);
    EXPECT_TRUE (after[FXGUI::record]);
    EXPECT_FALSE (after[FXGUI::stop]);
}

TEST_F (FXGUITest, SwitchesWorkThroughTheOtherPanelsControls)
{
    auto panel = makeDeckPanel();
    Neighbours n (processor());
    n.wire (*panel);

    // PRE sets Tape SW to 1 and SYNC sets it to 0, whatever their own toggle states.
    const std::pair<juce::Button*, float> modeClicks[] = {
        { &panel->preButton, 1.0f },
        { &panel->preButton, 1.0f },
        { &panel->syncButton, 0.0f },
        { &panel->syncButton, 0.0f },
        { &panel->preButton, 1.0f },
    };
    for (auto [button, expected] : modeClicks)
    {
        button->triggerClick();
        EXPECT_TRUE (pumpUntil ([&, e = expected] { return parameter (ids::tapeMode) == e; }));
    }

    // The speed switch is on at 15 IPS (IPS SW 0).
    setParameter (ids::tapeSpeed, 1.0f);
    panel->speedSwitch.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::tapeSpeed) == 0.0f; }));
    panel->speedSwitch.triggerClick();
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::tapeSpeed) == 1.0f; }));

    // Power on means not bypassed.
    panel->powerSwitch.setToggleState (true, juce::dontSendNotification);
    panel->powerSwitch.triggerClick(); // off
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::bypass) == 1.0f; }));
    panel->powerSwitch.triggerClick(); // on
    EXPECT_TRUE (pumpUntil ([&] { return parameter (ids::bypass) == 0.0f; }));
}

TEST_F (FXGUITest, SwitchesOutliveTheControlsTheyPointAt)
{
    auto panel = makeDeckPanel();
    {
        Neighbours n (processor());
        n.wire (*panel);
        n.bypassAttachment.reset();
        n.bypass.reset(); // the editor's bypass button goes first
        panel->powerSwitch.setToggleState (! panel->powerSwitch.getToggleState(), juce::sendNotificationSync);
        EXPECT_EQ (parameter (ids::bypass), 0.0f);
    }
    for (auto* b : { &panel->powerSwitch, &panel->speedSwitch, &panel->preButton, &panel->syncButton })
        b->setToggleState (! b->getToggleState(), juce::sendNotificationSync);
    EXPECT_EQ (parameter (ids::tapeMode), 0.0f);
}

TEST_F (FXGUITest, SwitchesSitOverTheirLamps)
{
    auto panel = makeDeckPanel();
    guitest::snapshot (*panel);
    const auto& areas = panel->getLampAreas();
    const std::pair<juce::Component*, int> hotSpots[] = {
        { &panel->powerSwitch, FXGUI::power },
        { &panel->speedSwitch, FXGUI::ips30 },
        { &panel->syncButton, FXGUI::sync },
        { &panel->preButton, FXGUI::pre },
    };
    for (auto [button, lamp] : hotSpots)
    {
        EXPECT_TRUE (button->getBounds().contains (areas[(size_t) lamp].getCentre().toInt())) << lamp;
        EXPECT_TRUE (button->isVisible());
    }
    EXPECT_EQ (panel->getIndexOfChildComponent (&panel->getAnimation()), 0) << "the deck lies under the switches";
}
