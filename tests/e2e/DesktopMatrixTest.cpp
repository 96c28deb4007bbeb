// The program under the window managers Debian ships, each started by the test on its own
// Xvfb: one table of desktop x check. Each check is what a user of that desktop saw go wrong:
// the bar covered by panels or by a window that opened mid-sweep, the keys going to that
// hidden window, a second start that left a minimised window or one on another workspace
// out of sight, a dialog that took the window out of full screen or opened away from it.
#include "Desktops.h"
#include "Fixture.h"

#include "tests/support/TextFile.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

namespace E2e {
namespace {

    using namespace Layout;

    constexpr const char* VersionTitle = "バージョン情報";
    // Nothing the program draws has this colour: the other application's window.
    constexpr std::uint32_t OtherWindowColour = 0xFF00FF;

    enum class TCheck {
        CoversTheOutput,
        LampShownAfterAWindowOpens,
        CtrlSStopsAfterAWindowOpens,
        SecondStartRestoresMinimised,
        SecondStartBringsBackFromAnotherWorkspace,
        DialogCentredAndWindowStillCovers,
    };

    struct TCheckCase {
        TCheck Check;
        const char* Name;
    };

    const std::vector<TCheckCase> Checks{
        {TCheck::CoversTheOutput, "CoversTheOutput"},
        {TCheck::LampShownAfterAWindowOpens, "LampShownAfterAWindowOpens"},
        {TCheck::CtrlSStopsAfterAWindowOpens, "CtrlSStopsAfterAWindowOpens"},
        {TCheck::SecondStartRestoresMinimised, "SecondStartRestoresMinimised"},
        {TCheck::SecondStartBringsBackFromAnotherWorkspace, "SecondStartBringsBackFromAnotherWorkspace"},
        {TCheck::DialogCentredAndWindowStillCovers, "DialogCentredAndWindowStillCovers"},
    };

    using TMatrixCase = std::tuple<TDesktopTraits, TCheckCase>;

    void PrintTo(const TCheckCase& check, std::ostream* stream)
    {
        *stream << check.Name;
    }

    // An ordinary application's window, as a reminder or a chat client opens one: managed, wanting
    // the focus, where it asks to be (over the bar).
    unsigned long OpenOtherWindow(Display* display, TScreenRect area)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = OtherWindowColour;
        const Window window = XCreateWindow(display, DefaultRootWindow(display), area.X, area.Y,
                                            static_cast<unsigned>(area.Width), static_cast<unsigned>(area.Height), 0,
                                            CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
        XStoreName(display, window, "Other application");
        XClassHint classHint{const_cast<char*>("other"), const_cast<char*>("Other")};
        XSetClassHint(display, window, &classHint);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(display, window, &hints);
        XSizeHints size{};
        size.flags = USPosition | USSize;
        size.x = area.X;
        size.y = area.Y;
        size.width = area.Width;
        size.height = area.Height;
        XSetWMNormalHints(display, window, &size);
        XMapWindow(display, window);
        XSync(display, False);
        return window;
    }

    // Listed in the manager's _NET_CLIENT_LIST (i3 leaves a window behind a full-screen one
    // without WM_STATE).
    bool IsManaged(Display* display, unsigned long window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        bool listed = false;
        if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), 0,
                               4096, False, XA_WINDOW, &type, &format, &count, &remaining, &data)
                == Success
            && data != nullptr && format == 32) {
            const auto* windows = reinterpret_cast<const unsigned long*>(data);
            listed = std::find(windows, windows + count, window) != windows + count;
        }
        if (data != nullptr) {
            XFree(data);
        }
        return listed;
    }

    // Minimised or on another workspace, whether or not the manager unmaps it: mutter keeps such
    // windows mapped and marks them iconic, KWin keeps them mapped and normal and only leaves them
    // out of its picture.
    bool IsOutOfSight(Display* display, unsigned long window)
    {
        constexpr unsigned long AllWorkspaces = 0xFFFFFFFF;
        if (CardinalProperty(display, window, "WM_STATE", XInternAtom(display, "WM_STATE", False)) == IconicState) {
            return true;
        }
        const unsigned long workspace = CardinalProperty(display, window, "_NET_WM_DESKTOP", XA_CARDINAL);
        return workspace != AllWorkspaces
            && workspace != CardinalProperty(display, DefaultRootWindow(display), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    }

    class TDesktopMatrixTest : public TVislampFixture, public ::testing::WithParamInterface<TMatrixCase> {
    protected:
        void SetUp() override
        {
            const TDesktopTraits& desktop = std::get<0>(GetParam());
            FDesktop.emplace(desktop.Desktop, FXvfb, FRun.RuntimeDir().parent_path());
            const std::string failure = FDesktop->Start();
            ASSERT_TRUE(failure.empty()) << desktop.Name << ": " << failure;
            FPid = FRun.Start();
            const auto window = MainWindow(15s);
            ASSERT_TRUE(window) << "the main window was never mapped; the windows: " << ClientWindowList();
            FWindow = window->Id;
            ASSERT_TRUE(WaitUntil([&] { return static_cast<bool>(CoversTheOutput()); }, 15s))
                << CoversTheOutput().message();
        }

        void TearDown() override
        {
            TVislampFixture::TearDown();
            if (HasFailure()) {
                std::cerr << "focus with pid " << FocusedPid(FXvfb.Connection()) << "\n";
            }
        }

        std::optional<TTopLevel> MainWindow(std::chrono::milliseconds timeout) const
        {
            return FXvfb.WaitForClientWindow(
                [&](const TTopLevel& window) {
                    return window.Pid == FPid && window.Viewable && window.Geometry.Width > 1
                        && !IsOutOfSight(FXvfb.Connection(), window.Id);
                },
                timeout);
        }

        std::string ClientWindowList() const
        {
            std::ostringstream list;
            for (const TTopLevel& window : FXvfb.ClientWindows()) {
                list << "\n  " << window.Id << " \"" << window.Title << "\" pid " << window.Pid
                     << (window.Viewable ? " viewable " : " hidden ") << window.Geometry.Width << "x"
                     << window.Geometry.Height;
            }
            return list.str();
        }

        bool MainWindowViewable() const { return MainWindow(0ms).has_value(); }

        // What the manager says of the window, for a failure's message.
        std::string WindowState() const
        {
            Display* display = FXvfb.Connection();
            const unsigned long root = DefaultRootWindow(display);
            std::ostringstream state;
            state << "WM_STATE "
                  << CardinalProperty(display, FWindow, "WM_STATE", XInternAtom(display, "WM_STATE", False))
                  << ", on workspace " << CardinalProperty(display, FWindow, "_NET_WM_DESKTOP", XA_CARDINAL) << " of "
                  << CardinalProperty(display, root, "_NET_NUMBER_OF_DESKTOPS", XA_CARDINAL) << ", shown "
                  << CardinalProperty(display, root, "_NET_CURRENT_DESKTOP", XA_CARDINAL)
                  << "; the windows:" << ClientWindowList();
            return state.str();
        }

        // Black all round the edges of the screen, where panels and taskbars sit: the program
        // draws nothing there, so anything else is somebody else's window over it.
        ::testing::AssertionResult CoversTheOutput() const
        {
            const int width = FXvfb.Size().Width;
            const int height = FXvfb.Size().Height;
            // The close box sits in the top right corner, the gauge from 104 on, the bar's frame
            // from edge to edge.
            const int belowBar = DefaultBarTop + BarHeight + 2;
            const TScreenRect edges[] = {
                {0, height - 40, width, 40},         {0, 0, width - 30, 6},
                {0, 40, 4, DefaultBarTop - 42},      {width - 4, 40, 4, DefaultBarTop - 42},
                {0, belowBar, 4, height - belowBar}, {width - 4, belowBar, 4, height - belowBar}};
            for (const TScreenRect& edge : edges) {
                if (auto uniform = IsUniform(FXvfb.Grab(edge), Black); !uniform) {
                    return uniform << " (edge at " << edge.X << ", " << edge.Y << ")";
                }
            }
            return ::testing::AssertionSuccess();
        }

        ::testing::AssertionResult LampShownOverTheOtherWindow() const
        {
            const TScreenImage bar = FXvfb.Row(FullRow().CentreY(), 0, FXvfb.Size().Width);
            if (Contains(bar, OtherWindowColour)) {
                return ::testing::AssertionFailure() << "the other window is over the bar";
            }
            if (LitLamps(bar, FullRow()).empty()) {
                return ::testing::AssertionFailure() << "no lamp lit";
            }
            return CoversTheOutput();
        }

        // Mid-sweep, as a reminder pops up: another application's window opens over the bar's middle.
        void OpenWindowMidSweep()
        {
            FXvfb.TypeKey(XK_s, TModifier::Control);
            ASSERT_TRUE(WaitUntil([&] { return !LitLampsNow(FullRow()).empty(); }, 5s)) << "the sweep did not start";
            const unsigned long other = OpenOtherWindow(FXvfb.Connection(), {660, 340, 600, 400});
            ASSERT_TRUE(WaitUntil([&] { return IsManaged(FXvfb.Connection(), other); }, 10s))
                << "the window manager did not take the other window";
        }

        // Wherever the keyboard ends up, it stays there for a while before a key is typed.
        void WaitForSteadyFocus() const
        {
            pid_t last = -1;
            WaitUntilSteady(
                [&] {
                    const pid_t now = FocusedPid(FXvfb.Connection());
                    const bool same = now == last;
                    last = now;
                    return same;
                },
                1s, 10s);
        }

        enum class TLaunch { Plain, WithStartupId };

        // The second copy hands over the launcher's startup id where it has one.
        void ExpectBroughtBackBySecondStart(TLaunch launch)
        {
            if (launch == TLaunch::WithStartupId) {
                FRun.Environment().push_back("DESKTOP_STARTUP_ID=matrix-second-start_TIME0");
            }
            const pid_t second = FRun.Start();
            EXPECT_EQ(FRun.WaitForExit(second, 15s), 255) << "the second start did not hand over";
            EXPECT_TRUE(
                WaitUntilSteady([&] { return MainWindowViewable() && static_cast<bool>(CoversTheOutput()); }, 1s, 10s))
                << "the window did not come back: " << CoversTheOutput().message() << "; " << WindowState();
            EXPECT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == FPid; }, 10s))
                << "the keyboard did not come back with the window";
        }

        std::optional<TDesktopSession> FDesktop;
        pid_t FPid = 0;
        unsigned long FWindow = 0;
    };

    TEST_P(TDesktopMatrixTest, Check)
    {
        const TDesktopTraits& desktop = std::get<0>(GetParam());
        switch (std::get<1>(GetParam()).Check) {
        case TCheck::CoversTheOutput: {
            EXPECT_TRUE(WaitUntilSteady([&] { return static_cast<bool>(CoversTheOutput()); }, 1s, 10s))
                << CoversTheOutput().message();
            break;
        }
        case TCheck::LampShownAfterAWindowOpens: {
            OpenWindowMidSweep();
            EXPECT_TRUE(WaitUntilSteady([&] { return static_cast<bool>(LampShownOverTheOtherWindow()); }, 1500ms, 10s))
                << LampShownOverTheOtherWindow().message();
            break;
        }
        case TCheck::CtrlSStopsAfterAWindowOpens: {
            OpenWindowMidSweep();
            WaitForSteadyFocus();
            FXvfb.TypeKey(XK_s, TModifier::Control);
            // Left of the other window the bar shows the stop: the idle frame along its top.
            EXPECT_TRUE(IsUniform(WaitForUniform({0, DefaultBarTop, 600, 1}, Yellow), Yellow))
                << "Ctrl+S did not stop the sweep";
            break;
        }
        case TCheck::SecondStartRestoresMinimised: {
            if (!desktop.Minimises) {
                GTEST_SKIP() << desktop.Name << " has no minimised windows";
            }
            // Asked again if need be: on a busy machine the manager may drop a request that comes
            // while it is still taking the window in.
            bool minimised = false;
            for (int attempt = 0; attempt < 3 && !minimised; ++attempt) {
                XIconifyWindow(FXvfb.Connection(), FWindow, DefaultScreen(FXvfb.Connection()));
                XSync(FXvfb.Connection(), False);
                minimised = WaitUntil([&] { return !MainWindowViewable(); }, 10s);
            }
            ASSERT_TRUE(minimised) << "the window was not minimised";
            ExpectBroughtBackBySecondStart(TLaunch::Plain);
            break;
        }
        case TCheck::SecondStartBringsBackFromAnotherWorkspace: {
            // The start's own activation settles first: xfwm4 brings a window that asks for it
            // to the workspace shown. Asked again when a busy manager drops the request (xfwm4
            // at load 7 did), each time for a workspace the window is not on.
            WaitForSteadyFocus();
            bool switched = false;
            for (int attempt = 0; attempt < 3 && !switched; ++attempt) {
                const unsigned long on = CardinalProperty(FXvfb.Connection(), FWindow, "_NET_WM_DESKTOP", XA_CARDINAL);
                FDesktop->ShowWorkspace(on == 0 ? 1 : 0);
                switched = WaitUntil([&] { return !MainWindowViewable(); }, 10s);
            }
            ASSERT_TRUE(switched) << "the workspace did not change: " << WindowState();
            ExpectBroughtBackBySecondStart(TLaunch::WithStartupId);
            break;
        }
        case TCheck::DialogCentredAndWindowStillCovers: {
            FXvfb.TypeKey(XK_v, TModifier::Control);
            const auto dialog = FXvfb.WaitForClientWindow(
                [&](const TTopLevel& window) {
                    return window.Pid == FPid && window.Viewable && window.Title == VersionTitle;
                },
                10s);
            ASSERT_TRUE(dialog) << "the version dialog did not open";
            // A frame's title bar moves the dialog's own window down a little. (A manager may map
            // it first where the program created it and move it then.)
            TScreenRect at = dialog->Geometry;
            const auto centred = [&] {
                for (const TTopLevel& window : FXvfb.ClientWindows()) {
                    at = window.Id == dialog->Id ? window.Geometry : at;
                }
                return std::abs(at.X + at.Width / 2 - FXvfb.Size().Width / 2) <= 40
                    && std::abs(at.Y + at.Height / 2 - FXvfb.Size().Height / 2) <= 40;
            };
            ASSERT_TRUE(WaitUntil(centred, 10s)) << "not centred: at " << at.X << ", " << at.Y;
            FXvfb.MovePointer(at.X + 121 + 37, at.Y + 72 + 12); // OKBtn
            FXvfb.Click(TButton::Left);
            ASSERT_TRUE(WaitUntil(
                [&] {
                    return !FXvfb.WaitForClientWindow(
                        [&](const TTopLevel& window) { return window.Id == dialog->Id && window.Viewable; }, 0ms);
                },
                10s))
                << "OK did not close the dialog";
            EXPECT_TRUE(WaitUntilSteady([&] { return static_cast<bool>(CoversTheOutput()); }, 1s, 10s))
                << CoversTheOutput().message();
            break;
        }
        }
    }

    // GNOME's compositor shows the window from a copy it keeps, or straight when it covers the
    // screen alone; both halves of a step must reach the screen together, and whatever it shows
    // after switching between the two must be the window as it is now.
    class TCompositorSamplingTest : public TVislampFixture {
    protected:
        void SetUp() override
        {
            WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nRate=10\n");
            FDesktop.emplace(TDesktop::MutterX11, FXvfb, FRun.RuntimeDir().parent_path());
            const std::string failure = FDesktop->Start();
            ASSERT_TRUE(failure.empty()) << failure;
            FPid = FRun.Start();
            ASSERT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == FPid; }, 15s))
                << "the window never took the keyboard";
        }

        // Samples the bar as fast as the X server answers for a while; what is wrong, or
        // nothing when every sample showed exactly one lamp.
        std::string SampleBar(std::chrono::milliseconds duration) const
        {
            int samples = 0;
            int dark = 0;
            int doubled = 0;
            std::ostringstream firstDoubled;
            const auto end = std::chrono::steady_clock::now() + duration;
            while (std::chrono::steady_clock::now() < end) {
                const std::vector<int> lit = LitLamps(FXvfb.Row(FullRow().CentreY(), 0, FXvfb.Size().Width), FullRow());
                ++samples;
                dark += lit.empty() ? 1 : 0;
                if (lit.size() > 1 && doubled++ == 0) {
                    for (const int lamp : lit) {
                        firstDoubled << " " << lamp;
                    }
                }
            }
            if (dark == 0 && doubled == 0) {
                return {};
            }
            return std::to_string(dark) + " of " + std::to_string(samples) + " samples without a lamp, "
                + std::to_string(doubled) + " with more than one (first: lamps" + firstDoubled.str() + ")";
        }

        void AltTab() const
        {
            FXvfb.PressKey(XK_Alt_L);
            FXvfb.TypeKey(XK_Tab);
            FXvfb.ReleaseKey(XK_Alt_L);
        }

        std::optional<TDesktopSession> FDesktop;
        pid_t FPid = 0;
    };

    // Other windows open under the bar, before the sweep starts and during it: mutter, busy taking
    // one in, left a cell of the bar undrawn now and then, and the lamp there stayed lit for seconds.
    TEST_F(TCompositorSamplingTest, EverySampleShowsOneLampAlsoAfterAnAltTabAwayAndBack)
    {
        const unsigned long other = OpenOtherWindow(FXvfb.Connection(), {660, 340, 600, 400});
        ASSERT_TRUE(WaitUntil([&] { return IsManaged(FXvfb.Connection(), other); }, 10s));
        ASSERT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == FPid; }, 10s))
            << "the window did not keep the keyboard";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return !LitLampsNow(FullRow()).empty(); }, 5s)) << "the sweep did not start";
        EXPECT_EQ(SampleBar(3s), "") << "while the window kept the keyboard";

        const unsigned long second = OpenOtherWindow(FXvfb.Connection(), {100, 300, 500, 400});
        ASSERT_TRUE(WaitUntil([&] { return IsManaged(FXvfb.Connection(), second); }, 10s));
        EXPECT_EQ(SampleBar(3s), "") << "as another window opened mid-sweep";
        ASSERT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == FPid; }, 10s))
            << "the window did not take the keyboard back";

        AltTab();
        ASSERT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) != FPid; }, 10s)) << "Alt+Tab did not switch";
        AltTab();
        ASSERT_TRUE(WaitUntil([&] { return FocusedPid(FXvfb.Connection()) == FPid; }, 10s))
            << "Alt+Tab did not switch back";
        EXPECT_EQ(SampleBar(3s), "") << "after an Alt+Tab away and back";
    }

    INSTANTIATE_TEST_SUITE_P(Desktops, TDesktopMatrixTest,
                             ::testing::Combine(::testing::ValuesIn(AllDesktops()), ::testing::ValuesIn(Checks)),
                             [](const ::testing::TestParamInfo<TMatrixCase>& matrixCase) {
                                 return std::string(std::get<0>(matrixCase.param).Name) + "_"
                                     + std::get<1>(matrixCase.param).Name;
                             });

} // namespace
} // namespace E2e
