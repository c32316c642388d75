#pragma once

/**
    The editor test harness: what GUI tests need to drive real components on the virtual display.

    How to use it (the test binary's main has already initialised JUCE once, TestMain.cpp):
      - Derive the test fixture from guitest::EditorFixture: SetUp prepares the display (our own X
        error handler, the embedded font as the default sans-serif) and builds a real
        PluginProcessor whose preset folder is a new temporary folder; `processor()` returns it.
      - Snapshots: guitest::snapshot (component) renders it; compare chosen pixels with
        guitest::pixelNear (image, x, y, colour) or compare two snapshots with guitest::samePixel,
        never whole-image hashes. guitest::savePng (image, "name") writes it under
        $K507_SNAPSHOT_DIR (default /tmp/k507-gui-snapshots) for a look.
      - Clicks through a real peer: guitest::DesktopWindow window (component) puts the component
        on the desktop; window.click (target, point, mods) sends a press and release to the peer
        at target's point, so hit tests, listeners and isMouseOver behave as in a host;
        mouseMove, mouseDown, mouseUp, drag, wheel and moveAway do the single steps. The display has one
        pointer, so the tests in tests/gui take turns (a CTest resource lock); a test elsewhere
        that uses DesktopWindow needs the same lock.
      - What a look drew, without decoding pixels: LAFs::SliderLAF::getLastFrameDrawn (),
        getLastLitLamp () and LAFs::ButtonLAF::getLastDrawnImage () after a snapshot.
      - Timers: call the component's public timerCallback (id) by hand (guitest::tick repeats it);
        never sleep. Real timers only fire while the message loop is pumped, so check timer state
        before pumping.
      - Asynchronous notifications (slider values set with sendNotification, attachments,
        AsyncUpdaters): guitest::pump() dispatches everything already queued;
        guitest::pumpUntil (condition) waits for something with a generous time limit.
*/

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

#include "PluginProcessor.h"
#include "TestFolders.h"

namespace guitest
{
/** Once per test binary (later calls do nothing): installs an X error handler that logs and goes
    on (a bare virtual display has no window manager, and Xlib's default handler would end the
    process at the first error reply) and makes the embedded font the default sans-serif of the
    default look-and-feel, so that text renders the same on every run. */
void prepareDisplay();

/** Fixture of editor tests: the display prepared, a temporary preset folder, a real processor. */
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    PluginProcessor& processor() { return *plugin; }

private:
    std::unique_ptr<testfolders::ScopedDocumentsFolder> documents;
    std::unique_ptr<PluginProcessor> plugin;
};

//==============================================================================
/** Dispatches every message already queued on the message thread (and whatever those post before
    the queue drains back to where it was). */
void pump();

/** Pumps the message loop until condition holds or timeoutMs have passed; returns the condition.
    The limit is for hangs only: a passing test never waits for it. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 20000);

/** Calls timer id of timers by hand, count times. */
template <typename TimerOwner>
void tick (TimerOwner& timers, int id, int count = 1)
{
    for (int i = 0; i < count; ++i)
        timers.timerCallback (id);
}

//==============================================================================
/** The component drawn into an image of its own size, at scale 1. */
juce::Image snapshot (juce::Component&);

/** Whether pixel (x, y) of image is within tolerance (per channel, 0..255) of expected. */
::testing::AssertionResult pixelNear (const juce::Image&, int x, int y, juce::Colour expected, int tolerance = 2);

/** Whether two images agree at (x, y) within tolerance. */
::testing::AssertionResult samePixel (const juce::Image& a, const juce::Image& b, int x, int y, int tolerance = 2);

/** Writes image as name.png under $K507_SNAPSHOT_DIR (default /tmp/k507-gui-snapshots). */
juce::File savePng (const juce::Image&, const juce::String& name);

//==============================================================================
/** Puts a component on the desktop as a window of its own, for the life of this object, and
    sends mouse events to its peer as the window system would. Positions are in the target's own
    coordinates; target is the window's component or any component inside it. The real pointer
    is moved along (the framework asks the window system where it is), so the display queues
    motion events of its own; they reach the window only when the loop is pumped, and repeat
    positions already sent, so pump between gestures, not during a press. Every event carries
    a later time stamp than the one before, a second apart, so clicks never merge into double
    clicks. */
class DesktopWindow
{
public:
    static juce::ModifierKeys left() { return juce::ModifierKeys::leftButtonModifier; }
    static juce::ModifierKeys right() { return juce::ModifierKeys::rightButtonModifier; }
    static juce::ModifierKeys middle() { return juce::ModifierKeys::middleButtonModifier; }

    explicit DesktopWindow (juce::Component& content, juce::Point<int> topLeft = { 40, 40 });
    ~DesktopWindow();

    juce::ComponentPeer& peer() const;

    void mouseMove (juce::Component& target, juce::Point<float> position);
    /** Presses the buttons in mods (with its keyboard modifiers held) at position. */
    void mouseDown (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = left());
    /** Releases every button at position, keyboard modifiers of mods still held. */
    void mouseUp (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = {});
    /** Move there, press, release. */
    void click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods = left());
    /** Press at from, move to to in steps, release there. */
    void drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
               juce::ModifierKeys mods = left(), int steps = 8);
    /** Moves the mouse off the window (the components under it get mouseExit). */
    void moveAway();
    /** Turns the wheel at position by deltaY (0.5 is a notch or so upwards, negative down). */
    void wheel (juce::Component& target, juce::Point<float> position, float deltaY);

private:
    void send (juce::Point<float> positionInPeer, juce::ModifierKeys mods);
    juce::Point<float> toPeer (juce::Component& target, juce::Point<float> position) const;

    juce::Component& content;
    juce::int64 time;
};
}
