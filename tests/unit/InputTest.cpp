/*
 * Drives the form through its key and mouse handlers against a fake host, then checks painted
 * pixels, the cursor, repaint and close requests, and the saved settings. The fixture creates the
 * form before a test and offers helpers that turn button and gauge rectangles into pointer
 * positions and read the screen back. Keys run from one table: a setup puts the form in a state,
 * one key goes down and seven outcomes are compared. Mouse tests follow the order of real use,
 * since menu buttons react only once a pointer move has shown the menu. Some drawing happens in
 * the handlers and some in FormPaint, so it matters whether a check paints first.
 */
#include "FormFixture.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

#include <functional>

namespace {

// Over nothing that reacts to the pointer: below the menu row, right of the gauge and above the
// idle bar, whose top is at 515.
constexpr TPoint Away{960, 300};

class InputTest : public FormTest {
protected:
    void SetUp() override { Create(); }

    // The index is cast straight to TMenuButton, so the tests depend on the order of that enum: 1
    // starts and stops the run, 2 opens the gauge, 3 and 4 are the two that are inert while
    // running.
    TRect Button(int i) const { return Form->ButtonRect(TMenuButton(i)); }
    // Segment k of the gauge (0 the lowest), where a press sets level k + 1.
    static TRect Segment(int k) { return {110, 38 + 12 * (9 - k), 140, 48 + 12 * (9 - k)}; }
    int Level() const { return Form->ControlState().SpeedLevel; }
    // Read from the cursor alone: a press on the idle bar sets the closed hand, and the release
    // turns it back into the open one.
    bool Dragging() const { return Host.Cursor == TCursorOverride::ClosedHand; }
    // What the painted screen shows: the menu (the first caption), the gauge's panel, the
    // close box, and the highlight frame on a button.
    bool MenuShown()
    {
        // Painting first brings the screen up to the form's state, so this check changes the
        // screen as well as reading it. A test of what a handler drew by itself must read the
        // pixels directly, as the hover test does through TopEdge.
        Form->FormPaint();
        return Form->Screen().Pixel(Centre(Button(0)).X, Centre(Button(0)).Y) == White;
    }
    bool GaugeShown()
    {
        Form->FormPaint();
        return Form->Screen().Pixel(104, 30) == GaugePanelColor;
    }
    bool CloseBoxShown()
    {
        Form->FormPaint();
        return Form->Screen().Pixel(1896, 0) == Rgb(97, 0, 0);
    }
    bool Highlighted(int i)
    {
        Form->FormPaint();
        // Index 1 and not 0, because the frame leaves out the corner pixel.
        return TopEdge(i)[1] == Yellow;
    }
    TPoint Centre(const TRect& rect) const { return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2}; }
    using FormTest::Click;
    using FormTest::MoveTo;
    // Declaring these overloads would hide the base's x, y versions, which the two using
    // declarations keep visible.
    void MoveTo(TPoint p) { FormTest::MoveTo(p.X, p.Y); }
    void Click(TPoint p) { FormTest::Click(p.X, p.Y); }
    void Press(int x, int y)
    {
        // The host's pointer is set before the handler runs, so a handler that asks the host sees
        // the same place as the event. Release leaves it alone, so move there first.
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

// Rows fill this by position, so a field added or moved here shifts the values in the whole table.
// Name becomes part of the test's name and must be unique, with only letters, digits or
// underscores.
struct TKeyCase {
    const char* Name;
    std::function<void(TVislampForm&, TFakeHost&)> Setup;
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
        // False means the dialog was not confirmed, so a run of it is counted without new settings
        // coming into play.
        return false;
    };
    Host.VersionDialog = [&] { ++versionRuns; };
    // Set before Setup, so that a setup can still put the pointer somewhere else.
    Host.Pointer = Away;
    c.Setup(*Form, Host);

    Form->FormKeyDown(c.Key, c.Shift);

    EXPECT_EQ(Running(), c.Running);
    EXPECT_EQ(GaugeShown(), c.GaugeShown);
    EXPECT_EQ(MenuShown(), c.MenuShown);
    EXPECT_EQ(Level(), c.SpeedLevel);
    EXPECT_EQ(settingsRuns, c.SettingsRuns);
    EXPECT_EQ(versionRuns, c.VersionRuns);
    EXPECT_EQ(Host.CloseRequests, c.CloseRequests);
}

const auto Idle = [](TVislampForm&, TFakeHost&) {};
// Running, MenuShown and GaugeShown are also members of the fixture. Inside a test body the name
// finds the member; in the table below, at namespace scope, it finds these setups.
const auto Running = [](TVislampForm& form, TFakeHost&) { form.ToggleRun(); };
const auto MenuShown = [](TVislampForm& form, TFakeHost& host) {
    host.Pointer = {2, 2};
    form.FormMouseMove({}, 2, 2);
};
// Ctrl+R toggles, so this relies on a gauge that is still hidden and a pointer over no button. A
// row that sends Ctrl+R after it tests the hiding.
const auto GaugeShown = [](TVislampForm& form, TFakeHost&) { form.FormKeyDown(TKey::R, {.Ctrl = true}); };
// The level is captured by value because the returned setup runs long after this call has ended.
const auto AtLevel = [](int level) { return [level](TVislampForm& form, TFakeHost&) { form.ChangeSpeed(level); }; };
const auto PointerOverButton = [](int button) {
    return [button](TVislampForm& form, TFakeHost& host) {
        // Only the host's pointer moves and no mouse event is sent, so the menu stays hidden. The
        // Ctrl+R rows thus show that the key handler asks the host where the pointer is.
        host.Pointer = {form.ButtonRect(TMenuButton(button)).Left + 2, 10};
    };
};
constexpr TShiftState Plain{};
constexpr TShiftState Ctrl{.Ctrl = true};
constexpr TShiftState ShiftAlt{.Shift = true, .Alt = true};
constexpr TShiftState CtrlShiftAlt{.Shift = true, .Ctrl = true, .Alt = true};

// The form starts at level 6, so 7 means one step up, 5 one step down, and 6 that the key left the
// speed alone. The last argument builds each test's name from its row.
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
    EXPECT_EQ(Host.Cursor, TCursorOverride::ClosedHand);
    // The drag frame, XORed onto the screen, stands where the bar would: its top and bottom.
    const auto frameAt = [&](int top) {
        return Form->Screen().Pixel(960, top) == Yellow && Form->Screen().Pixel(960, top + 49) == Yellow;
    };
    // The grip stays 25 below the top, so pointer 425 gives 400. Pointer 61 would give 36 and is
    // held at 37; 1055 would give 1030 and is held at 1029. The values on both sides of each limit
    // catch an error of one, and 5000 a pointer far outside.
    const int tops[][2] = {{62, 37}, {61, 37}, {0, 37}, {1054, 1029}, {1055, 1029}, {5000, 1029}, {425, 400}};
    for (const auto& [pointerY, expectedTop] : tops) {
        MoveTo(700, pointerY);
        EXPECT_TRUE(frameAt(expectedTop)) << pointerY;
    }
    // Only the last XOR frame remains on the screen.
    EXPECT_EQ(Form->Screen().Pixel(960, 400), Yellow);
    EXPECT_EQ(Form->Screen().Pixel(960, 449), Yellow);
    // The frame stood at both limits during the drag. A second XOR must have taken it away there,
    // or yellow would remain.
    EXPECT_EQ(Form->Screen().Pixel(960, 37), Black);
    EXPECT_EQ(Form->Screen().Pixel(960, 1029), Black);
    Release(700, 425);
    EXPECT_EQ(Host.Cursor, TCursorOverride::OpenHand);
    EXPECT_EQ(IdleBarOnScreen(), (TRect{0, 400, 1920, 450}));
    Form->FormClose();
    // Closing the form writes the file. The line ending is part of the search, so a value such as
    // 4000 would not match.
    EXPECT_NE(Dir.Read("Vislamp.ini").find("Pos=400" + std::string(NativeLineEnding())), std::string::npos);
}

TEST_F(InputTest, TheBarCannotBeDraggedWhileRunning)
{
    Form->ToggleRun();
    Press(700, 540);
    MoveTo(700, 300);
    EXPECT_FALSE(Dragging());
    Form->ToggleRun();
    // Had the press taken hold, the move to 300 would have carried the top to 275.
    EXPECT_EQ(IdleBarTopOnScreen(), 515);
}

TEST_F(InputTest, HoverHighlightMovesByXorWithoutATrace)
{
    Form->FormPaint();
    // Taken before any highlight, as the reference for an exact restore.
    const std::vector<TColor> clean0 = TopEdge(0);
    MoveTo(Centre(Button(0)));
    EXPECT_EQ(TopEdge(0)[1], Yellow);
    EXPECT_EQ(TopEdge(0)[0], clean0[0]); // rounded corner left out
    MoveTo(Centre(Button(5)));
    // No paint has run since the first move, so only a second XOR of the same frame can have
    // brought these pixels back.
    EXPECT_EQ(TopEdge(0), clean0);
    EXPECT_EQ(TopEdge(5)[1], Yellow);
    // Between buttons the highlight stays where it is.
    MoveTo(58, 18);
    EXPECT_EQ(TopEdge(5)[1], Yellow);
    EXPECT_EQ(TopEdge(0), clean0);
}

TEST_F(InputTest, MenuAppearsAndLeavesWithThePointer)
{
    MoveTo(Centre(Button(1)));
    // The count runs from SetUp: one request for showing the menu, one more for hiding it. The
    // checks between them paint but must not ask for a repaint, or the next count would be off.
    EXPECT_EQ(Host.RepaintRequests, 1);
    EXPECT_TRUE(MenuShown());
    EXPECT_TRUE(Highlighted(1));
    MoveTo(Away);
    EXPECT_EQ(Host.RepaintRequests, 2);
    Form->FormPaint(); // the now empty menu area copied once more
    EXPECT_TRUE(InkedBounds(Form->Screen(), {0, 0, 400, 40}).IsEmpty());
}

// Onto another monitor or a window above: as if the pointer had gone where no rectangle is.
TEST_F(InputTest, LeavingTheWindowHidesWhatThePointerShowed)
{
    struct TLeaveCase {
        const char* Name;
        std::function<void()> Show;
        // False keeps the requested repaint pending, so the pointer leaves while the highlight is
        // on the screen but the paint for the menu has not run.
        bool Painted = true; // the repaints it asked for have run
    };
    const TPoint gauge{Segment(4).Left + 5, Segment(4).Top + 5};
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
        // A new form for each case, so nothing shown by one carries into the next. The lambdas
        // reach Form through the fixture and therefore act on the new one.
        Create();
        Form->FormPaint();
        c.Show();
        if (c.Painted) {
            Form->FormPaint();
            Form->FormPaint();
        }
        // Outside every rectangle, for a handler that asks the host instead of trusting its last
        // mouse move.
        Host.Pointer = {-1, -1};
        const int requests = Host.RepaintRequests;
        Form->FormMouseLeave();
        // Exactly one request, even where the menu and the close box are hidden together.
        EXPECT_EQ(Host.RepaintRequests, requests + 1);
        Form->FormPaint();
        // The menu row, the gauge's panel and the close box, all black again.
        for (const TRect& area : {TRect{0, 0, 400, 30}, TRect{104, 30, 157, 167}, TRect{1896, 0, 1920, 24}})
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
    // The hand belongs to the host's cursor and not to the painted screen, so dropping it needs no
    // repaint.
    EXPECT_EQ(Host.RepaintRequests, requests);
}

TEST_F(InputTest, ClickOnStartRunsAndOnCloseBoxExits)
{
    MoveTo(Centre(Button(1)));
    Click(Centre(Button(1)));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(MenuShown()); // redrawn, now reading Stop
    EXPECT_TRUE(Highlighted(1));
    // The run begins at lamp 0 at once, before the test lets any time pass.
    EXPECT_EQ(ShownLamp(*Form), 0);
    Click(Centre(Button(1)));
    EXPECT_FALSE(Running());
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
        EXPECT_FALSE(Highlighted(button));
        // Copied after the hover and the paint inside Highlighted, so that a difference can come
        // only from the click.
        const TBitmap screenBefore = Form->Screen();
        Click(Centre(Button(button)));
        EXPECT_TRUE(std::equal(screenBefore.Bits(), screenBefore.Bits() + 1920 * 1080, Form->Screen().Bits()));
    }
    EXPECT_FALSE(settingsOpened);
}

TEST_F(InputTest, GaugeFollowsAPressedPointerAndHidesWhenLeft)
{
    Click(Centre(Button(2)));
    ASSERT_FALSE(GaugeShown()); // the menu was not shown, so the click did nothing
    MoveTo(Centre(Button(2)));
    Click(Centre(Button(2)));
    ASSERT_TRUE(GaugeShown());
    const TRect level9 = Segment(8);
    // Segment 8 starts at row 50, so this presses at 113, 53 and sets level 8 + 1. The button then
    // stays down, and the move to segment 1 sets level 2 without a new press.
    Press(level9.Left + 3, level9.Top + 3);
    EXPECT_EQ(Level(), 9);
    const TRect level2 = Segment(1);
    MoveTo(level2.Left + 3, level2.Top + 3);
    EXPECT_EQ(Level(), 2);
    Release(level2.Left + 3, level2.Top + 3);
    MoveTo(level9.Left + 3, level9.Top + 3); // not pressed: no change
    EXPECT_EQ(Level(), 2);
    // Level 2 steps every 400 ms.
    Form->ToggleRun();
    EXPECT_EQ(TicksToNextStep(), 400 / TickMilliseconds);
    Form->ToggleRun();
    MoveTo(Away);
    EXPECT_FALSE(GaugeShown());
    EXPECT_FALSE(MenuShown());
}

TEST_F(InputTest, CursorShowsAnOpenHandOverTheIdleBarOnly)
{
    // The idle bar covers rows 515 to 564, so 530 is on it and 100 is not.
    MoveTo(500, 530);
    EXPECT_EQ(Host.Cursor, TCursorOverride::OpenHand);
    MoveTo(500, 100);
    EXPECT_EQ(Host.Cursor, TCursorOverride::None);
}

TEST_F(InputTest, OtherButtonsDoNothing)
{
    Form->FormPaint();
    Form->FormMouseDown(TMouseButton::Right, {}, 700, 540);
    EXPECT_FALSE(Dragging());
    // Nor is a left button taken as held: moving over the gauge afterwards sets no level.
    MoveTo(700, 300);
    EXPECT_EQ(IdleBarTopOnScreen(), 515);
    // The pointer is at 700, 300, over no button, which is where Ctrl+R may open the gauge. With a
    // button taken as held, the next move would set level 9.
    Form->FormKeyDown(TKey::R, {.Ctrl = true});
    MoveTo(Segment(8).Left + 3, Segment(8).Top + 3);
    EXPECT_EQ(Level(), DefaultSpeedLevel);
}

TEST_F(InputTest, DialogsRunWithTheWindowOffTopAndRecomputeTheGapOnOk)
{
    Host.SettingsDialog = [&](TLampSettings& settings) {
        // Checked while the dialog is open: the window has left the top and has not yet been put
        // back.
        EXPECT_EQ(Host.StayOnTopChanges, std::vector<TStayOnTop>{TStayOnTop::Off});
        settings.Count = 5;
        return true;
    };
    Form->OpenSettings();
    EXPECT_EQ(Host.StayOnTopChanges, (std::vector<TStayOnTop>{TStayOnTop::Off, TStayOnTop::On}));
    // The new row is shown at once, spread with the gap five lamps take.
    Form->FormPaint();
    Form->ShowAllLamps();
    // Five lamps stand 462 apart from 15 on, and 15 + 4 * 462 = 1863. Row 539 runs through the
    // middle of the bar.
    EXPECT_EQ(LitLampLeftsOnScreen(Form->Screen(), 539), (std::vector<int>{15, 477, 939, 1401, 1863}));

    Host.VersionDialog = [&] {
        EXPECT_EQ(Host.StayOnTopChanges.back(), TStayOnTop::Off);
        throw TException("boom");
    };
    // The exception must reach the caller, and the window must be on top again even though the
    // dialog never returned.
    EXPECT_THROW(Form->OpenVersion(), TException);
    EXPECT_EQ(Host.StayOnTopChanges.back(), TStayOnTop::On);
}

} // namespace
