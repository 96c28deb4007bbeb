#include "FormFixture.h"
#include "tests/support/FormProbe.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

#include <functional>

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

constexpr TPoint Away{960, 300};

class InputTest : public ProbeFormTest {
protected:
    void SetUp() override { Create(); }

    TRect Button(int i) const { return Form->FButtonRects[std::size_t(i)]; }
    TPoint Centre(const TRect& rect) const { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
    using ProbeFormTest::Click;
    using ProbeFormTest::MoveTo;
    void MoveTo(TPoint p) { ProbeFormTest::MoveTo(p.X, p.Y); }
    void Click(TPoint p) { ProbeFormTest::Click(p.X, p.Y); }
    void Press(int x, int y)
    {
        Host.Pointer = {x, y};
        Form->FormMouseDown(TMouseButton::Left, {}, x, y);
    }
    void Release(int x, int y) { Form->FormMouseUp(TMouseButton::Left, {}, x, y); }
    // Screen pixels along a button's top edge, where its highlight frame lies.
    std::vector<TColor> TopEdge(int i) const
    {
        std::vector<TColor> pixels;
        for (int x = Button(i).Left; x < Button(i).Right; ++x)
            pixels.push_back(Form->Screen().Pixel(x, Button(i).Top));
        return pixels;
    }
};

struct TKeyCase {
    const char* Name;
    std::function<void(TFormProbe&, TFakeHost&)> Setup;
    TKey Key;
    TShiftState Shift;
    // Expected afterwards
    bool Running;
    bool GaugeShown;
    bool MenuShown;
    int SpeedLevel;
    int SettingsRuns;
    int VersionRuns;
    int CloseRequests;
};

class KeyTest : public InputTest, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(KeyTest, KeysActWhenTheirConditionHolds)
{
    const TKeyCase& c = GetParam();
    int settingsRuns = 0;
    int versionRuns = 0;
    Host.SettingsDialog = [&](TLampSettings&) {
        ++settingsRuns;
        return false;
    };
    Host.VersionDialog = [&] { ++versionRuns; };
    Host.Pointer = Away;
    c.Setup(*Form, Host);

    Form->FormKeyDown(c.Key, c.Shift);

    EXPECT_EQ(Form->FRunning, c.Running);
    EXPECT_EQ(Form->FGaugeShown, c.GaugeShown);
    EXPECT_EQ(Form->FMenuShown, c.MenuShown);
    EXPECT_EQ(Form->FSpeedLevel, c.SpeedLevel);
    EXPECT_EQ(Form->FStepPeriod, SpeedPeriods[std::size_t(c.SpeedLevel)]);
    EXPECT_EQ(settingsRuns, c.SettingsRuns);
    EXPECT_EQ(versionRuns, c.VersionRuns);
    EXPECT_EQ(Host.CloseRequests, c.CloseRequests);
}

const auto Idle = [](TFormProbe&, TFakeHost&) {};
const auto Running = [](TFormProbe& form, TFakeHost&) { form.ToggleRun(); };
const auto MenuShown = [](TFormProbe& form, TFakeHost&) { form.DrawMenu(); };
const auto GaugeShown = [](TFormProbe& form, TFakeHost&) { form.FormKeyDown(TKey::R, {.Ctrl = true}); };
const auto AtLevel = [](int level) {
    return [level](TFormProbe& form, TFakeHost&) {
        while (form.FSpeedLevel != level)
            form.FormKeyDown(form.FSpeedLevel < level ? TKey::Up : TKey::Down, {});
    };
};
const auto PointerOverButton = [](int button) {
    return [button](TFormProbe& form, TFakeHost& host) {
        host.Pointer = {form.FButtonRects[std::size_t(button)].Left + 2, 10};
    };
};
constexpr TShiftState Plain{};
constexpr TShiftState Ctrl{.Ctrl = true};
constexpr TShiftState ShiftAlt{.Shift = true, .Alt = true};
constexpr TShiftState CtrlShiftAlt{.Shift = true, .Ctrl = true, .Alt = true};

INSTANTIATE_TEST_SUITE_P(
    Table, KeyTest,
    ::testing::Values(
        // name, setup, key, shift -> running, gauge, menu, level, settings, version, close
        TKeyCase{"UpRaisesTheLevel", Idle, TKey::Up, Plain, false, false, false, 7, 0, 0, 0},
        TKeyCase{"UpIgnoresModifiers", Idle, TKey::Up, CtrlShiftAlt, false, false, false, 7, 0, 0, 0},
        TKeyCase{"UpStopsAtTen", AtLevel(10), TKey::Up, Plain, false, false, false, 10, 0, 0, 0},
        TKeyCase{"DownLowersTheLevel", Idle, TKey::Down, ShiftAlt, false, false, false, 5, 0, 0, 0},
        TKeyCase{"DownStopsAtOne", AtLevel(1), TKey::Down, Plain, false, false, false, 1, 0, 0, 0},
        TKeyCase{"UpWhileRunning", Running, TKey::Up, Plain, true, false, false, 7, 0, 0, 0},
        TKeyCase{"UpRedrawsTheShownGauge", GaugeShown, TKey::Up, Plain, false, true, true, 7, 0, 0, 0},
        TKeyCase{"CtrlSStarts", Idle, TKey::S, Ctrl, true, false, false, 6, 0, 0, 0},
        TKeyCase{"CtrlSStops", Running, TKey::S, Ctrl, false, false, false, 6, 0, 0, 0},
        TKeyCase{"CtrlSWithShiftStillStarts", Idle, TKey::S, CtrlShiftAlt, true, false, false, 6, 0, 0, 0},
        TKeyCase{"SWithoutCtrlDoesNothing", Idle, TKey::S, ShiftAlt, false, false, false, 6, 0, 0, 0},
        TKeyCase{"CtrlSWithTheMenuShownDoesNothing", MenuShown, TKey::S, Ctrl, false, false, true, 6, 0, 0, 0},
        TKeyCase{"CtrlQCloses", Running, TKey::Q, Ctrl, true, false, false, 6, 0, 0, 1},
        TKeyCase{"CtrlQClosesWithTheMenuShown", MenuShown, TKey::Q, Ctrl, false, false, true, 6, 0, 0, 1},
        TKeyCase{"CtrlOOpensSettings", Idle, TKey::O, Ctrl, false, false, false, 6, 1, 0, 0},
        TKeyCase{"CtrlOWhileRunningDoesNothing", Running, TKey::O, Ctrl, true, false, false, 6, 0, 0, 0},
        TKeyCase{"CtrlOWithTheMenuShownDoesNothing", MenuShown, TKey::O, Ctrl, false, false, true, 6, 0, 0, 0},
        TKeyCase{"CtrlVOpensVersionWhileRunning", Running, TKey::V, Ctrl, true, false, false, 6, 0, 1, 0},
        TKeyCase{"CtrlVWithTheMenuShownDoesNothing", MenuShown, TKey::V, Ctrl, false, false, true, 6, 0, 0, 0},
        TKeyCase{"CtrlRShowsMenuAndGauge", Idle, TKey::R, Ctrl, false, true, true, 6, 0, 0, 0},
        TKeyCase{"CtrlRWithThePointerOverSpeed", PointerOverButton(2), TKey::R, Ctrl, false, true, true, 6, 0, 0, 0},
        TKeyCase{"CtrlRWithThePointerOverAnotherButton", PointerOverButton(3), TKey::R, Ctrl, false, false, false, 6, 0,
                 0, 0},
        TKeyCase{"CtrlRHidesTheGaugeAndMenu", GaugeShown, TKey::R, Ctrl, false, false, false, 6, 0, 0, 0},
        TKeyCase{"CtrlRWithTheMenuShownDoesNothing", MenuShown, TKey::R, Ctrl, false, false, true, 6, 0, 0, 0},
        TKeyCase{"OtherKeysDoNothing", Idle, TKey::Other, Ctrl, false, false, false, 6, 0, 0, 0}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST_F(InputTest, BarDragStopsAtItsLimitsAndTheNewTopIsSaved)
{
    Form->FormPaint();
    Press(700, 540); // 25 below the bar's top
    EXPECT_TRUE(Form->FDraggingBar);
    EXPECT_EQ(Host.Cursor, TCursorOverride::ClosedHand);
    const int tops[][2] = {{62, 37}, {61, 37}, {0, 37}, {1054, 1029}, {1055, 1029}, {5000, 1029}, {425, 400}};
    for (const auto& [pointerY, expectedTop] : tops) {
        MoveTo(700, pointerY);
        EXPECT_EQ(Form->FBarTop, expectedTop) << pointerY;
        EXPECT_EQ(Form->FBarRect, (TRect{0, expectedTop, 1920, expectedTop + 50}));
    }
    // Only the last XOR frame remains on the screen.
    EXPECT_EQ(Form->Screen().Pixel(960, 400), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(960, 449), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(960, 37), Black);
    EXPECT_EQ(Form->Screen().Pixel(960, 1029), Black);
    Release(700, 425);
    EXPECT_FALSE(Form->FDraggingBar);
    EXPECT_EQ(Host.Cursor, TCursorOverride::OpenHand);
    Form->FormClose();
    EXPECT_NE(Dir.Read("Vislamp.ini").find("Pos=400" + std::string(NativeLineEnding())), std::string::npos);
}

TEST_F(InputTest, TheBarCannotBeDraggedWhileRunning)
{
    Form->ToggleRun();
    Press(700, 540);
    MoveTo(700, 300);
    EXPECT_FALSE(Form->FDraggingBar);
    EXPECT_EQ(Form->FBarTop, 515);
}

TEST_F(InputTest, HoverHighlightMovesByXorWithoutATrace)
{
    Form->FormPaint();
    const std::vector<TColor> clean0 = TopEdge(0);
    MoveTo(Centre(Button(0)));
    EXPECT_EQ(Form->FHoverButton, TMenuButton::Exit);
    EXPECT_EQ(TopEdge(0)[1], Yellow);
    EXPECT_EQ(TopEdge(0)[0], clean0[0]); // rounded corner left out
    MoveTo(Centre(Button(5)));
    EXPECT_EQ(Form->FHoverButton, TMenuButton::Version);
    EXPECT_EQ(TopEdge(0), clean0);
    EXPECT_EQ(TopEdge(5)[1], Yellow);
    // Between buttons the highlight stays where it is.
    MoveTo(58, 18);
    EXPECT_EQ(Form->FHoverButton, TMenuButton::Version);
    EXPECT_EQ(TopEdge(5)[1], Yellow);
}

TEST_F(InputTest, MenuAppearsAndLeavesWithThePointer)
{
    MoveTo(Centre(Button(1)));
    EXPECT_TRUE(Form->FMenuShown);
    EXPECT_EQ(Host.RepaintRequests, 1);
    Form->FormPaint();
    EXPECT_EQ(Form->FPaintState, TPaintState::Menu);
    MoveTo(Away);
    EXPECT_FALSE(Form->FMenuShown);
    EXPECT_EQ(Form->FHoverButton, TMenuButton::None);
    Form->FormPaint(); // state 1 copies the now empty menu area once more
    EXPECT_EQ(Form->FPaintState, TPaintState::Whole);
    EXPECT_EQ(Form->Screen().Pixel(Centre(Button(1)).X, Centre(Button(1)).Y), Black);
}

// Onto another monitor or a window above: as if the pointer had gone where no rectangle is.
TEST_F(InputTest, LeavingTheWindowHidesWhatThePointerShowed)
{
    struct TLeaveCase {
        const char* Name;
        std::function<void()> Show;
        bool Painted = true; // the repaints it asked for have run
    };
    const TPoint gauge{Form->FGaugeSegRects[4].Left + 5, Form->FGaugeSegRects[4].Top + 5};
    const auto run = [&] {
        Form->ToggleRun();
        Form->FormPaint();
        Form->FormPaint();
    };
    const TLeaveCase cases[] = {
        {"menu with a highlight", [&] { MoveTo(Centre(Button(3))); }},
        {"menu while running",
         [&] {
             run();
             MoveTo(Centre(Button(1)));
         }},
        {"highlight drawn while running, its repaint not yet run",
         [&] {
             run();
             MoveTo(Centre(Button(1)));
         },
         false},
        {"close box", [&] { MoveTo(1910, 5); }},
        {"menu and close box",
         [&] {
             MoveTo(Centre(Button(0)));
             Form->FormPaint();
             MoveTo(1910, 5);
         }},
        {"gauge, pointer over it",
         [&] {
             MoveTo(Centre(Button(2)));
             Click(Centre(Button(2)));
             Form->FormPaint();
             MoveTo(gauge);
         }},
    };
    for (const TLeaveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Create();
        Form->FormPaint();
        c.Show();
        if (c.Painted) {
            Form->FormPaint();
            Form->FormPaint();
        }
        ASSERT_TRUE(Form->FMenuShown || Form->FCloseBoxShown);
        Host.Pointer = {-1, -1};
        const int requests = Host.RepaintRequests;
        Form->FormMouseLeave();
        EXPECT_FALSE(Form->FMenuShown || Form->FCloseBoxShown || Form->FGaugeShown);
        EXPECT_EQ(Form->FHoverButton, TMenuButton::None);
        EXPECT_EQ(Host.RepaintRequests, requests + 1);
        Form->FormPaint();
        for (const TRect& area : {Form->FMenuRect, Form->FGaugeRect, Form->FCloseBoxRect})
            for (int y = area.Top; y < area.Bottom; ++y)
                for (int x = area.Left; x < area.Right; ++x)
                    ASSERT_EQ(Form->Screen().Pixel(x, y), Black) << x << "," << y;
    }
}

TEST_F(InputTest, LeavingWithNothingShownRepaintsNothingAndDropsTheHand)
{
    Form->FormPaint();
    MoveTo(700, 540);
    ASSERT_EQ(Host.Cursor, TCursorOverride::OpenHand);
    const int requests = Host.RepaintRequests;
    Host.Pointer = {-1, -1};
    Form->FormMouseLeave();
    EXPECT_EQ(Host.Cursor, TCursorOverride::None);
    EXPECT_EQ(Host.RepaintRequests, requests);
}

TEST_F(InputTest, ClickOnStartRunsAndOnCloseBoxExits)
{
    MoveTo(Centre(Button(1)));
    Click(Centre(Button(1)));
    EXPECT_TRUE(Form->FRunning);
    EXPECT_TRUE(Form->FMenuShown); // redrawn, now reading Stop
    EXPECT_EQ(Form->FHoverButton, TMenuButton::StartStop);
    EXPECT_EQ(Form->LitLamp(), 0);
    Click(Centre(Button(1)));
    EXPECT_FALSE(Form->FRunning);
    MoveTo(1910, 10);
    Click({1910, 10});
    EXPECT_EQ(Host.CloseRequests, 1);
}

TEST_F(InputTest, SettingsAndAllOnAreInertWhileRunning)
{
    bool settingsOpened = false;
    Host.SettingsDialog = [&](TLampSettings&) {
        settingsOpened = true;
        return true;
    };
    Form->ToggleRun();
    for (int button : {3, 4}) {
        MoveTo(Centre(Button(button)));
        EXPECT_EQ(Form->FHoverButton, TMenuButton::None);
        Form->FormPaint();
        const TBitmap screenBefore = Form->Screen();
        Click(Centre(Button(button)));
        EXPECT_TRUE(std::equal(screenBefore.Bits(), screenBefore.Bits() + 1920 * 1080, Form->Screen().Bits()));
    }
    EXPECT_FALSE(settingsOpened);
}

TEST_F(InputTest, GaugeFollowsAPressedPointerAndHidesWhenLeft)
{
    Click(Centre(Button(2)));
    ASSERT_FALSE(Form->FGaugeShown); // the menu was not shown, so the click did nothing
    MoveTo(Centre(Button(2)));
    Click(Centre(Button(2)));
    ASSERT_TRUE(Form->FGaugeShown);
    const TRect level9 = Form->FGaugeSegRects[8];
    Press(level9.Left + 3, level9.Top + 3);
    EXPECT_EQ(Form->FSpeedLevel, 9);
    const TRect level2 = Form->FGaugeSegRects[1];
    MoveTo(level2.Left + 3, level2.Top + 3);
    EXPECT_EQ(Form->FSpeedLevel, 2);
    EXPECT_EQ(Form->FStepPeriod, 400);
    Release(level2.Left + 3, level2.Top + 3);
    MoveTo(level9.Left + 3, level9.Top + 3); // not pressed: no change
    EXPECT_EQ(Form->FSpeedLevel, 2);
    MoveTo(Away);
    EXPECT_FALSE(Form->FGaugeShown);
    EXPECT_FALSE(Form->FMenuShown);
}

TEST_F(InputTest, CursorShowsAnOpenHandOverTheIdleBarOnly)
{
    MoveTo(500, 530);
    EXPECT_EQ(Host.Cursor, TCursorOverride::OpenHand);
    MoveTo(500, 100);
    EXPECT_EQ(Host.Cursor, TCursorOverride::None);
}

TEST_F(InputTest, OtherButtonsDoNothing)
{
    Form->FormMouseDown(TMouseButton::Right, {}, 700, 540);
    EXPECT_FALSE(Form->FDraggingBar);
    EXPECT_FALSE(Form->FButtonDown);
}

TEST_F(InputTest, DialogsRunWithTheWindowOffTopAndRecomputeTheGapOnOk)
{
    Host.SettingsDialog = [&](TLampSettings& settings) {
        EXPECT_EQ(Host.StayOnTopChanges, std::vector<TStayOnTop>{TStayOnTop::Off});
        settings.Count = 5;
        return true;
    };
    Form->OpenSettings();
    EXPECT_EQ(Host.StayOnTopChanges, (std::vector<TStayOnTop>{TStayOnTop::Off, TStayOnTop::On}));
    EXPECT_EQ(Form->FLampGap, 422);
    EXPECT_EQ(Form->FPaintState, TPaintState::Whole);

    Host.VersionDialog = [&] {
        EXPECT_TRUE(Form->FAboutOpen);
        throw TException("boom");
    };
    EXPECT_THROW(Form->OpenVersion(), TException);
    EXPECT_FALSE(Form->FAboutOpen);
    EXPECT_EQ(Host.StayOnTopChanges.back(), TStayOnTop::On);
}

} // namespace
