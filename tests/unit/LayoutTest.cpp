#include "FormFixture.h"

namespace {

struct TLayoutCase {
    TSize Screen;
    int MaxLamps;
    int RowLeft;
    int LastLeft;
    int BarTop;
};

class LayoutTest : public FormTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(LayoutTest, RowAndBarFollowTheScreen)
{
    const TLayoutCase& expected = GetParam();
    Create(expected.Screen);
    const int width = expected.Screen.Width;
    EXPECT_EQ(Form->ControlState().MaxLampCount, expected.MaxLamps);
    EXPECT_EQ(Form->ControlState().LampCount, expected.MaxLamps);
    EXPECT_EQ(IdleBarOnScreen(), (TRect{0, expected.BarTop, width, expected.BarTop + 50}));
    // All lamps lit show the row: its left edge, its span and a gap of 10 between lamps.
    Form->ShowAllLamps(); // straight onto the screen, until the next paint
    const std::vector<int> lefts = LitLampLeftsOnScreen(Form->Screen(), expected.BarTop + 5 + 19);
    ASSERT_EQ(int(lefts.size()), expected.MaxLamps);
    EXPECT_EQ(lefts.front(), expected.RowLeft);
    EXPECT_EQ(lefts.back(), expected.LastLeft);
    for (std::size_t i = 1; i < lefts.size(); ++i)
        EXPECT_EQ(lefts[i] - lefts[i - 1], LampSize + 10) << "lamp " << i;
    // The close box fills the top-right corner's 24x24 when the pointer comes there.
    MoveTo(width - 1, 0);
    Form->FormPaint();
    EXPECT_EQ(InkedBounds(Form->Screen(), {width - 60, 0, width, 60}), (TRect{width - 24, 0, width, 24}));
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(TLayoutCase{{1920, 1080}, 38, 15, 1865, 515},
                                           TLayoutCase{{1366, 768}, 27, 13, 1313, 359},
                                           TLayoutCase{{1024, 768}, 20, 17, 967, 359}));

TEST_F(FormTest, FiveLampsSpreadAcrossTheRow)
{
    Create();
    ASSERT_TRUE(Form->ChangeLampCount(5));
    Form->ShowAllLamps(); // straight onto the screen, until the next paint
    // Cells 520..560 high: their centre row is 539, and no lamp shows on the rows beside them.
    EXPECT_EQ(LitLampLeftsOnScreen(Form->Screen(), 539), (std::vector<int>{15, 477, 939, 1401, 1863}));
    EXPECT_EQ(InkedBounds(Form->Screen(), {1, 516, 1919, 564}).Top, 520 + 2);
}

TEST_F(FormTest, MenuAndGaugeLayoutIsFixed)
{
    Create();
    EXPECT_EQ(Form->ButtonRect(TMenuButton::Exit), (TRect{16, 8, 56, 28}));
    EXPECT_EQ(Form->ButtonRect(TMenuButton::AllOn), (TRect{192, 8, 232, 28}));
    EXPECT_EQ(Form->ButtonRect(TMenuButton::Version), (TRect{236, 8, 324, 28}));
    // The gauge's segments answer a press inside them, corner to corner, and none beside them:
    // the highest level at the top.
    struct TPress {
        TPoint At;
        int Level; // 0: the level stays
    };
    const TPress presses[] = {{{110, 38}, 10}, {{139, 47}, 10}, {{110, 146}, 1}, {{139, 155}, 1}, {{125, 50}, 9},
                              {{109, 40}, 0},  {{140, 40}, 0},  {{125, 37}, 0},  {{125, 49}, 0},  {{125, 156}, 0}};
    for (const TPress& press : presses) {
        SCOPED_TRACE(::testing::Message() << press.At.X << "," << press.At.Y);
        Create();
        Form->FormKeyDown(TKey::R, {.Ctrl = true});
        Host.Pointer = press.At;
        Form->FormMouseDown(TMouseButton::Left, {}, press.At.X, press.At.Y);
        Form->FormMouseUp(TMouseButton::Left, {}, press.At.X, press.At.Y);
        EXPECT_EQ(Form->ControlState().SpeedLevel, press.Level == 0 ? DefaultSpeedLevel : press.Level);
    }
    Create();
    EXPECT_EQ(Form->ControlState().SpeedLevel, DefaultSpeedLevel);
    Form->ToggleRun();
    EXPECT_EQ(TicksToNextStep(), 9);
}

// Screens far from the usual must lay out, sweep, paint and take input without a fault.
TEST_F(FormTest, OddScreensNeverFault)
{
    const TSize screens[] = {{0, 0}, {1, 1}, {39, 20}, {60, 90}, {260, 100}, {7680, 100}, {3, 4000}};
    for (const TSize screen : screens) {
        SCOPED_TRACE(::testing::Message() << screen.Width << "x" << screen.Height);
        Create(screen);
        Form->FormPaint();
        Form->ToggleRun();
        Tick(200);
        Form->FormPaint();
        MoveTo(10, 10);
        MoveTo(screen.Width - 1, 0);
        Form->FormKeyDown(TKey::R, {.Ctrl = true});
        Tick(20);
        Form->ToggleRun();
        Form->ShowAllLamps();
        Form->FormMouseDown(TMouseButton::Left, {}, 1, screen.Height / 2);
        MoveTo(1, screen.Height);
        Form->FormMouseUp(TMouseButton::Left, {}, 1, screen.Height);
        EXPECT_EQ(Form->Screen().Width(), screen.Width);
    }
}

} // namespace
