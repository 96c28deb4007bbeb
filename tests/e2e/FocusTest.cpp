// The window takes the keyboard focus when it opens, on a bare X server (where focus would
// otherwise follow the pointer) and under a window manager, so keys reach it wherever the
// pointer rests.
#include "DesktopProcess.h"
#include "Fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace E2e {
namespace {

    using namespace Layout;

    enum class TWindowManager { Bare, Openbox };

    // Someone else's window, above everything, where a test can rest the pointer off the program.
    Window MapOtherWindow(Display* display, TScreenRect area)
    {
        XSetWindowAttributes attributes{};
        // Window managers leave an override-redirect window alone: it is mapped at once, at the
        // place asked for, and the manager does not hand it the focus.
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        const Window window =
            XCreateWindow(display, DefaultRootWindow(display), area.X, area.Y, static_cast<unsigned>(area.Width),
                          static_cast<unsigned>(area.Height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(display, window);
        // Waits until the server has handled the requests, so a pointer moved next already finds
        // the window there.
        XSync(display, False);
        return window;
    }

    class TFocusTest : public TVislampFixture, public ::testing::WithParamInterface<TWindowManager> {
    protected:
        void StartWindowManager()
        {
            ASSERT_TRUE(StartOpenbox(FManager, FXvfb, FRun.RuntimeDir().parent_path() / "home"))
                << "openbox did not start (is it installed?)";
        }

        // Stays empty on the bare server. As a member of the derived class it is destroyed before
        // the base's FXvfb, so the server outlives it.
        std::optional<TDesktopProcess> FManager;
    };

    // The manager has to run before the program does, so that it is there when the main window is
    // mapped.
    TEST_P(TFocusTest, WindowTakesTheFocusWhenItOpensAndKeysNeedNoPointerOverIt)
    {
        if (GetParam() == TWindowManager::Openbox) {
            StartWindowManager();
        }
        const pid_t pid = FRun.Start();
        // Polled, because the focus arrives some time after the process starts.
        EXPECT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == pid; }, 10s))
            << "the focus is with pid " << FocusedPid(FXvfb.Connection());
        // The first black pixel shows that the event loop runs; a key typed earlier could be lost.
        ASSERT_TRUE(WaitForScreen(
            {ScreenWidth / 2, 20, 1, 1}, [](const TScreenImage& image) { return image.Pixels.front() == Black; }, 10s))
            << "the main window never painted";

        // The pointer goes to the middle of this window, 100 pixels in from its edges. If the
        // focus still followed the pointer, Ctrl+R would go here and the gauge would not show.
        const TScreenRect other{ScreenWidth - 300, 800, 200, 200};
        MapOtherWindow(FXvfb.Connection(), other);
        FXvfb.MovePointer(other.X + 100, other.Y + 100);
        FXvfb.TypeKey(XK_r, TModifier::Control);
        EXPECT_TRUE(WaitForScreen(GaugePanel, [](const TScreenImage& gauge) {
            return gauge.At(GaugePanel.X + 1, GaugePanel.Y + 1) == GaugePanelColour;
        })) << "Ctrl+R with the pointer on another window did not reach the program";
    }

    INSTANTIATE_TEST_SUITE_P(Desktops, TFocusTest, ::testing::Values(TWindowManager::Bare, TWindowManager::Openbox),
                             [](const ::testing::TestParamInfo<TWindowManager>& desktop) {
                                 // The name becomes part of the test's name, where gtest takes no
                                 // spaces or punctuation.
                                 return desktop.param == TWindowManager::Bare ? "BareXServer" : "Openbox";
                             });

} // namespace
} // namespace E2e
