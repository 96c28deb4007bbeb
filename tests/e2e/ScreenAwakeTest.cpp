// The screen is kept awake while the lamp moves, and only then: through a screen-saver
// service on the session bus where there is one, through the X server's saver otherwise.
#include "DesktopProcess.h"
#include "Fixture.h"
#include "SettingsFile.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef FAKE_SCREENSAVER_EXECUTABLE
#error "FAKE_SCREENSAVER_EXECUTABLE must name the fake screen-saver service"
#endif

namespace E2e {
namespace {

    using namespace Layout;

    // Only the test's own service may answer: no services started on demand, anyone may talk.
    std::string BusConfiguration(const std::string& address)
    {
        return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>"
            + address
            + "</listen><auth>EXTERNAL</auth>"
              "<policy context=\"default\"><allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow "
              "own=\"*\"/></policy></busconfig>\n";
    }

    std::vector<std::string> Lines(const std::filesystem::path& file)
    {
        std::vector<std::string> lines;
        std::istringstream text(ReadTextFile(file).value_or(""));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // A private session bus with the fake service offering one interface, and the program told to use it.
    class TScreenSaverServiceTest : public TVislampFixture, public ::testing::WithParamInterface<const char*> {
    protected:
        void SetUp() override
        {
            const std::filesystem::path root = FRun.RuntimeDir().parent_path();
            const std::string address = "unix:path=" + (root / "session-bus").string();
            std::ofstream(root / "session-bus.conf") << BusConfiguration(address);
            FBus.emplace(TChildLaunch{
                {"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (root / "session-bus.conf").string()},
                InheritedEnvironment(),
                (root / "bus-log.txt").string()});
            ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(root / "session-bus"); }, 5s)) << "no bus";

            std::vector<std::string> environment = InheritedEnvironment();
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
            FLog = root / "screensaver-requests.txt";
            FService.emplace(TChildLaunch{{FAKE_SCREENSAVER_EXECUTABLE, GetParam(), FLog.string()},
                                          environment,
                                          (root / "service-log.txt").string()});
            ASSERT_TRUE(WaitUntil([&] { return Lines(FLog) == std::vector<std::string>{"ready"}; }, 5s))
                << "the fake service did not come up";
            FRun.Environment().push_back("DBUS_SESSION_BUS_ADDRESS=" + address);
        }

        // What the program asked of the service so far.
        std::vector<std::string> Requests() const
        {
            std::vector<std::string> lines = Lines(FLog);
            lines.erase(lines.begin());
            return lines;
        }

        bool WaitForRequests(std::size_t count) const
        {
            return WaitUntil([&] { return Requests().size() >= count; }, 5s);
        }

        std::optional<TDesktopProcess> FBus;
        std::optional<TDesktopProcess> FService;
        std::filesystem::path FLog;
    };

    TEST_P(TScreenSaverServiceTest, OneInhibitWhileTheSweepRunsReleasedOnStopAndOnExit)
    {
        const pid_t pid = StartShown();
        FXvfb.TypeKey(XK_Up); // a key while idle must not ask either
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitForRequests(1)) << "no inhibit when the sweep started";
        // Steps go on under the one inhibit: a sweep asks once, not per step.
        const auto seen = WatchSweep(FullRow(), 2);
        ASSERT_EQ(seen.back(), std::vector<int>{2}) << "the sweep did not move";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitForRequests(2)) << "nothing released when the sweep stopped";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitForRequests(3)) << "no inhibit when the sweep started again";
        FXvfb.TypeKey(XK_q, TModifier::Control);
        EXPECT_EQ(FRun.WaitForExit(pid), 0);
        const std::vector<std::string> expected{"inhibit 1", "release 1", "inhibit 2", "release 2"};
        EXPECT_EQ(Requests(), expected);
    }

    INSTANTIATE_TEST_SUITE_P(Interfaces, TScreenSaverServiceTest, ::testing::Values("screensaver", "portal"));

    // Without any service, the X server's own saver, here set to come on after 5 idle seconds.
    class TXScreenSaverTest : public TVislampFixture {
    protected:
        TXScreenSaverTest()
        {
            // A bus address that leads nowhere, so that the program cannot find or start one.
            FRun.Environment().push_back("DBUS_SESSION_BUS_ADDRESS=unix:path="
                                         + (FRun.RuntimeDir() / "no-bus").string());
        }

        void SetSaverTimeout(int seconds) const
        {
            XSetScreenSaver(FXvfb.Connection(), seconds, 0, DontPreferBlanking, AllowExposures);
            XSync(FXvfb.Connection(), False);
        }

        bool SaverOn() const
        {
            XScreenSaverInfo* info = XScreenSaverAllocInfo();
            XScreenSaverQueryInfo(FXvfb.Connection(), DefaultRootWindow(FXvfb.Connection()), info);
            const bool on = info->state == ScreenSaverOn;
            XFree(info);
            return on;
        }
    };

    TEST_F(TXScreenSaverTest, SaverStaysOffDuringATenSecondSweepAndComesOnAfterTheStop)
    {
        StartShown();
        SetSaverTimeout(5);
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(FullRow()) == std::vector<int>{0}; }, 5s)) << "no sweep";
        EXPECT_FALSE(WaitUntil([&] { return SaverOn(); }, 10s)) << "the saver came on while the lamp moved";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return SaverOn(); }, 15s)) << "the saver stayed off after the sweep stopped";
    }

} // namespace
} // namespace E2e
