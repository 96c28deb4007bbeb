// A change of the primary screen lays the window out again as at start, on the new size,
// from the bar's place and lamp count the user chose, which a smaller screen does not replace.
#include "FormFixture.h"

#include <functional>
#include <vector>

namespace {

class ScreenChangeTest : public FormTest {
protected:
    void ChangeScreen(TSize screen)
    {
        Host.Screen = screen;
        Form->FormScreenChanged();
    }

    // Drags the bar by its middle from its place to the new top, as the pointer would.
    void DragBarTo(int top)
    {
        const int x = Host.Screen.Width / 2;
        const int grab = IdleBarTopOnScreen() + 25;
        Host.Pointer = {x, grab};
        Form->FormMouseDown(TMouseButton::Left, {}, x, grab);
        MoveTo(x, top + 25);
        Form->FormClick();
        Form->FormMouseUp(TMouseButton::Left, {}, x, top + 25);
    }

    // Steps the sweep until the lamp lit is the one wanted; false when it never is.
    bool StepTo(int lamp)
    {
        for (int step = 0; step < 200 && LitLamp() != lamp; ++step)
            TicksToNextStep();
        return LitLamp() == lamp;
    }

    int LitLamp() const { return Form->ControlState().LitLamp; }
    int LampCount() const { return Form->ControlState().LampCount; }
    int MaxLampCount() const { return Form->ControlState().MaxLampCount; }

    // How many lamps the painted screen shows lit on the running bar, kept at the default
    // place where it fits.
    int LampsShownLit()
    {
        Form->FormPaint();
        const int barTop = 515 + 50 <= Host.Screen.Height ? 515 : (Host.Screen.Height - 50) / 2;
        return int(LitLampLeftsOnScreen(Form->Screen(), barTop + 5 + 19).size());
    }
};

::testing::AssertionResult SamePicture(const TBitmap& actual, const TBitmap& expected)
{
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
        return ::testing::AssertionFailure()
            << actual.Width() << "x" << actual.Height() << ", not " << expected.Width() << "x" << expected.Height();
    for (int y = 0; y < actual.Height(); ++y)
        for (int x = 0; x < actual.Width(); ++x)
            if (actual.Pixel(x, y) != expected.Pixel(x, y))
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return ::testing::AssertionSuccess();
}

struct TSizeCase {
    TSize Screen;
    const char* Settings;
};

// Whatever the new size and whatever the file held, the window looks and acts as one started
// on that screen with the settings of this run, as its close writes them.
TEST_F(ScreenChangeTest, LaysOutAsAStartOnTheNewScreenWould)
{
    const TSizeCase cases[] = {
        {{1280, 720}, "[Pref]\nPos=900\nNum=30\n"}, // bar below the new bottom, more lamps than fit
        {{1280, 720}, "[Pref]\nPos=100\nNum=10\nColor=2\n"},
        {{1366, 768}, ""},
        {{3840, 2160}, "[Pref]\nPos=1000\nNum=38\n"},
        {{1921, 1081}, "[Pref]\nPos=36\nNum=5\n"},
        {{641, 479}, "[Pref]\nPos=429\n"}, // the lowest place the bar may take
        {{200, 100}, "[Pref]\nNum=5\n"},   // fewer lamps fit than the smallest row
        {{1920, 1080}, "[Pref]\nPos=600\nNum=20\n"},
    };
    for (const TSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Screen.Width) + "x" + std::to_string(c.Screen.Height) + " " + c.Settings);
        Dir.Write("Vislamp.ini", c.Settings);
        Host.Pointer = {960, 300};
        Create({1920, 1080});
        Form->FormPaint();
        TakeChanges();
        Form->FormClose();
        ChangeScreen(c.Screen);
        EXPECT_EQ(TakeChanges(), std::vector<TRect>{Form->Screen().Bounds()});
        Form->FormPaint();

        TFakeHost freshHost;
        freshHost.Screen = c.Screen;
        TVislampForm fresh(freshHost, TestArtwork(), Form->SettingsFileName());
        fresh.FormCreate();
        fresh.FormPaint();
        EXPECT_EQ(Form->ControlState(), fresh.ControlState());
        EXPECT_TRUE(SamePicture(Form->Screen(), fresh.Screen()));

        // And it goes on as that window would: the close box in the new corner (unless the menu
        // takes the corner of a screen that narrow), the whole row lit.
        const TPoint corner{c.Screen.Width - 2, 2};
        MoveTo(corner.X, corner.Y);
        freshHost.Pointer = corner;
        fresh.FormMouseMove({}, corner.X, corner.Y);
        Form->ShowAllLamps();
        fresh.ShowAllLamps();
        EXPECT_TRUE(SamePicture(Form->Screen(), fresh.Screen()));
    }
}

TEST_F(ScreenChangeTest, KeepsWhatTheUserChangedSinceTheStartWhereItStillFits)
{
    Create({1920, 1080});
    Host.SettingsDialog = [](TLampSettings& settings) {
        settings.Count = 12;
        settings.Color = 0;
        return true;
    };
    Form->OpenSettings();
    DragBarTo(300);

    ChangeScreen({1280, 720});
    EXPECT_EQ(LampCount(), 12);
    EXPECT_EQ(Form->ControlState().Color, 0);
    EXPECT_EQ(IdleBarOnScreen(), (TRect{0, 300, 1280, 350}));
    EXPECT_EQ(Dir.Read("Vislamp.ini"), "") << "nothing is written before the close";

    // Too low and too many for this one: centred, and the full row, as a start would make them.
    ChangeScreen({500, 320});
    EXPECT_EQ(LampCount(), 10);
    EXPECT_EQ(IdleBarTopOnScreen(), 135);
    EXPECT_EQ(Form->ControlState().Color, 0);
}

// The file as the user left it, with the bar low on a tall screen and a long row.
constexpr const char* UsersFile = "; mine\r\n[Pref]\r\nPos=900\r\nColor=2\r\nNum=30\r\nRate=3\r\n";

TEST_F(ScreenChangeTest, AShrinkKeepsTheUsersPlaceAndCountForTheFileAndForTheRestore)
{
    struct TCase {
        const char* Name;
        std::vector<TSize> Screens; // after the start on 1920x1080
    };
    const TCase cases[] = {
        {"closed while small", {{1280, 720}}},
        {"shrunk and restored", {{1280, 720}, {1920, 1080}}},
        {"smaller and smaller, then back", {{1280, 720}, {800, 600}, {1366, 768}, {1920, 1080}}},
        {"a taller but narrower screen", {{1080, 1920}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Dir.Write("Vislamp.ini", UsersFile);
        Create({1920, 1080});
        for (const TSize screen : c.Screens)
            ChangeScreen(screen);
        if (c.Screens.back().Width < 1510) { // 30 lamps do not fit: the full row, the bar centred
            EXPECT_EQ(LampCount(), MaxLampCount());
            EXPECT_EQ(IdleBarTopOnScreen(), c.Screens.back().Height < 950 ? (c.Screens.back().Height - 50) / 2 : 900);
        } else {
            EXPECT_EQ(LampCount(), 30);
            EXPECT_EQ(IdleBarOnScreen(), (TRect{0, 900, 1920, 950}));
        }
        Form->FormClose();
        EXPECT_EQ(Dir.Read("Vislamp.ini"), UsersFile);
    }
}

TEST_F(ScreenChangeTest, WhatTheUserChangesWhileSmallIsWhatIsWritten)
{
    struct TCase {
        const char* Name;
        std::function<void()> Change;
        const char* Written;
    };
    const auto dialog = [this](int count, int color) {
        return [this, count, color] {
            Host.SettingsDialog = [count, color](TLampSettings& settings) {
                settings.Count = count;
                settings.Color = color;
                return true;
            };
            Form->OpenSettings();
        };
    };
    const TCase cases[] = {
        {"a drag", [this] { DragBarTo(200); }, "; mine\r\n[Pref]\r\nPos=200\r\nColor=2\r\nNum=30\r\nRate=3\r\n"},
        {"a new count in the dialog", dialog(12, 2), "; mine\r\n[Pref]\r\nPos=900\r\nColor=2\r\nNum=12\r\nRate=3\r\n"},
        {"only the colour changed: the count stays the user's", dialog(25, 0),
         "; mine\r\n[Pref]\r\nPos=900\r\nColor=0\r\nNum=30\r\nRate=3\r\n"},
        {"a press on the bar that does not move it", [this] { DragBarTo(335); }, UsersFile},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Dir.Write("Vislamp.ini", UsersFile);
        Create({1920, 1080});
        ChangeScreen({1280, 720});
        ASSERT_EQ(LampCount(), 25);
        ASSERT_EQ(IdleBarTopOnScreen(), 335);
        c.Change();
        ChangeScreen({1920, 1080});
        Form->FormClose();
        EXPECT_EQ(Dir.Read("Vislamp.ini"), c.Written);
    }
}

TEST_F(ScreenChangeTest, HidesTheOverlaysAndEndsABarDrag)
{
    Create({1920, 1080});
    // The menu, its first button under the pointer and framed, is gone from the new screen.
    MoveTo(20, 18);
    Form->FormPaint();
    const TRect menuArea{0, 0, 400, 40};
    ASSERT_EQ(Form->Screen().Pixel(36, 18), White);
    ChangeScreen({1280, 720});
    Form->FormPaint();
    EXPECT_TRUE(InkedBounds(Form->Screen(), menuArea).IsEmpty());

    // A press on the bar begins a drag; after the change the pointer moves it no more.
    Host.Pointer = {600, 540};
    Form->FormMouseDown(TMouseButton::Left, {}, 600, 540);
    ASSERT_NE(Host.Cursor, TCursorOverride::None);
    ChangeScreen({1920, 1080});
    EXPECT_EQ(Host.Cursor, TCursorOverride::None);
    MoveTo(600, 700);
    EXPECT_EQ(IdleBarTopOnScreen(), 515) << "the bar followed a drag begun on the old screen";
}

struct TSweepCase {
    const char* Name;
    int LitBefore;
    TSize Screen;
    int LitAfter;
    int NextLit;
};

TEST_F(ScreenChangeTest, ARunningSweepGoesOnFromTheLampItLit)
{
    const TSweepCase cases[] = {
        {"same lamp on a narrower screen", 10, {1280, 720}, 10, 11},
        {"on a wider one", 20, {3840, 2160}, 20, 21},
        {"the row lost the lit lamp: the last one, turning back", 30, {1280, 720}, 24, 23},
        {"the lit lamp is the new last one: turning back", 24, {1280, 720}, 24, 23},
        {"just started", 0, {800, 600}, 0, 0},
    };
    for (const TSweepCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Create({1920, 1080});
        ASSERT_TRUE(Form->StartSet());
        ASSERT_TRUE(c.LitBefore == 0 || StepTo(c.LitBefore));
        ChangeScreen(c.Screen);
        EXPECT_TRUE(Running());
        EXPECT_EQ(Host.Timer, TTimerState::Enabled);
        EXPECT_EQ(LitLamp(), c.LitAfter);
        EXPECT_EQ(LampsShownLit(), 1);
        TicksToNextStep();
        EXPECT_EQ(LitLamp(), c.NextLit);
        for (int step = 0; step < 60; ++step) {
            TicksToNextStep();
            ASSERT_EQ(LampsShownLit(), 1) << "one lamp of the row lit at every step";
        }
        ASSERT_TRUE(Form->StopSet());
    }
}

} // namespace
