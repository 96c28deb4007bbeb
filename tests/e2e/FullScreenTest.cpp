// Under a window manager the window is full screen the desktop's way: over a panel along the
// top edge, not below it, with the bar where the layout puts it on the whole screen.
#include "DesktopProcess.h"
#include "Fixture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace E2e {
namespace {

    using namespace Layout;

    constexpr int PanelHeight = 32;

    // A panel as desktops have one: a dock window along the top edge that reserves its strip.
    void MapTopPanel(Display* display, int width)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0x808080;
        const Window panel =
            XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width), PanelHeight, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
        Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
        // left, right, top, bottom, then the start and end of each edge's strip.
        long strut[12] = {0, 0, PanelHeight, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
        XChangeProperty(display, panel, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
        XSizeHints place{};
        place.flags = USPosition | PPosition;
        XSetWMNormalHints(display, panel, &place);
        XMapWindow(display, panel);
        XSync(display, False);
    }

    // Where the window manager lets ordinary windows begin, below the panels.
    long WorkAreaTop(Display* display)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        long top = -1;
        if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_WORKAREA", False), 0, 4,
                               False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr && format == 32 && count == 4) {
            top = reinterpret_cast<const long*>(data)[1];
        }
        if (data != nullptr) {
            XFree(data);
        }
        return top;
    }

    class TFullScreenTest : public TVislampFixture {
    protected:
        std::optional<TDesktopProcess> FManager;
    };

    TEST_F(TFullScreenTest, WindowCoversThePanelUnderAWindowManager)
    {
        // Mapped first: openbox takes in the windows already there as it starts.
        MapTopPanel(FXvfb.Connection(), ScreenWidth);
        ASSERT_TRUE(StartOpenbox(FManager, FXvfb, FRun.RuntimeDir().parent_path() / "home"))
            << "openbox did not start (is it installed?)";
        ASSERT_TRUE(WaitUntil([&] { return WorkAreaTop(FXvfb.Connection()) == PanelHeight; }, 10s))
            << "openbox does not keep the panel's strip";
        ASSERT_TRUE(WaitForScreen({ScreenWidth / 2, 10, 1, 1}, [](const TScreenImage& image) {
            return image.Pixels.front() == 0x808080;
        })) << "the panel did not show";

        FRun.Start();
        EXPECT_TRUE(IsUniform(WaitForUniform({0, 0, ScreenWidth, PanelHeight}, Black), Black)) << "over the panel";
        EXPECT_TRUE(IsUniform(WaitForUniform({0, DefaultBarTop, ScreenWidth, 1}, Yellow), Yellow))
            << "the bar's top edge, centred on the whole screen";
    }

} // namespace
} // namespace E2e
