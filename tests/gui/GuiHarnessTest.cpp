// The harness itself: text renders in the embedded font, windows come and go on a display with
// no window manager, pumping delivers asynchronous notifications, and peer events reach
// components as the window system's would.
#include "GuiHarness.h"

#include "JuceCompat.h"

namespace
{
    class GuiHarnessTest : public guitest::EditorFixture
    {};
}

TEST_F (GuiHarnessTest, DefaultTextIsTheEmbeddedFont)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto typeface = look.getTypefaceForFont (K507_FONT (14.0f, juce::Font::plain));
    ASSERT_NE (typeface, nullptr);
    EXPECT_TRUE (typeface->getName().containsIgnoreCase ("Inter")) << typeface->getName();

    // A label drawn in a snapshot puts ink where its text is.
    juce::Label label ({}, "Tape");
    label.setSize (80, 24);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    const auto image = guitest::snapshot (label);
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (ink, 20);
}

TEST_F (GuiHarnessTest, WindowsShowAndGoAndTakePeerEvents)
{
    juce::Component parent;
    parent.setSize (120, 60);
    juce::TextButton button ("press");
    parent.addAndMakeVisible (button);
    button.setBounds (10, 10, 50, 30);
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    for (int round = 0; round < 2; ++round)
    {
        guitest::DesktopWindow window (parent);
        EXPECT_TRUE (parent.isOnDesktop());
        window.mouseMove (button, { 25, 15 });
        EXPECT_TRUE (button.isMouseOver());
        window.click (button, { 25, 15 });
        window.click (parent, { 100, 50 });
        window.moveAway();
        EXPECT_FALSE (button.isMouseOver());
    }
    EXPECT_FALSE (parent.isOnDesktop());
    EXPECT_EQ (clicks, 2);
}

TEST_F (GuiHarnessTest, PumpingDeliversAsynchronousNotifications)
{
    juce::Slider slider;
    slider.setRange (0, 10, 1);
    int heard = 0;
    slider.onValueChange = [&] { ++heard; };
    slider.setValue (3, juce::sendNotificationAsync);
    EXPECT_EQ (heard, 0);
    guitest::pump();
    EXPECT_EQ (heard, 1);

    bool later = false;
    juce::MessageManager::callAsync ([&] { juce::MessageManager::callAsync ([&] { later = true; }); });
    EXPECT_TRUE (guitest::pumpUntil ([&] { return later; }));
    EXPECT_FALSE (guitest::pumpUntil ([] { return false; }, 20)) << "gives up after its limit";
}
