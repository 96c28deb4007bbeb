#include "Fixture.h"
#include "SettingsFile.h"

#include <X11/keysym.h>
#include <signal.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace E2e {
namespace {

    using namespace Layout;

    constexpr const char* SettingsTitle = "設定";
    constexpr const char* VersionTitle = "バージョン情報";

    bool IsIn(TScreenRect area, int x, int y)
    {
        return x >= area.X && x < area.X + area.Width && y >= area.Y && y < area.Y + area.Height;
    }

    // A dialog face, not the black main window showing through an unpainted form.
    bool IsMostlyNonBlack(const TScreenImage& image)
    {
        const auto black = std::ranges::count(image.Pixels, Black);
        return black * 10 < static_cast<long>(image.Pixels.size());
    }

    // Stacking position among the viewable top-level windows, 0 the bottom; -1 when not viewable.
    int StackPosition(const std::vector<TTopLevel>& windows, unsigned long id)
    {
        int position = 0;
        for (const TTopLevel& window : windows) {
            if (window.Id == id) {
                return window.Viewable ? position : -1;
            }
            position += window.Viewable ? 1 : 0;
        }
        return -1;
    }

    bool AnyViewableTitled(const TXvfb& xvfb, const std::string& title)
    {
        return std::ranges::any_of(xvfb.TopLevels(),
                                   [&](const TTopLevel& window) { return window.Viewable && window.Title == title; });
    }

    class TDialogTest : public TVislampFixture {
    protected:
        // Opens a dialog by its key and checks that it shows above the light bar.
        TTopLevel OpenDialog(pid_t pid, unsigned long keySym, const std::string& title)
        {
            FXvfb.TypeKey(keySym, TModifier::Control);
            const auto dialog = FRun.WaitForWindowTitled(pid, title);
            if (!dialog) {
                ADD_FAILURE() << "no viewable window titled " << title;
                return {};
            }
            EXPECT_TRUE(WaitForScreen(dialog->Geometry, IsMostlyNonBlack)) << title << " shows no dialog pixels";
            const auto windows = FXvfb.TopLevels();
            EXPECT_GT(StackPosition(windows, dialog->Id), StackPosition(windows, FMainWindow.Id))
                << title << " is not above the light bar";
            return *dialog;
        }

        void Click(const TTopLevel& dialog, int x, int y) const
        {
            FXvfb.MovePointer(dialog.Geometry.X + x, dialog.Geometry.Y + y);
            FXvfb.Click(TButton::Left);
        }

        // The same main window, not a re-created one, is the top window again, and the
        // place where the dialog was shows the light bar's black, not the dialog.
        void ExpectMainWindowOnTopAgain(const TTopLevel& dialog, const std::string& title) const
        {
            EXPECT_TRUE(WaitUntil([&] { return !AnyViewableTitled(FXvfb, title); }, 5s)) << title << " did not close";
            const auto windows = FXvfb.TopLevels();
            const auto viewable = std::ranges::count_if(windows, [](const TTopLevel& w) { return w.Viewable; });
            EXPECT_EQ(StackPosition(windows, FMainWindow.Id), viewable - 1) << "the main window is not on top";
            const TScreenRect aboveBar{dialog.Geometry.X, dialog.Geometry.Y, dialog.Geometry.Width,
                                       DefaultBarTop - dialog.Geometry.Y};
            EXPECT_TRUE(IsUniform(WaitForUniform(aboveBar, Black), Black)) << "where " << title << " was";
        }

        pid_t StartWithMainWindow()
        {
            const pid_t pid = StartShown();
            FMainWindow = FRun.WaitForMainWindow(pid).value_or(TTopLevel{});
            return pid;
        }

        TTopLevel FMainWindow;
    };

    // The blue lamp's rim is a light cyan-blue: green and blue full, red well below.
    bool IsBlueRim(std::uint32_t pixel)
    {
        return Red(pixel) < 200 && Green(pixel) > 240 && Blue(pixel) > 240;
    }

    // What a sweep showed besides the order of its lamps: the lamps seen lit in blue, and
    // light anywhere on the lamps' centre line outside their cells.
    struct TSweepColours {
        std::set<int> BlueLamps;
        std::vector<int> LitOutsideCells;

        void Inspect(const TScreenImage& bar, const TLampRow& row)
        {
            for (int lamp : LitLamps(bar, row)) {
                if (IsBlueRim(bar.At(row.Lefts[static_cast<size_t>(lamp)] + 5, row.CentreY()))) {
                    BlueLamps.insert(lamp);
                }
            }
            for (int x = 0; x < bar.Area.Width; ++x) {
                const bool inCell =
                    std::ranges::any_of(row.Lefts, [x](int left) { return x >= left && x < left + 40; });
                if (!inCell && IsLampCentreLit(bar.At(x, row.CentreY()))) {
                    LitOutsideCells.push_back(x);
                }
            }
        }
    };

    TEST_F(TDialogTest, SettingsDialogSetsBlueAndFiveLampsForTheNextSweep)
    {
        const pid_t pid = StartWithMainWindow();
        const TTopLevel dialog = OpenDialog(pid, XK_o, SettingsTitle);
        ASSERT_TRUE(dialog.Id) << "the settings dialog did not open";
        EXPECT_EQ(dialog.Geometry.Width, 259);
        EXPECT_EQ(dialog.Geometry.Height, 146);
        Click(dialog, 184 + 8, 39 + 8);  // Rblue
        Click(dialog, 68 + 10, 83 + 10); // Enumlamp: all its text replaced by 5
        FXvfb.TypeKey(XK_a, TModifier::Control);
        FXvfb.TypeKey(XK_5);
        Click(dialog, 46 + 37, 115 + 11); // BTNok
        ExpectMainWindowOnTopAgain(dialog, SettingsTitle);

        FXvfb.MovePointer(ScreenWidth / 2, 810);
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const TLampRow row = FiveLampRow();
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(row) == std::vector<int>{0}; }, 5s)) << "lamp 0 did not light";
        TSweepColours colours;
        const auto seen = WatchSweep(row, 4, [&](const TScreenImage& bar) { colours.Inspect(bar, row); });
        const std::vector<std::vector<int>> expected{{0}, {1}, {2}, {3}, {4}};
        EXPECT_EQ(seen, expected) << "lamps lit, in the order seen";
        EXPECT_EQ(colours.BlueLamps, (std::set<int>{0, 1, 2, 3, 4})) << "lamps seen lit in blue";
        EXPECT_TRUE(colours.LitOutsideCells.empty())
            << "light at x = " << ::testing::PrintToString(colours.LitOutsideCells);

        FRun.Signal(pid, SIGTERM);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);
        const std::string settings = ReadTextFile(FRun.SettingsBesideExe()).value_or("");
        EXPECT_EQ(PrefValue(settings, "Color"), "2");
        EXPECT_EQ(PrefValue(settings, "Num"), "5");
    }

    TEST_F(TDialogTest, CtrlOWhileRunningOpensNothing)
    {
        StartWithMainWindow();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return !LitLampsNow(FullRow()).empty(); }, 5s)) << "the sweep did not start";

        FXvfb.TypeKey(XK_o, TModifier::Control);
        // A modal dialog would swallow this Ctrl+S, so once the stop shows, Ctrl+O has had its turn.
        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(IsUniform(WaitForUniform({0, DefaultBarTop, ScreenWidth, 1}, Yellow), Yellow)) << "no stop";
        EXPECT_FALSE(AnyViewableTitled(FXvfb, SettingsTitle));
    }

    TEST_F(TDialogTest, VersionDialogLeavesTheSweepRunningBehindIt)
    {
        WriteTextFile(FRun.SettingsBesideExe(), "[Pref]\nNum=5\n");
        const pid_t pid = StartWithMainWindow();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        const TLampRow row = FiveLampRow();
        ASSERT_TRUE(WaitUntil([&] { return !LitLampsNow(row).empty(); }, 5s)) << "the sweep did not start";

        const TTopLevel dialog = OpenDialog(pid, XK_v, VersionTitle);
        ASSERT_TRUE(dialog.Id) << "the version dialog did not open";
        // The dialog sits over the middle lamp; the others show whether the sweep goes on.
        std::set<int> litBesideDialog;
        WaitUntil(
            [&] {
                for (int lamp : LitLampsNow(row)) {
                    if (!IsIn(dialog.Geometry, row.CentreX(lamp), row.CentreY())) {
                        litBesideDialog.insert(lamp);
                    }
                }
                return litBesideDialog.size() >= 3;
            },
            5s);
        EXPECT_GE(litBesideDialog.size(), 3u) << "lamps seen lit: " << ::testing::PrintToString(litBesideDialog);
        EXPECT_TRUE(AnyViewableTitled(FXvfb, VersionTitle)) << "the dialog went away by itself";

        Click(dialog, 121 + 37, 72 + 12); // OKBtn
        ExpectMainWindowOnTopAgain(dialog, VersionTitle);
    }

    // A German desktop (LANG, as a session sets it) gets the German program: its menu laid out
    // for the German captions, which run past where the Japanese menu ends, and both dialogs.
    TEST_F(TDialogTest, AGermanDesktopShowsTheGermanMenuAndDialogs)
    {
        FRun.Unset().push_back("LANG");
        FRun.Environment().push_back("LANG=de_DE.UTF-8");
        const pid_t pid = StartWithMainWindow();
        FXvfb.MovePointer(4, 4);
        const auto hasCaption = [](const TScreenImage& image) {
            return std::ranges::any_of(image.Pixels, [](std::uint32_t pixel) { return pixel == 0xFFFFFF; });
        };
        EXPECT_TRUE(WaitForScreen({330, 8, 60, 20}, hasCaption, 10s)) << "no caption right of the Japanese menu";
        FXvfb.MovePointer(ScreenWidth / 2, 810);
        for (const auto& [key, title] : {std::pair{XK_o, "Einstellungen"}, std::pair{XK_v, "Über Vislamp"}}) {
            const TTopLevel dialog = OpenDialog(pid, key, title);
            ASSERT_TRUE(dialog.Id) << title << " did not open";
            FXvfb.TypeKey(XK_Return); // the focused OK button
            ExpectMainWindowOnTopAgain(dialog, title);
        }
    }

} // namespace
} // namespace E2e
