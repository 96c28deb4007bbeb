/*
 * Starts the real program on a virtual screen and checks its first window, the settings it saves
 * on closing and its single-instance rule. FRun launches, signals and waits for the processes,
 * which are known here only by pid. The screen-size tests run once per TScreenCase, whose size
 * also sets up the fixture's screen. The single-instance tests start several processes in one
 * fixture, so that they meet the same lock file and socket.
 */
#include "Fixture.h"
#include "LocalClient.h"
#include "SettingsFile.h"

#include <signal.h>

namespace E2e {
namespace {

    // The window and the defaults follow the primary screen, not a fixed 1920x1080.
    struct TScreenCase {
        TScreenSize Size;
        const char* DefaultPos; // (height - 50) div 2
        // Both divisions drop the remainder: 1366x768 gives 718 / 2 = 359 and 1376 / 50 = 27.
        const char* MaxLamps;   // (width + 10) div 50
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
    // without it a failure would show the case as raw bytes.
    void PrintTo(const TScreenCase& screenCase, std::ostream* stream)
    {
        *stream << screenCase.Size.Width << "x" << screenCase.Size.Height;
    }

    class TScreenSizeTest : public TVislampFixture, public ::testing::WithParamInterface<TScreenCase> {
    protected:
        // GoogleTest sets the parameter before it constructs the fixture, so GetParam() is already
        // valid here.
        TScreenSizeTest() : TVislampFixture(GetParam().Size) {}
    };

    TEST_P(TScreenSizeTest, MainWindowCoversTheScreenInBlack)
    {
        const pid_t pid = FRun.Start();
        const auto window = FRun.WaitForMainWindow(pid);
        ASSERT_TRUE(window) << "the main window was never mapped";
        EXPECT_EQ(window->Title, MainWindowCaption);
        EXPECT_EQ(window->Class, MainWindowClass) << "taskbars would not match it to the desktop entry";
        EXPECT_EQ(window->Geometry.X, 0);
        EXPECT_EQ(window->Geometry.Y, 0);
        EXPECT_EQ(window->Geometry.Width, GetParam().Size.Width);
        EXPECT_EQ(window->Geometry.Height, GetParam().Size.Height);
        EXPECT_TRUE(IsUniform(WaitForUniform({100, 300, 64, 32}, Black), Black));
    }

    TEST_P(TScreenSizeTest, FirstRunWritesTheDefaultsWhenSigtermClosesIt)
    {
        const pid_t pid = StartShown();
        FRun.Signal(pid, SIGTERM);
        // Zero means the program handled SIGTERM and closed normally; death by the signal would
        // give 128 + 15 = 143. The file is read only after this wait, because closing is what
        // writes it.
        EXPECT_EQ(FRun.WaitForExit(pid), 0);

        const auto settings = ReadTextFile(FRun.SettingsBesideExe());
        ASSERT_TRUE(settings) << "no " << SettingsFileName << " beside the executable";
        EXPECT_EQ(PrefValue(*settings, "Pos"), GetParam().DefaultPos);
        EXPECT_EQ(PrefValue(*settings, "Color"), "1");
        EXPECT_EQ(PrefValue(*settings, "Num"), GetParam().MaxLamps);
        EXPECT_EQ(PrefValue(*settings, "Rate"), "6");
    }

    INSTANTIATE_TEST_SUITE_P(Screens, TScreenSizeTest,
                             ::testing::Values(TScreenCase{{1920, 1080}, "515", "38"},
                                               TScreenCase{{1366, 768}, "359", "27"}),
                             [](const auto& screenCase) {
                                 // Test names must be unique and hold only letters, digits and
                                 // underscores, hence "1366x768".
                                 return std::to_string(screenCase.param.Size.Width) + "x"
                                     + std::to_string(screenCase.param.Size.Height);
                             });

    using TSingleInstanceTest = TVislampFixture;

    TEST_F(TSingleInstanceTest, SecondStartExits255AndTheFirstRunsOn)
    {
        const pid_t first = FRun.Start();
        ASSERT_TRUE(FRun.WaitForMainWindow(first)) << "the first instance never mapped its window";

        const pid_t second = FRun.Start();
        EXPECT_EQ(FRun.WaitForExit(second, 2s), 255);
        EXPECT_TRUE(FRun.Running(first));
        // With no time to wait, the window must be there now.
        EXPECT_TRUE(FRun.WaitForMainWindow(first, 0ms)) << "the first instance's window went away";
        // The first instance is still open and the second must leave without saving, so neither
        // place may hold settings yet.
        EXPECT_FALSE(std::filesystem::exists(FRun.SettingsBesideExe()));
        EXPECT_FALSE(std::filesystem::exists(FRun.SettingsInConfigHome()));
    }

    // A killed instance cannot clean up: its lock file and its socket stay behind. Neither
    // may block the next start, which takes the socket over.
    TEST_F(TSingleInstanceTest, StaleLockAndSocketOfAKilledInstanceDoNotBlockTheNextStart)
    {
        const pid_t first = StartShown();
        FRun.Signal(first, SIGKILL);
        ASSERT_EQ(FRun.WaitForExit(first), 128 + SIGKILL);
        const auto sockets = FRun.RuntimeEntries(std::filesystem::file_type::socket);
        // Exactly one entry also makes the sockets.front() calls below valid.
        ASSERT_EQ(sockets.size(), 1u) << "the killed instance left no socket behind";
        ASSERT_EQ(FRun.RuntimeEntries(std::filesystem::file_type::regular).size(), 1u) << "nor a lock file";
        ASSERT_FALSE(TLocalClient(sockets.front()).Connected()) << "the socket left behind still answers";

        const pid_t next = StartShown();
        EXPECT_TRUE(TLocalClient(sockets.front()).Connected()) << "the next start did not take the socket over";
        // A third start must be turned away, which shows that the lock works again after the
        // takeover.
        const pid_t third = FRun.Start();
        EXPECT_EQ(FRun.WaitForExit(third, 3s), 255);
        EXPECT_TRUE(FRun.Running(next));
    }

} // namespace
} // namespace E2e
