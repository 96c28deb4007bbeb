#include "Fixture.h"
#include "SettingsFile.h"

#include <X11/keysym.h>
#include <signal.h>

#include <filesystem>

namespace E2e {
namespace {

    using TSettingsTest = TVislampFixture;

    // A section the program does not know, with a comment, odd spacing and CRLF
    // endings: a rewrite of [Pref] must carry it over byte for byte.
    constexpr std::string_view ForeignSection = "[Other]\r\n"
                                                "; kept as the user wrote it\r\n"
                                                "  Name = some value \r\n"
                                                "Pos=999\r\n";

    TEST_F(TSettingsTest, StoredSettingsPlaceTheBarAndComeBackAfterAClose)
    {
        const std::string prepared = "[Pref]\nPos=36\nColor=2\nNum=5\nRate=0x0A\n\n" + std::string(ForeignSection);
        WriteTextFile(FRun.SettingsBesideExe(), prepared);
        const pid_t pid = StartShown();

        // Idle, so a yellow 1-pixel frame surrounds the bar at rows 36..85, black inside and out.
        const int right = FXvfb.Size().Width - 1;
        EXPECT_TRUE(IsUniform(WaitForUniform({0, 36, right + 1, 1}, Yellow), Yellow));
        EXPECT_TRUE(IsUniform(FXvfb.Row(85, 0, right + 1), Yellow));
        EXPECT_TRUE(IsUniform(FXvfb.Column(0, 37, 85), Yellow));
        EXPECT_TRUE(IsUniform(FXvfb.Column(right, 37, 85), Yellow));
        EXPECT_TRUE(IsUniform(FXvfb.Grab({1, 37, right - 1, 48}), Black));
        EXPECT_TRUE(IsUniform(FXvfb.Row(35, 0, right + 1), Black));
        EXPECT_TRUE(IsUniform(FXvfb.Row(86, 0, right + 1), Black));

        FRun.Signal(pid, SIGTERM);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);
        const auto settings = ReadTextFile(FRun.SettingsBesideExe());
        ASSERT_TRUE(settings) << "no " << SettingsFileName << " beside the executable";
        EXPECT_EQ(PrefValue(*settings, "Pos"), "36");
        EXPECT_EQ(PrefValue(*settings, "Color"), "2");
        EXPECT_EQ(PrefValue(*settings, "Num"), "5");
        EXPECT_EQ(PrefValue(*settings, "Rate"), "10");
        EXPECT_NE(settings->find(ForeignSection), std::string::npos) << *settings;
    }

    class TUnwritableDirectoryTest : public TVislampFixture {
    protected:
        TUnwritableDirectoryTest() : TVislampFixture({}, TRunAs::Nobody) {}
    };

    TEST_F(TUnwritableDirectoryTest, SettingsGoToTheConfigHomeInstead)
    {
        const pid_t pid = StartShown();
        FRun.Signal(pid, SIGTERM);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);

        EXPECT_FALSE(std::filesystem::exists(FRun.SettingsBesideExe()));
        const auto settings = ReadTextFile(FRun.SettingsInConfigHome());
        ASSERT_TRUE(settings) << "nothing in " << FRun.SettingsInConfigHome();
        EXPECT_EQ(PrefValue(*settings, "Pos"), "515");
        EXPECT_EQ(PrefValue(*settings, "Num"), "38");
    }

    // A copy run from a folder its user cannot write (a stick, a share) shows the settings that
    // came with it, and its close keeps them in the per-user file, the shipped one untouched.
    TEST_F(TUnwritableDirectoryTest, SettingsThatCameWithTheProgramAreShownAndKeptPerUser)
    {
        const std::string shipped =
            "[Pref]\r\nPos=36\r\nColor=2\r\nNum=5\r\nRate=10\r\n\r\n" + std::string(ForeignSection);
        WriteTextFile(FRun.SettingsBesideExe(), shipped);
        const pid_t pid = StartShown();
        const int right = FXvfb.Size().Width - 1;
        EXPECT_TRUE(IsUniform(WaitForUniform({0, 36, right + 1, 1}, Yellow), Yellow));
        FRun.Signal(pid, SIGTERM);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);

        EXPECT_EQ(ReadTextFile(FRun.SettingsBesideExe()), shipped);
        EXPECT_EQ(ReadTextFile(FRun.SettingsInConfigHome()), shipped);
    }

    // A write the system refuses is told in a box that asks whether to quit without saving: the
    // default answer keeps the window, and the user can still leave, with the keyboard alone.
    TEST_F(TSettingsTest, RefusedWriteAsksAndTheUserCanStayOrQuitWithoutSaving)
    {
        std::filesystem::create_directory(FRun.SettingsBesideExe());
        const pid_t pid = StartShown();
        FRun.Signal(pid, SIGTERM);

        const auto box = FRun.WaitForWindowTitled(pid, ErrorBoxTitle, 30s);
        ASSERT_TRUE(box) << "no box appeared";
        ASSERT_TRUE(WaitUntil([&] { return FXvfb.FocusedTopLevel() == box->Id; }, 20s))
            << "the box never had the keyboard";
        FXvfb.TypeKey(XK_Return);
        EXPECT_TRUE(WaitUntil([&] { return !FRun.WaitForWindowTitled(pid, ErrorBoxTitle, 0ms); }, 20s));
        EXPECT_TRUE(FRun.Running(pid)) << "the program ended with status " << FRun.WaitForExit(pid, 0ms).value_or(-1);
        const auto mainWindow = FRun.WaitForMainWindow(pid, 0ms);
        ASSERT_TRUE(mainWindow) << "the main window went away";

        ASSERT_TRUE(WaitUntil([&] { return FXvfb.FocusedTopLevel() == mainWindow->Id; }, 20s))
            << "the main window never took the keyboard back";
        FXvfb.TypeKey(XK_q, TModifier::Control);
        const auto again = FRun.WaitForWindowTitled(pid, ErrorBoxTitle, 30s);
        ASSERT_TRUE(again) << "no box at the second close";
        ASSERT_TRUE(WaitUntil([&] { return FXvfb.FocusedTopLevel() == again->Id; }, 20s));
        // From the default answer to the other one, and press it.
        FXvfb.TypeKey(XK_Tab);
        FXvfb.TypeKey(XK_space);
        EXPECT_EQ(FRun.WaitForExit(pid, 30s), 0);
        EXPECT_TRUE(std::filesystem::is_directory(FRun.SettingsBesideExe()));
    }

} // namespace
} // namespace E2e
