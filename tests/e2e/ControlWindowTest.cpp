// The control window on the primary monitor and the bar full screen on the other: Start in the
// control window starts the sweep, its small view lights the lamp the bar lights, a speed
// change from it applies, and a set timed in seconds stops at an end. One program run for all.
#include "DesktopProcess.h"
#include "Fixture.h"

#include "tests/support/SweepWatch.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <fstream>
#include <optional>

namespace E2e {
namespace {

    using namespace std::chrono_literals;

    constexpr TScreenSize Screen{3200, 1200};
    constexpr TScreenRect MonitorA{0, 0, 1920, 1080};
    constexpr TScreenRect MonitorB{1920, 0, 1280, 1024};
    constexpr int Lamps = 10;
    constexpr int Seconds = 10;

    // Ten lamps on monitor B (1280 wide): 25 fit, the row spread over the full row's span.
    Layout::TLampRow RowOnB()
    {
        const int fit = (MonitorB.Width + 10) / 50;
        const int rowLeft = (MonitorB.Width + 10 - 50 * fit) / 2;
        const int gap = (50 * fit - 10 - 2 * 40 - 40 * Lamps + 2 * 40) / (Lamps - 1);
        Layout::TLampRow row{(MonitorB.Height - Layout::BarHeight) / 2, {}};
        for (int lamp = 0; lamp < Lamps; ++lamp)
            row.Lefts.push_back(MonitorB.X + rowLeft + lamp * (gap + 40));
        return row;
    }

    class TControlWindowTest : public TVislampFixture {
    protected:
        TControlWindowTest() : TVislampFixture(Screen) {}

        // The lamp the view lights, counted from the left along its middle line; -1 for none.
        std::optional<int> ViewLitLamp() const
        {
            return BarViewLitLamp(FXvfb, FViewY, FControl.X, FControl.X + FControl.Width, Lamps);
        }

        // Every lamp it lights.
        std::optional<std::vector<int>> ViewLitLamps() const
        {
            return BarViewLitLamps(FXvfb, FViewY, FControl.X, FControl.X + FControl.Width, Lamps);
        }

        std::vector<int> BarLitLamps() const { return LitLampsNow(RowOnB()); }

        // The bar's one lit lamp once it is another than `previous`; -1 when none comes in time.
        int NextBarLamp(int previous)
        {
            int next = -1;
            WaitUntil(
                [&] {
                    const std::vector<int> lit = BarLitLamps();
                    next = lit.size() == 1 && lit.front() != previous ? lit.front() : -1;
                    return next >= 0;
                },
                5s);
            return next;
        }

        TScreenRect FControl;
        int FViewY = 0;
    };

    TEST_F(TControlWindowTest, TheControlWindowDrivesAndShowsTheBarOnTheOtherMonitor)
    {
        ASSERT_TRUE(SetMonitor(FXvfb, "A", MonitorA, true, "screen"));
        ASSERT_TRUE(SetMonitor(FXvfb, "B", MonitorB, false));
        std::ofstream(FRun.SettingsBesideExe()) << "[Pref]\nNum=" << Lamps << "\nRate=1\n";
        const pid_t pid = FRun.Start({"--control", "--language", "en", "--seconds", std::to_string(Seconds)});

        const auto bar = FXvfb.WaitForTopLevel(
            [](const TTopLevel& w) {
                return w.Viewable && w.Title == "Vislamp" && w.Geometry.X == MonitorB.X
                    && w.Geometry.Width == MonitorB.Width;
            },
            10s);
        ASSERT_TRUE(bar) << "the bar did not cover monitor B";
        EXPECT_EQ(bar->Geometry.Height, MonitorB.Height);
        const auto control =
            FXvfb.WaitForTopLevel([](const TTopLevel& w) { return w.Viewable && w.Title == "Vislamp control"; }, 10s);
        ASSERT_TRUE(control) << "no control window";
        FControl = control->Geometry;
        EXPECT_LE(FControl.X + FControl.Width, MonitorA.Width) << "the control window is not on the primary monitor";

        // The view is the black strip at the window's top; its middle line crosses every cell.
        int viewTop = -1, viewBottom = -1;
        WaitUntil(
            [&] {
                const TScreenImage column =
                    FXvfb.Column(FControl.X + FControl.Width / 2, FControl.Y, FControl.Y + FControl.Height);
                for (int y = FControl.Y; y < FControl.Y + FControl.Height; ++y)
                    if (column.Pixels[std::size_t(y - FControl.Y)] == Black) {
                        viewTop = viewTop < 0 ? y : viewTop;
                        viewBottom = y;
                    }
                return viewTop >= 0;
            },
            10s);
        ASSERT_GE(viewTop, 0) << "no view";
        FViewY = (viewTop + viewBottom) / 2;
        ASSERT_TRUE(WaitUntil([&] { return ViewLitLamp() == -1; }, 5s)) << "the idle view lights a lamp";

        // Start, the button at the left just under the view.
        FXvfb.MovePointer(FControl.X + 40, viewBottom + 18);
        FXvfb.Click(TButton::Left);
        ASSERT_TRUE(WaitUntil([&] { return BarLitLamps().size() == 1; }, 5s)) << "Start did not start the sweep";

        // The view follows the bar, perhaps a paint behind it: five steps in turn, each a lamp the
        // bar shows, must show in the view while the bar still shows it (level 1: half a second).
        int previous = -1;
        for (int step = 0; step < 5; ++step) {
            int shown = -1;
            ASSERT_TRUE(WaitUntil(
                [&] {
                    const std::vector<int> lit = BarLitLamps();
                    if (lit.size() != 1 || lit.front() == previous)
                        return false;
                    shown = lit.front();
                    return ViewLitLamp() == shown && BarLitLamps() == lit;
                },
                5s))
                << "the view never showed the bar's lamp " << shown << "; it shows " << ViewLitLamp().value_or(-2);
            previous = shown;
        }

        // Nine Up keys in the control window: level 10, 40 ms a step, nine steps far within a
        // second where level 1 takes four and a half.
        for (int press = 0; press < 9; ++press)
            FXvfb.TypeKey(XK_Up);
        ASSERT_TRUE(WaitUntil([&] { return BarLitLamps() == std::vector<int>{0}; }, 10s));
        const auto from = std::chrono::steady_clock::now();
        ASSERT_TRUE(WaitUntil([&] { return BarLitLamps() == std::vector<int>{Lamps - 1}; }, 10s));
        EXPECT_LT(std::chrono::steady_clock::now() - from, 3s) << "the speed did not change";

        // Hidden while the bar sweeps on, the view paints nothing; shown again, it lights the
        // bar's lamp and no other (a cell lit before it was hidden stays lit if it is not
        // painted whole).
        XUnmapWindow(FXvfb.Connection(), control->Id);
        XSync(FXvfb.Connection(), False);
        for (int change = 0, lamp = -1; change < 5; ++change) {
            lamp = NextBarLamp(lamp);
            ASSERT_GE(lamp, 0) << "the sweep stopped while the control window was hidden";
        }
        XMapWindow(FXvfb.Connection(), control->Id);
        XSync(FXvfb.Connection(), False);
        EXPECT_TRUE(WaitUntil(
            [&] {
                const std::vector<int> lit = BarLitLamps();
                return lit.size() == 1 && ViewLitLamps() == lit && BarLitLamps() == lit;
            },
            5s))
            << "shown again, the view lights " << ::testing::PrintToString(ViewLitLamps().value_or(std::vector<int>{}));

        // The set's seconds run out: the bar goes dark after an end lamp, and the view with it.
        const std::vector<std::vector<int>> seen = WatchSweepUntilDark(FXvfb, RowOnB(), 20s);
        ASSERT_GE(seen.size(), 2u);
        ASSERT_TRUE(seen.back().empty()) << "the timed set did not stop";
        const std::vector<int> last = seen[seen.size() - 2];
        EXPECT_TRUE(last == std::vector<int>{0} || last == std::vector<int>{Lamps - 1})
            << "it stopped between the ends";
        EXPECT_TRUE(WaitUntil([&] { return ViewLitLamp() == -1; }, 5s)) << "the view still lights a lamp";
        FRun.Stop(pid);
    }

} // namespace
} // namespace E2e
