/*
 * Drives real editor components in tests without a person at the screen. The display is prepared
 * once per process, a fixture builds and tears down the plug-in, and a window wrapper puts a
 * component on the desktop and feeds mouse events to its peer. Those events share one artificial
 * clock and the framework's global modifier state. Pumping the message loop lets queued work
 * finish between steps, and the snapshot and pixel helpers check what was drawn.
 */
#include "GuiHarness.h"

#include "EmbeddedResources.h"

#include <cstdio>
#include <dlfcn.h>
#include <set>
#include <utility>

namespace guitest
{
namespace
{
    // Xlib's handler types, without Xlib's headers: the framework loads the library itself.
    using XErrorHandlerFn = int (*) (void* display, void* event);
    using XSetErrorHandlerFn = XErrorHandlerFn (*) (XErrorHandlerFn);

    // Replaces Xlib's default handler, which prints the error and ends the process. Xlib ignores
    // the value returned here.
    int logAndContinue (void*, void* event)
    {
        // XErrorEvent: type, display, resourceid, serial, then error_code and request_code bytes.
        struct Head
        {
            int type;
            void* display;
            unsigned long resource;
            unsigned long serial;
            unsigned char errorCode, requestCode, minorCode;
        };
        const auto* e = static_cast<const Head*> (event);
        // Each kind once: a window without a window manager repeats the same few on every show.
        static std::set<std::pair<int, int>> reported;
        // insert reports true only for a pair not seen before, so a repeated error prints nothing.
        if (reported.insert ({ (int) e->errorCode, (int) e->requestCode }).second)
            std::fprintf (stderr, "X error %d (request %d) ignored\n", (int) e->errorCode, (int) e->requestCode);
        return 0;
    }

    void installXErrorHandler()
    {
        // The framework opens libX11 when its window system starts; ask for the same library.
        juce::Desktop::getInstance().getDisplays();
        // RTLD_NOLOAD only finds a copy that is already loaded, hence the second, ordinary
        // attempt. With no library at all, the tests go on without a handler. The handle stays
        // open because the handler remains in use.
        void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (library == nullptr)
            library = dlopen ("libX11.so.6", RTLD_LAZY);
        if (library == nullptr)
            return;
        if (auto set = reinterpret_cast<XSetErrorHandlerFn> (dlsym (library, "XSetErrorHandler")))
            set (logAndContinue);
    }

    juce::int64 startTime() { return juce::Time::currentTimeMillis(); }
}

void prepareDisplay()
{
    // A function-local static runs its initialiser once, however many fixtures, snapshots and
    // windows call this.
    static const bool prepared = [] {
        installXErrorHandler();
        EmbeddedResources::installEditorTypeface (juce::LookAndFeel::getDefaultLookAndFeel());
        return true;
    }();
    juce::ignoreUnused (prepared);
}

void EditorFixture::SetUp()
{
    prepareDisplay();
    // The scoped folder is in place before the processor is built, and TearDown removes it only
    // after the processor is gone.
    documents = std::make_unique<testfolders::ScopedDocumentsFolder>();
    plugin = std::make_unique<PluginProcessor>();
}

void EditorFixture::TearDown()
{
    // Runs messages still queued while the plug-in they may refer to exists.
    pump();
    plugin.reset();
    documents.reset();
}

//==============================================================================
void pump()
{
    // Shared ownership matters on a timeout: the callback may then run after this function has
    // returned, and still needs a flag to write to.
    auto done = std::make_shared<bool> (false);
    // Messages are delivered in order, so once this one has run, those posted before it have run
    // too. Messages that they post in turn may still be waiting.
    juce::MessageManager::callAsync ([done] { *done = true; });
    pumpUntil ([done] { return *done; });
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        // One last look after the deadline, so a condition met during the final slice still counts
        // as success.
        if (juce::Time::getMillisecondCounter() > end)
            return condition();
        // Short slices of 2 ms let the condition be checked often while messages keep flowing.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    return true;
}

//==============================================================================
juce::Image snapshot (juce::Component& component)
{
    prepareDisplay();
    // At scale 1, image pixels match the component's own coordinates, so tests can use layout
    // positions directly.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

namespace
{
    juce::String describe (juce::Colour c) { return c.toDisplayString (true); }

    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        // The channels are unsigned bytes, so they are widened to int before subtracting. The
        // tolerance is inclusive and applies to each channel: 100 against 103 passes at 3 and
        // fails at 2.
        return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
            && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
            && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance
            && std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance;
    }
}

::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    if (! image.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the image";
    const auto actual = image.getPixelAt (x, y);
    if (near (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (actual)
                                         << ", expected " << describe (expected);
}

::testing::AssertionResult samePixel (const juce::Image& a, const juce::Image& b, int x, int y, int tolerance)
{
    if (! a.getBounds().contains (x, y) || ! b.getBounds().contains (x, y))
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside an image";
    const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
    if (near (pa, pb, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << describe (pa) << " and " << describe (pb);
}

juce::File savePng (const juce::Image& image, const juce::String& name)
{
    const auto dir = juce::SystemStats::getEnvironmentVariable ("K507_SNAPSHOT_DIR", "/tmp/k507-gui-snapshots");
    const juce::File folder (dir);
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    // JUCE's file stream appends to an existing file, so an old snapshot has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    if (out.openedOk())
        png.writeImageToStream (image, out);
    return file;
}

//==============================================================================
DesktopWindow::DesktopWindow (juce::Component& c, juce::Point<int> topLeft)
    : content (c),
      time (startTime())
{
    // Comes first so the error handler is in place before a window is created. The component is
    // held by reference and must outlive this object.
    prepareDisplay();
    content.setTopLeftPosition (topLeft);
    content.addToDesktop (0);
    content.setVisible (true);
    pump();
}

DesktopWindow::~DesktopWindow()
{
    // Needs the peer, so it comes before the component leaves the desktop. Clearing the global
    // modifiers keeps them from reaching the next test.
    moveAway();
    content.removeFromDesktop();
    juce::ModifierKeys::currentModifiers = {};
}

juce::ComponentPeer& DesktopWindow::peer() const
{
    auto* p = content.getPeer();
    jassert (p != nullptr);
    return *p;
}

juce::Point<float> DesktopWindow::toPeer (juce::Component& target, juce::Point<float> position) const
{
    // Adds up the offsets of nested components: point (5, 5) in a child placed at (30, 40) becomes
    // (35, 45).
    return content.getLocalPoint (&target, position);
}

void DesktopWindow::send (juce::Point<float> positionInPeer, juce::ModifierKeys mods)
{
    // Events lie a full second apart on this clock, however fast the test runs, so two clicks in a
    // row are not taken for a double-click.
    time += 1000;
    // Set as well as passed along, because components may read the global modifiers instead of the
    // event's.
    juce::ModifierKeys::currentModifiers = mods;
    // The framework asks the window system where the pointer is (isMouseOver and the like), so
    // the real pointer goes there too.
    juce::Desktop::setMousePosition ((content.getScreenPosition().toFloat() + positionInPeer).roundToInt());
    peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer, mods,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void DesktopWindow::mouseMove (juce::Component& target, juce::Point<float> position)
{
    // Keeps held keys but drops the buttons, so the event is a hover and not a drag.
    send (toPeer (target, position), juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}

void DesktopWindow::mouseDown (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    send (toPeer (target, position), mods);
}

void DesktopWindow::mouseUp (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The same kind of event without button flags is what tells the framework of a release;
    // modifier keys stay as given.
    send (toPeer (target, position), mods.withoutMouseButtons());
}

void DesktopWindow::click (juce::Component& target, juce::Point<float> position, juce::ModifierKeys mods)
{
    // The pointer arrives first, so the target sees it enter before the press.
    mouseMove (target, position);
    mouseDown (target, position, mods);
    mouseUp (target, position, mods);
}

void DesktopWindow::drag (juce::Component& target, juce::Point<float> from, juce::Point<float> to,
                          juce::ModifierKeys mods, int steps)
{
    mouseMove (target, from);
    mouseDown (target, from, mods);
    // Starts at 1 because the press already happened at the start point, and ends exactly on the
    // target. From x = 10 to 50 in 4 steps, the events fall at 20, 30, 40 and 50.
    for (int i = 1; i <= steps; ++i)
        send (toPeer (target, from + (to - from) * ((float) i / (float) steps)), mods);
    mouseUp (target, to, mods);
}

void DesktopWindow::wheel (juce::Component& target, juce::Point<float> position, float deltaY)
{
    mouseMove (target, position);
    // Wheel events go straight to the peer and not through send, so the clock is moved on here.
    time += 1000;
    juce::MouseWheelDetails details;
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = false;
    details.isSmooth = false;
    details.isInertial = false;
    peer().handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, toPeer (target, position), time, details);
}

void DesktopWindow::moveAway()
{
    // Just beyond the window's bottom right corner.
    if (content.getPeer() != nullptr)
        send (content.getLocalBounds().getBottomRight().toFloat() + juce::Point<float> (20.0f, 20.0f),
              juce::ModifierKeys::currentModifiers.withoutMouseButtons());
}
}
