/*
 * Drives the running program with pointer and key events on a virtual X display and judges it by
 * the pixels it draws and the settings file it leaves. Each test starts the program with
 * StartShown, sends input and, where the picture matters, polls the screen, since the program
 * answers an event some time after it is sent. Saved values are read after the program has ended.
 * Two parameterized suites run tables of drags and key strokes through the same fixture.
 */
#include "Fixture.h"
#include "SettingsFile.h"

#include <X11/keysym.h>

#include <algorithm>
#include <string>
#include <vector>

namespace E2e {
namespace {

    using namespace Layout;

    // A place to park the pointer clear of the menu and the close box, so that both go away; the
    // drags also glide from here to the bar.
    constexpr int RestX = 960;
    constexpr int RestY = 810;

    // A rounded frame: the top and bottom rows are yellow except their corner pixels.
    bool IsFramedInYellow(const TXvfb& xvfb, TScreenRect button)
    {
        // The last column inside the button. Row leaves out its end column, so with X 10 and Width
        // 100 the full row is 10 to 109 and the inner one 11 to 108.
        const int right = button.X + button.Width - 1;
        for (const int y : {button.Y, button.Y + button.Height - 1}) {
            const TScreenImage row = xvfb.Row(y, button.X, right + 1);
            const bool inner = static_cast<bool>(IsUniform(xvfb.Row(y, button.X + 1, right), Yellow));
            // A yellow corner fails too, which tells the rounded frame from a square one. The side
            // columns are not looked at.
            if (!inner || row.At(button.X, y) == Yellow || row.At(right, y) == Yellow) {
                return false;
            }
        }
        return true;
    }

    // Looks for the caption's colour in the button's area, not for its text, so it cannot tell one
    // caption from another.
    bool ShowsCaption(const TXvfb& xvfb, int button)
    {
        return Contains(xvfb.Grab(MenuButton(button)), CaptionWhite);
    }

    bool ShowsWholeMenu(const TXvfb& xvfb)
    {
        for (int button = 0; button < MenuButtonCount; ++button) {
            if (!ShowsCaption(xvfb, button)) {
                return false;
            }
        }
        return true;
    }

    void PointAt(const TXvfb& xvfb, TScreenRect area)
    {
        xvfb.MovePointer(area.X + area.Width / 2, area.Y + area.Height / 2);
    }

    ::testing::AssertionResult IsIdleBar(const TXvfb& xvfb, int barTop)
    {
        const int width = xvfb.Size().Width;
        if (auto frame = IsUniform(xvfb.Row(barTop, 0, width), Yellow); !frame) {
            return frame << " on the bar's top edge";
        }
        // One pixel in on each side, so that the frame does not count as the inside.
        return IsUniform(xvfb.Grab({1, barTop + 1, width - 2, BarHeight - 2}), Black) << " inside the bar";
    }

    class TInputTest : public TVislampFixture {
    protected:
        // Waits until the file is written, so that the program's whole state at exit is in it.
        std::string SettingsAfterCtrlQ(pid_t pid)
        {
            FXvfb.TypeKey(XK_q, TModifier::Control);
            const auto status = FRun.WaitForExit(pid);
            // EXPECT, because ASSERT returns without a value and cannot stand in a function that
            // returns one. A file that cannot be read gives an empty text.
            EXPECT_EQ(status, 0) << "Ctrl+Q did not end the program normally";
            return ReadTextFile(FRun.SettingsBesideExe()).value_or("");
        }
    };

    TEST_F(TInputTest, CornerShowsTheMenuAndFramesTheButtonUnderThePointer)
    {
        StartShown();
        PointAt(FXvfb, MenuButton(0));
        EXPECT_TRUE(WaitUntil([&] { return ShowsWholeMenu(FXvfb) && IsFramedInYellow(FXvfb, MenuButton(0)); }, 5s))
            << "no menu with the Exit button framed";

        PointAt(FXvfb, MenuButton(VersionButton));
        // Both halves are needed: the new frame alone would also be there if the old one had
        // stayed.
        const auto highlightMoved = [&] {
            return IsFramedInYellow(FXvfb, MenuButton(VersionButton)) && !IsFramedInYellow(FXvfb, MenuButton(0));
        };
        EXPECT_TRUE(WaitUntil(highlightMoved, 5s)) << "the highlight did not move to the Version button";

        FXvfb.MovePointer(RestX, RestY);
        EXPECT_TRUE(IsUniform(WaitForUniform({0, 0, 350, 36}, Black), Black)) << "leaving the corner left the menu";
    }

    TEST_F(TInputTest, StartClickSweepsTheLampRightAndCtrlSStopsIt)
    {
        StartShown();
        PointAt(FXvfb, MenuButton(StartButton));
        // The click must wait for the caption; sent at once, it could arrive before the menu is
        // up.
        ASSERT_TRUE(WaitUntil([&] { return ShowsCaption(FXvfb, StartButton); }, 5s)) << "no Start caption";
        FXvfb.Click(TButton::Left);
        const TLampRow row = FullRow();
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(row) == std::vector<int>{0}; }, 5s)) << "lamp 0 did not light";

        FXvfb.MovePointer(RestX, RestY);
        // The watch has to begin while lamp 0 is still lit, as {0} is the first entry expected.
        const auto seen = WatchSweep(row, 3);
        const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {3}};
        EXPECT_EQ(seen, expected) << "lamps lit, in the order seen";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        // The frame is drawn only while idle, and the stop clears the lamps from the picture.
        EXPECT_TRUE(WaitUntil([&] { return static_cast<bool>(IsIdleBar(FXvfb, DefaultBarTop)); }, 5s))
            << IsIdleBar(FXvfb, DefaultBarTop);
    }

    TEST_F(TInputTest, CloseBoxAppearsUnderThePointerAndItsClickExitsAfterSaving)
    {
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_Up); // so that the file holds this run's level, not the default
        const auto closeBoxShown = [&] {
            const TScreenImage box = FXvfb.Grab(CloseBox);
            // The pixel where the strokes of the cross meet. Equal channels above 50 accept a
            // range of greys, but neither the black background nor the red of the box.
            const std::uint32_t crossing = box.At(CloseBox.X + 12, 12);
            return box.At(CloseBox.X + 1, 1) == CloseBoxRed && Red(crossing) == Green(crossing)
                && Green(crossing) == Blue(crossing) && Red(crossing) > 50;
        };
        PointAt(FXvfb, CloseBox);
        ASSERT_TRUE(WaitUntil(closeBoxShown, 5s)) << "no red close box with a grey cross";
        FXvfb.MovePointer(RestX, RestY);
        EXPECT_TRUE(IsUniform(WaitForUniform(CloseBox, Black), Black)) << "the close box stayed after the pointer left";

        PointAt(FXvfb, CloseBox);
        ASSERT_TRUE(WaitUntil(closeBoxShown, 5s)) << "the close box did not come back";
        FXvfb.Click(TButton::Left);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);
        // A run without a stored rate starts at level 6, and the one Up makes it 7.
        EXPECT_EQ(PrefValue(ReadTextFile(FRun.SettingsBesideExe()).value_or(""), "Rate"), "7");
    }

    // A drag through waypoints; the bar ends where the last allowed pointer position put it.
    struct TDragCase {
        const char* Name;
        std::vector<int> WaypointYs;
        // Looked for after each waypoint, not just the last: the first must bring the bar here and
        // later ones must leave it. In PastTheMenu, y 62 gives top 37, while 61 and 0 would give
        // less and are refused.
        int ExpectedTop;
    };

    // GoogleTest finds this by argument-dependent lookup and shows the case by its name in
    // messages, instead of dumping the struct's bytes.
    void PrintTo(const TDragCase& dragCase, std::ostream* stream)
    {
        *stream << dragCase.Name;
    }

    class TBarDragTest : public TInputTest, public ::testing::WithParamInterface<TDragCase> {};

    TEST_P(TBarDragTest, DraggedIdleBarStaysWhereDroppedAndItsTopIsSaved)
    {
        const pid_t pid = StartShown();
        // The bar is gripped 25 pixels below its top and keeps that distance from the pointer, so
        // y 340 puts the top at 315.
        int y = DefaultBarTop + 25;
        FXvfb.GlidePointer(RestX, RestY, RestX, y);
        FXvfb.PressButton(TButton::Left);
        for (const int waypoint : GetParam().WaypointYs) {
            FXvfb.GlidePointer(RestX, y, RestX, waypoint);
            // The next glide has to start where this one ended, or the held pointer would jump.
            y = waypoint;
            const auto framedAtExpectedTop = [&] {
                return static_cast<bool>(IsUniform(FXvfb.Row(GetParam().ExpectedTop, 0, ScreenWidth), Yellow));
            };
            EXPECT_TRUE(WaitUntil(framedAtExpectedTop, 5s))
                << "no drag frame at row " << GetParam().ExpectedTop << " with the pointer at y " << waypoint;
        }
        FXvfb.ReleaseButton(TButton::Left);

        const int top = GetParam().ExpectedTop;
        EXPECT_TRUE(IsUniform(FXvfb.Row(top + BarHeight - 1, 0, ScreenWidth), Yellow)) << "bottom edge of the frame";
        // A new case needs an ExpectedTop other than DefaultBarTop, since this row must be black
        // at the end.
        EXPECT_TRUE(IsUniform(FXvfb.Row(DefaultBarTop, 0, ScreenWidth), Black)) << "the old frame stayed";
        EXPECT_EQ(PrefValue(SettingsAfterCtrlQ(pid), "Pos"), std::to_string(top));
    }

    // The bar's top stays below the menu (> 36) and its bottom on the screen (top < 1080 - 50);
    // the pointer, 25 pixels below the top, passes the last allowed place and the first refused one.
    INSTANTIATE_TEST_SUITE_P(Drags, TBarDragTest,
                             ::testing::Values(TDragCase{"Up", {340}, 315},
                                               TDragCase{"PastTheMenu", {37 + 25, 36 + 25, 0}, 37},
                                               TDragCase{"PastTheBottom", {1029 + 25, 1030 + 25, 1079}, 1029}),
                             [](const auto& dragCase) { return std::string(dragCase.param.Name); });

    struct TKeyStroke {
        unsigned long KeySym;
        // The default lets the tables write a plain key as {XK_Up}.
        TModifier Modifier = TModifier::Plain;
    };

    struct TSpeedKeyCase {
        const char* Name;
        const char* StoredRate;
        std::vector<TKeyStroke> Keys;
        const char* SavedRate;
    };

    void PrintTo(const TSpeedKeyCase& keyCase, std::ostream* stream)
    {
        *stream << keyCase.Name;
    }

    class TSpeedKeyTest : public TInputTest, public ::testing::WithParamInterface<TSpeedKeyCase> {};

    TEST_P(TSpeedKeyTest, ArrowKeysChangeTheSavedLevelWithinOneToTen)
    {
        // Written before the start, so that the program finds the level when it reads its
        // settings.
        WriteTextFile(FRun.SettingsBesideExe(), std::string("[Pref]\nRate=") + GetParam().StoredRate + "\n");
        const pid_t pid = StartShown();
        // No wait is needed between the keys: X delivers them in order, and the Ctrl+Q that ends
        // the run comes after them.
        for (const TKeyStroke& key : GetParam().Keys) {
            FXvfb.TypeKey(key.KeySym, key.Modifier);
        }
        EXPECT_EQ(PrefValue(SettingsAfterCtrlQ(pid), "Rate"), GetParam().SavedRate);
    }

    // In UpStopsAtTen the first Up goes from 9 to 10, and the other two must leave it there.
    INSTANTIATE_TEST_SUITE_P(
        Keys, TSpeedKeyTest,
        ::testing::Values(TSpeedKeyCase{"UpThreeTimes", "6", {{XK_Up}, {XK_Up}, {XK_Up}}, "9"},
                          TSpeedKeyCase{"UpStopsAtTen", "9", {{XK_Up}, {XK_Up}, {XK_Up}}, "10"},
                          TSpeedKeyCase{"DownWithShiftStopsAtOne",
                                        "2",
                                        {{XK_Down, TModifier::Shift}, {XK_Down, TModifier::Shift}, {XK_Down}},
                                        "1"}),
        [](const auto& keyCase) { return std::string(keyCase.param.Name); });

    // The number of lit segments when they form a column from the bottom up, else -1.
    int LitSegmentColumn(const TScreenImage& gauge)
    {
        const auto isLit = [&](int segment) { return gauge.At(SegmentX, SegmentY(segment)) == LitSegmentCore; };
        int lit = 0;
        while (lit < 10 && isLit(lit)) {
            ++lit;
        }
        // A lit segment above the first dark one breaks the column. With 0, 1 and 2 lit the result
        // is 3; with 0, 1 and 3 lit the count stops at 2 and segment 3 makes it -1. No lit segment
        // gives 0.
        for (int segment = lit; segment < 10; ++segment) {
            if (isLit(segment)) {
                return -1;
            }
        }
        return lit;
    }

    TEST_F(TInputTest, GaugeFromCtrlRFollowsAPressAndDragOverItsSegments)
    {
        const pid_t pid = StartShown();
        // Panel colour and column are read from one image, so both belong to the same moment.
        const auto showsLevel = [&](int level) {
            return WaitForScreen(GaugePanel, [level](const TScreenImage& gauge) {
                return gauge.At(GaugePanel.X + 1, GaugePanel.Y + 1) == GaugePanelColour
                    && LitSegmentColumn(gauge) == level;
            });
        };
        FXvfb.TypeKey(XK_r, TModifier::Control);
        ASSERT_TRUE(showsLevel(6)) << "no gauge at level 6; lit column " << LitSegmentColumn(FXvfb.Grab(GaugePanel));

        // Segments count from 0 at the bottom and levels from 1, so segment 2 means level 3 and
        // segment 8 level 9.
        FXvfb.MovePointer(SegmentX, SegmentY(2));
        FXvfb.PressButton(TButton::Left);
        EXPECT_TRUE(showsLevel(3)) << "a press on segment 2 did not set level 3";
        FXvfb.GlidePointer(SegmentX, SegmentY(2), SegmentX, SegmentY(8));
        EXPECT_TRUE(showsLevel(9)) << "dragging to segment 8 did not set level 9";
        FXvfb.ReleaseButton(TButton::Left);
        FXvfb.TypeKey(XK_Up);
        EXPECT_TRUE(showsLevel(10)) << "Up did not redraw the gauge at level 10";

        // The 9 from the drag plus one Up: pointer and keys change the same level, and that level
        // is saved.
        EXPECT_EQ(PrefValue(SettingsAfterCtrlQ(pid), "Rate"), "10");
    }

} // namespace
} // namespace E2e
