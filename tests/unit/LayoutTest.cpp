#include "FormFixture.h"
#include "tests/support/FormProbe.h"

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

struct TLayoutCase {
    TSize Screen;
    int MaxLamps;
    int RowLeft;
    int RowSpan;
    int BarTop;
};

class LayoutTest : public ProbeFormTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(LayoutTest, RowAndBarFollowTheScreen)
{
    const TLayoutCase& expected = GetParam();
    Create(expected.Screen);
    EXPECT_EQ(Form->FMaxLamps, expected.MaxLamps);
    EXPECT_EQ(Form->FRowLeft, expected.RowLeft);
    EXPECT_EQ(Form->FRowSpan, expected.RowSpan);
    EXPECT_EQ(Form->FBarTop, expected.BarTop);
    EXPECT_EQ(Form->FLampSettings.MaxCount, expected.MaxLamps);
    EXPECT_EQ(Form->FLampSettings.Count, expected.MaxLamps);
    EXPECT_EQ(Form->FLampGap, 10);
    EXPECT_EQ(Form->FBarRect, (TRect{0, expected.BarTop, expected.Screen.Width, expected.BarTop + 50}));
    EXPECT_EQ(Form->FCloseBoxRect, (TRect{expected.Screen.Width - 24, 0, expected.Screen.Width, 24}));
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         ::testing::Values(TLayoutCase{{1920, 1080}, 38, 15, 1810, 515},
                                           TLayoutCase{{1366, 768}, 27, 13, 1260, 359},
                                           TLayoutCase{{1024, 768}, 20, 17, 910, 359}));

TEST_F(ProbeFormTest, FiveLampsSpreadAcrossTheRow)
{
    Create();
    Form->FLampSettings.Count = 5;
    EXPECT_EQ(Form->ComputeLampGap(), 422);
    Form->FLampGap = Form->ComputeLampGap();
    const int expectedLeft[] = {15, 477, 939, 1401, 1863};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Form->LampPosition(i), (TPoint{expectedLeft[i], 520}));
}

TEST_F(ProbeFormTest, MenuAndGaugeLayoutIsFixed)
{
    Create();
    EXPECT_EQ(Form->FButtonRects[0], (TRect{16, 8, 56, 28}));
    EXPECT_EQ(Form->FButtonRects[4], (TRect{192, 8, 232, 28}));
    EXPECT_EQ(Form->FButtonRects[5], (TRect{236, 8, 324, 28}));
    EXPECT_EQ(Form->FGaugeSegRects[9], (TRect{110, 38, 140, 48}));
    EXPECT_EQ(Form->FGaugeSegRects[0], (TRect{110, 146, 140, 156}));
    EXPECT_EQ(Form->FStepPeriod, 90);
}

// Screens far from the usual must lay out, sweep, paint and take input without a fault.
TEST_F(ProbeFormTest, OddScreensNeverFault)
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
