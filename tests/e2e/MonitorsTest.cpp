// Two monitors side by side on one X screen (RandR monitors): the pointer leaving the window
// for the other monitor takes the menu and close box with it, and the window follows the
// primary monitor when another one becomes primary or its size changes.
#include "DesktopProcess.h"
#include "Fixture.h"

#include <algorithm>
#include <functional>
#include <optional>

namespace E2e {
namespace {

    using namespace Layout;

    // The primary monitor A at the left, B to its right, on a screen large enough for both.
    constexpr TScreenSize Screen{3200, 1200};
    constexpr TScreenRect MonitorA{0, 0, 1920, 1080};
    constexpr TScreenRect MonitorB{1920, 0, 1280, 1024};
    constexpr std::uint32_t RootWhite = 0xFFFFFF;

    class TMonitorsTest : public TVislampFixture {
    public:
        enum class TPrimary { No, Yes };

        // A monitor is changed by deleting and defining it again.
        bool SetMonitor(const std::string& name, TScreenRect area, TPrimary primary,
                        const std::string& outputs = "none") const
        {
            return E2e::SetMonitor(FXvfb, name, area, primary == TPrimary::Yes, outputs);
        }

    protected:
        TMonitorsTest() : TVislampFixture(Screen) {}

        void SetUp() override
        {
            // A holds the screen's one output, so that no monitor of the whole screen is left.
            ASSERT_TRUE(SetMonitor("A", MonitorA, TPrimary::Yes, "screen"));
            ASSERT_TRUE(SetMonitor("B", MonitorB, TPrimary::No));
        }

        bool ShowsColour(TScreenRect area, std::uint32_t colour) const
        {
            return WaitForScreen(area, [colour](const TScreenImage& image) { return IsUniform(image, colour); });
        }

        bool ShowsSome(TScreenRect area, std::uint32_t colour) const
        {
            return WaitForScreen(
                area, [colour](const TScreenImage& image) { return std::ranges::count(image.Pixels, colour) > 0; });
        }
    };

    TEST_F(TMonitorsTest, MenuAndCloseBoxHideWhenThePointerGoesToTheOtherMonitor)
    {
        StartShown();
        const TScreenRect exitCaption = MenuButton(0);
        FXvfb.GlidePointer(900, 300, 20, 18);
        ASSERT_TRUE(ShowsSome(exitCaption, CaptionWhite)) << "the menu did not show";
        // A flick: the window sees no move outside the menu before the pointer is gone.
        FXvfb.MovePointer(MonitorB.X + 300, 18);
        EXPECT_TRUE(ShowsColour(exitCaption, Black)) << "the menu stayed with the pointer on the other monitor";

        const TScreenRect closeBox{MonitorA.Width - CloseBox.Width, 0, CloseBox.Width, CloseBox.Height};
        FXvfb.GlidePointer(MonitorB.X + 300, 18, MonitorA.Width - 5, 5);
        ASSERT_TRUE(ShowsSome(closeBox, CloseBoxRed)) << "the close box did not show";
        FXvfb.MovePointer(MonitorB.X + 5, 5);
        EXPECT_TRUE(ShowsColour(closeBox, Black)) << "the close box stayed with the pointer on the other monitor";
    }

    struct TPrimaryCase {
        const char* Name;
        std::function<bool(const TMonitorsTest&)> Change;
        TScreenRect Covered;
        int BarTop; // in the window
        bool UnderOpenbox = false;
    };

    void PrintTo(const TPrimaryCase& param, std::ostream* stream)
    {
        *stream << param.Name;
    }

    class TPrimaryChangeTest : public TMonitorsTest, public ::testing::WithParamInterface<TPrimaryCase> {};

    // Covering exactly the new primary: the idle bar's frame spans its width where it was, or
    // centred where it no longer fits, the place it left shows the screen behind, and the close
    // box is in its corner.
    TEST_P(TPrimaryChangeTest, WindowFollowsThePrimaryMonitorAndLaysOutAnew)
    {
        const TScreenRect covered = GetParam().Covered;
        std::optional<TDesktopProcess> manager;
        if (GetParam().UnderOpenbox) {
            ASSERT_TRUE(StartOpenbox(manager, FXvfb, FRun.RuntimeDir().parent_path() / "home"));
            FRun.Start();
            ASSERT_TRUE(ShowsColour({MonitorA.Width / 2, 20, 1, 1}, Black)) << "the main window never painted";
        } else {
            StartShown();
        }
        ASSERT_TRUE(GetParam().Change(*this)) << "xrandr failed";

        const int barTop = covered.Y + GetParam().BarTop;
        EXPECT_TRUE(ShowsColour({covered.X, barTop, covered.Width, 1}, Yellow)) << "the bar's top edge";
        EXPECT_TRUE(ShowsColour({covered.X, barTop - 1, covered.Width, 1}, Black)) << "above the bar";
        const int rightOfIt = covered.X + covered.Width;
        EXPECT_TRUE(ShowsColour({covered.X == 0 ? rightOfIt : 0, barTop, 1, 1}, RootWhite)) << "beside it";

        // The pointer keeps moving a little, as a hand does: on a busy machine a single move may
        // come before the window has its new place, and be the last it sees.
        const TScreenRect corner{rightOfIt - CloseBox.Width, covered.Y, CloseBox.Width, CloseBox.Height};
        int nudge = 0;
        EXPECT_TRUE(WaitUntil(
            [&] {
                FXvfb.MovePointer(rightOfIt - 5 - nudge++ % 2, covered.Y + 5);
                return std::ranges::count(FXvfb.Grab(corner).Pixels, CloseBoxRed) > 0;
            },
            10s))
            << "no close box in the new top-right corner";
    }

    INSTANTIATE_TEST_SUITE_P(
        Changes, TPrimaryChangeTest,
        ::testing::Values(
            TPrimaryCase{
                "AnotherMonitorBecomesPrimary",
                [](const TMonitorsTest& test) { return test.SetMonitor("B", MonitorB, TMonitorsTest::TPrimary::Yes); },
                MonitorB, DefaultBarTop},
            TPrimaryCase{"ThePrimaryChangesItsResolution",
                         [](const TMonitorsTest& test) {
                             return test.SetMonitor("A", {0, 0, 1280, 720}, TMonitorsTest::TPrimary::Yes, "screen");
                         },
                         {0, 0, 1280, 720},
                         DefaultBarTop},
            TPrimaryCase{"TheBarNoLongerFits",
                         [](const TMonitorsTest& test) {
                             return test.SetMonitor("A", {0, 0, 1024, 480}, TMonitorsTest::TPrimary::Yes, "screen");
                         },
                         {0, 0, 1024, 480},
                         (480 - BarHeight) / 2},
            // A window manager keeps a full-screen window on its monitor until told otherwise.
            TPrimaryCase{
                "AnotherMonitorBecomesPrimaryUnderOpenbox",
                [](const TMonitorsTest& test) { return test.SetMonitor("B", MonitorB, TMonitorsTest::TPrimary::Yes); },
                MonitorB, DefaultBarTop, true}),
        [](const ::testing::TestParamInfo<TPrimaryCase>& change) { return std::string(change.param.Name); });

} // namespace
} // namespace E2e
