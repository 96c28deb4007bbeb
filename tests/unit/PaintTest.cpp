/*
 * Checks how a paint turns state into copied rectangles and pixels, using a probe form whose
 * internal fields the tests read and set directly. A table drives single paints from chosen states
 * and flags. The other tests run the sweep step by step, or set up one picture and sample its
 * pixels. Most of them follow one path: an event or a field changes the form, FormPaint copies
 * from the back buffer to the screen, and TakeChanges hands over the rectangles presented since it
 * was last called. It must therefore be emptied before the paint under test.
 */
#include "FormFixture.h"
#include "tests/support/FormProbe.h"

#include "toolkit/Canvas.h"

#include <algorithm>

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

// The order matters: the value indexes the table of pointer positions in the test below.
enum class TPlace { Menu, CloseBox, Elsewhere };
enum class TRegionName { Buffer, Menu, Bar, CloseBox };

struct TPaintCase {
    // The paint state on entry, which picks what this paint copies: 0 the whole buffer, 1 the
    // menu, 2 the bar, 3 menu and bar, 4 the close box, 5 close box and bar.
    int State;
    TPlace Place;
    bool Running;
    bool MenuShown;
    bool GaugeShown;
    bool AboutOpen;
    // The state the paint leaves behind, which picks what the following paint copies.
    int NextState;
    // In the order of copying, without the idle frame, which the test adds itself.
    std::vector<TRegionName> Copied;
};

class PaintStateTest : public ProbeFormTest, public ::testing::WithParamInterface<TPaintCase> {
protected:
    TRect RectOf(TRegionName region) const
    {
        switch (region) {
        case TRegionName::Menu: return Form->FMenuRect;
        case TRegionName::Bar: return Form->FBarRect;
        case TRegionName::CloseBox: return Form->FCloseBoxRect;
        // Buffer lands here: the whole of the 1920x1080 screen the tests run on.
        default: return {0, 0, 1920, 1080};
        }
    }
};

// For example, the row from state 2 with the pointer on the menu, running and the menu shown,
// copies the bar alone but leaves state 3, so the menu joins in one paint later.
TEST_P(PaintStateTest, PointerAndFlagsDecideTheNextStateAndTheCopiesOfThisOne)
{
    const TPaintCase& c = GetParam();
    Create();
    const TPoint places[] = {{20, 20}, {1900, 10}, {960, 300}};
    Host.Pointer = places[int(c.Place)];
    // The fields are set after Create, which makes a new form, and without going through the event
    // handlers, so each row gets exactly its own combination.
    Form->FPaintState = TPaintState(c.State);
    Form->FRunning = c.Running;
    Form->FMenuShown = c.MenuShown;
    Form->FGaugeShown = c.GaugeShown;
    Form->FAboutOpen = c.AboutOpen;
    // Only changed pixels are presented: make every copied one a change.
    TCanvas(Form->FBackBuffer).FillRect(Form->FBackBuffer.Bounds(), Rgb(255, 0, 0));
    // Drops what was recorded so far; the list compared below then holds this paint's rectangles
    // alone.
    Form->TakeChanges();

    Form->FormPaint();

    EXPECT_EQ(int(Form->FPaintState), c.NextState);
    std::vector<TRect> expected;
    for (TRegionName region : c.Copied)
        expected.push_back(RectOf(region));
    // The frame is presented after the copies, so the bar can be listed twice: the stopped row in
    // state 3 expects menu, bar, bar.
    if (!c.Running && !c.GaugeShown)
        expected.push_back(Form->FBarRect); // the idle frame
    EXPECT_EQ(Form->TakeChanges(), expected);
}

using R = TRegionName;
constexpr TPlace Menu = TPlace::Menu, Close = TPlace::CloseBox, Away = TPlace::Elsewhere;

// From state 0 with the pointer elsewhere, a running sweep moves on to state 2 only if menu, gauge
// and about box are all closed; any one of them keeps the state at 0.
INSTANTIATE_TEST_SUITE_P(Table, PaintStateTest,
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

// The rectangles cover every pixel that changed on the screen, and each lies in the cell
// of the lamp that went out or of the one that lit.
void ExpectOnlyChangedCells(const TFormProbe& form, const TBitmap& before, const std::vector<TRect>& changes,
                            std::initializer_list<int> lamps)
{
    int area = 0;
    for (const TRect& change : changes) {
        area += change.Width() * change.Height();
        EXPECT_TRUE(std::any_of(lamps.begin(), lamps.end(),
                                [&](int lamp) {
                                    const TPoint cell = form.LampPosition(lamp);
                                    // A change lies inside the cell when intersecting the two
                                    // gives the change back unchanged. A negative index, meaning
                                    // no lamp, accounts for nothing.
                                    return lamp >= 0 && RectAt(cell.X, cell.Y, 40, 40).Intersected(change) == change;
                                }))
            << change.Left << "," << change.Top << " " << change.Width() << "x" << change.Height();
    }
    // Two cells of 40x40, 3200 pixels, is the most one step may present.
    EXPECT_LE(area, 2 * 40 * 40);
    for (int y = 0; y < before.Height(); ++y) {
        // Equal rows are skipped whole, so the slow search per pixel runs only where something
        // differs.
        if (std::equal(before.Row(y), before.Row(y) + before.Width(), form.Screen().Row(y)))
            continue;
        for (int x = 0; x < before.Width(); ++x) {
            const bool covered = std::any_of(changes.begin(), changes.end(), [&](const TRect& r) {
                return r.Contains({x, y});
            });
            ASSERT_TRUE(covered || before.Pixel(x, y) == form.Screen().Pixel(x, y)) << x << "," << y;
        }
    }
}

TEST_F(ProbeFormTest, EachStepPresentsOnlyTheChangedLampCellsWhileThePointerRestsElsewhere)
{
    Create();
    Form->ToggleRun();
    Form->FormPaint();
    ASSERT_EQ(Form->FPaintState, TPaintState::Bar);
    // A row on this screen holds 38 lamps, so 50 steps cannot all light different ones.
    for (int step = 0; step < 50; ++step) {
        Form->TakeChanges();
        const TBitmap before = Form->Screen();
        // Both are read before the tick, while they still name the lamp about to go out and the
        // one about to light.
        const int wentOut = Form->FPrevLamp;
        const int lit = Form->FCurLamp;
        TicksToNextStep();
        Form->FormPaint();
        const std::vector<TRect> changes = Form->TakeChanges();
        // The first step lights lamp 0 again: nothing to present.
        ASSERT_EQ(changes.size(), step == 0 ? 0u : 2u);
        ExpectOnlyChangedCells(*Form, before, changes, {wentOut, lit});
    }
    // And what reached the screen is what the back buffer holds.
    const TRect bar = Form->FBarRect;
    // Steps of 7 pixels sample every 40-wide cell at least five times.
    for (int x = 0; x < 1920; x += 7)
        ASSERT_EQ(Form->Screen().Pixel(x, bar.Top + 25), Form->FBackBuffer.Pixel(x, bar.Top + 25));
}

// A step compares only the lamp cells drawn since the last copy of the bar, as long as nothing
// else was drawn on the screen meanwhile; after that, the whole bar again.
TEST_F(ProbeFormTest, AStepCopiesTheWholeBarAgainAfterAnythingWasDrawnOnTheScreen)
{
    Create();
    Form->ToggleRun();
    Form->FormPaint();
    TicksToNextStep();
    Form->FormPaint();
    ASSERT_EQ(Form->FPaintState, TPaintState::Bar);
    const TRect bar = Form->FBarRect;
    const TRect between{bar.Left + 900, bar.Top + 2, bar.Left + 910, bar.Bottom - 2};
    // Painted on the screen only, not in the back buffer, and away from the cells at the start of
    // the row, so a copy limited to the step's cells would leave the white block standing.
    Form->FScreenCanvas.FillRect(between, White);
    TicksToNextStep();
    Form->FormPaint();
    for (int y = bar.Top; y < bar.Bottom; ++y)
        for (int x = bar.Left; x < bar.Right; ++x)
            ASSERT_EQ(Form->Screen().Pixel(x, y), Form->FBackBuffer.Pixel(x, y)) << x << "," << y;
}

TEST_F(ProbeFormTest, AScreenInLentPixelsShowsWhatItsOwnPixelsWould)
{
    const auto drive = [this] {
        // The first run ends with the pointer on the menu; putting it back before Create makes
        // both runs start alike.
        Host.Pointer = {960, 300};
        Create();
        Form->FormPaint();
        Form->ToggleRun();
        Form->FormPaint();
        for (int step = 0; step < 7; ++step) {
            TicksToNextStep();
            Form->FormPaint();
        }
        MoveTo(20, 20);
        Form->FormPaint();
        return Form->Screen();
    };
    // Set before drive, because the form created there takes up the lent pixels.
    Host.LendsScreenPixels = true;
    const TBitmap lent = drive();
    ASSERT_EQ(Form->Screen().Bits(), Host.LentScreenPixels.data());
    Host.LendsScreenPixels = false;
    const TBitmap own = drive();
    ASSERT_NE(Form->Screen().Bits(), Host.LentScreenPixels.data());
    EXPECT_TRUE(std::equal(lent.Bits(), lent.Bits() + 1920 * 1080, own.Bits()));
}

TEST_F(ProbeFormTest, IdleBarIsFramedInYellowUnlessTheGaugeShows)
{
    Dir.Write("Vislamp.ini", "[Pref]\nPos=36\n");
    Create();
    Form->FormPaint();
    const TBitmap& screen = Form->Screen();
    // Pos=36 puts the bar on rows 36 to 85, so row 86 is already outside. The frame is one pixel
    // thick: column 0 is yellow, column 1 black.
    for (int x : {0, 960, 1919}) {
        EXPECT_EQ(screen.Pixel(x, 36), Yellow);
        EXPECT_EQ(screen.Pixel(x, 85), Yellow);
        EXPECT_EQ(screen.Pixel(x, 86), Black);
    }
    EXPECT_EQ(screen.Pixel(0, 60), Yellow);
    EXPECT_EQ(screen.Pixel(1, 60), Black);

    Form->ShowSpeedGauge();
    Form->FormPaint();
    // Column 960 is far right of the gauge panel, so black here means the frame is gone, not
    // covered.
    EXPECT_EQ(screen.Pixel(960, 36), Black);
}

TEST_F(ProbeFormTest, HoveredButtonGetsARoundedYellowFrame)
{
    Create();
    // Set directly, without moving the pointer, so the menu stays hidden and no caption disturbs
    // the samples.
    Form->FHoverButton = TMenuButton::Version;
    Form->FormPaint();
    const TRect button = Form->FButtonRects[5];
    EXPECT_EQ(Form->Screen().Pixel(button.Left + 1, button.Top), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(button.Right - 1, button.Bottom - 2), Yellow);
    // The corner pixel stays black while its neighbour on the top edge is yellow, which is the
    // rounding.
    EXPECT_EQ(Form->Screen().Pixel(button.Left, button.Top), Black);
    EXPECT_EQ(Form->Screen().Pixel(button.Left + 1, button.Top + 1), Black);
}

} // namespace
