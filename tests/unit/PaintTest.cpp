#include "FormFixture.h"

namespace {

enum class TPlace { Menu, CloseBox, Elsewhere };
enum class TRegionName { Buffer, Menu, Bar, CloseBox };

struct TPaintCase {
    int State;
    TPlace Place;
    bool Running;
    bool MenuShown;
    bool GaugeShown;
    bool AboutOpen;
    int NextState;
    std::vector<TRegionName> Copied;
};

class PaintStateTest : public FormTest, public ::testing::WithParamInterface<TPaintCase> {
protected:
    TRect RectOf(TRegionName region) const
    {
        switch (region) {
        case TRegionName::Menu: return Form->FMenuRect;
        case TRegionName::Bar: return Form->FBarRect;
        case TRegionName::CloseBox: return Form->FCloseBoxRect;
        default: return {0, 0, 1920, 1080};
        }
    }
};

TEST_P(PaintStateTest, PointerAndFlagsDecideTheNextStateAndTheCopiesOfThisOne)
{
    const TPaintCase& c = GetParam();
    Create();
    const TPoint places[] = {{20, 20}, {1900, 10}, {960, 300}};
    Host.Pointer = places[int(c.Place)];
    Form->FPaintState = TPaintState(c.State);
    Form->FRunning = c.Running;
    Form->FMenuShown = c.MenuShown;
    Form->FGaugeShown = c.GaugeShown;
    Form->FAboutOpen = c.AboutOpen;
    Form->TakeChanges();

    Form->FormPaint();

    EXPECT_EQ(int(Form->FPaintState), c.NextState);
    std::vector<TRect> expected;
    for (TRegionName region : c.Copied)
        expected.push_back(RectOf(region));
    if (!c.Running && !c.GaugeShown)
        expected.push_back(Form->FBarRect); // the idle frame
    EXPECT_EQ(Form->TakeChanges(), expected);
}

using R = TRegionName;
constexpr TPlace Menu = TPlace::Menu, Close = TPlace::CloseBox, Away = TPlace::Elsewhere;

INSTANTIATE_TEST_SUITE_P(
    Table, PaintStateTest,
    ::testing::Values(
        // state, place, running, menu, gauge, about -> next, copied
        TPaintCase{0, Menu, false, false, false, false, 1, {R::Buffer}},
        TPaintCase{0, Menu, true, false, false, false, 3, {R::Buffer}},
        TPaintCase{0, Menu, false, false, true, false, 0, {R::Buffer}},
        TPaintCase{0, Menu, true, false, false, true, 0, {R::Buffer}},
        TPaintCase{0, Close, false, false, false, false, 4, {R::Buffer}},
        TPaintCase{0, Close, true, false, false, true, 5, {R::Buffer}},
        TPaintCase{0, Away, true, false, false, false, 2, {R::Buffer}},
        TPaintCase{0, Away, true, true, false, false, 0, {R::Buffer}},
        TPaintCase{0, Away, true, false, true, false, 0, {R::Buffer}},
        TPaintCase{0, Away, true, false, false, true, 0, {R::Buffer}},
        TPaintCase{0, Away, false, false, false, false, 0, {R::Buffer}},
        TPaintCase{1, Menu, false, true, false, false, 1, {R::Menu}},
        TPaintCase{1, Away, false, false, false, false, 0, {R::Menu}},
        TPaintCase{2, Away, true, false, false, false, 2, {R::Bar}},
        TPaintCase{2, Menu, true, true, false, false, 3, {R::Bar}},
        TPaintCase{2, Close, true, false, false, false, 5, {R::Bar}},
        TPaintCase{2, Menu, false, true, false, false, 2, {R::Bar}},
        TPaintCase{3, Away, true, false, false, false, 2, {R::Menu, R::Bar}},
        TPaintCase{3, Menu, true, true, false, false, 3, {R::Menu, R::Bar}},
        TPaintCase{3, Away, false, false, false, false, 3, {R::Menu, R::Bar}},
        TPaintCase{4, Close, false, false, false, false, 4, {R::CloseBox}},
        TPaintCase{4, Away, false, false, false, false, 0, {R::CloseBox}},
        TPaintCase{5, Away, true, false, false, false, 2, {R::CloseBox, R::Bar}},
        TPaintCase{5, Close, true, false, false, false, 5, {R::CloseBox, R::Bar}}));

TEST_F(FormTest, EachStepPresentsOnlyTheBarWhileThePointerRestsElsewhere)
{
    Create();
    Form->ToggleRun();
    Form->FormPaint();
    ASSERT_EQ(Form->FPaintState, TPaintState::Bar);
    for (int step = 0; step < 50; ++step) {
        Form->TakeChanges();
        TicksToNextStep();
        Form->FormPaint();
        ASSERT_EQ(Form->TakeChanges(), std::vector<TRect>{Form->FBarRect});
    }
    // And what reached the screen is what the back buffer holds.
    const TRect bar = Form->FBarRect;
    for (int x = 0; x < 1920; x += 7)
        ASSERT_EQ(Form->Screen().Pixel(x, bar.Top + 25), Form->FBackBuffer.Pixel(x, bar.Top + 25));
}

TEST_F(FormTest, IdleBarIsFramedInYellowUnlessTheGaugeShows)
{
    Dir.Write("Vislamp.ini", "[Pref]\nPos=36\n");
    Create();
    Form->FormPaint();
    const TBitmap& screen = Form->Screen();
    for (int x : {0, 960, 1919}) {
        EXPECT_EQ(screen.Pixel(x, 36), Yellow);
        EXPECT_EQ(screen.Pixel(x, 85), Yellow);
        EXPECT_EQ(screen.Pixel(x, 86), Black);
    }
    EXPECT_EQ(screen.Pixel(0, 60), Yellow);
    EXPECT_EQ(screen.Pixel(1, 60), Black);

    Form->ShowSpeedGauge();
    Form->FormPaint();
    EXPECT_EQ(screen.Pixel(960, 36), Black);
}

TEST_F(FormTest, HoveredButtonGetsARoundedYellowFrame)
{
    Create();
    Form->FHoverButton = TMenuButton::Version;
    Form->FormPaint();
    const TRect button = Form->FButtonRects[5];
    EXPECT_EQ(Form->Screen().Pixel(button.Left + 1, button.Top), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(button.Right - 1, button.Bottom - 2), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(button.Left, button.Top), Black);
    EXPECT_EQ(Form->Screen().Pixel(button.Left + 1, button.Top + 1), Black);
}

} // namespace
