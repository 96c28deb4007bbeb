// The screen is kept awake while the lamp moves, and only then: through the X server's own
// saver always, and through the screen-saver service and the portal on the session bus where
// they are, none of which is trusted alone or waited for.
#include "DesktopProcess.h"
#include "Fixture.h"
#include "SettingsFile.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <fstream>
#include <ostream>
#include <set>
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

    struct TService {
        const char* Interface; // "screensaver" or "portal"
        const char* Answer;    // "now", "late" (after three seconds) or "never"
    };

    std::ostream& operator<<(std::ostream& out, const TService& service)
    {
        return out << service.Interface << "_" << service.Answer;
    }

    void SetSaverTimeout(const TXvfb& xvfb, int seconds)
    {
        XSetScreenSaver(xvfb.Connection(), seconds, 0, DontPreferBlanking, AllowExposures);
        XSync(xvfb.Connection(), False);
    }

    bool SaverOn(const TXvfb& xvfb)
    {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        XScreenSaverQueryInfo(xvfb.Connection(), DefaultRootWindow(xvfb.Connection()), info);
        const bool on = info->state == ScreenSaverOn;
        XFree(info);
        return on;
    }

    // A private session bus with the fake service offering one interface, and the program told to use it.
    template <typename TParam>
    class TPrivateBusTest : public TVislampFixture, public ::testing::WithParamInterface<TParam> {
    protected:
        void StartBusAndService(const TService& service)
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
            FService.emplace(
                TChildLaunch{{FAKE_SCREENSAVER_EXECUTABLE, service.Interface, FLog.string(), service.Answer},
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

        // Some inhibition was asked for, and each one has been released.
        bool AllReleased() const
        {
            std::set<std::string> held;
            bool asked = false;
            for (const std::string& line : Requests()) {
                asked = asked || line.starts_with("inhibit ");
                if (line.starts_with("inhibit "))
                    held.insert(line.substr(8));
                else if (line.starts_with("release "))
                    held.erase(line.substr(8));
            }
            return asked && held.empty();
        }

        std::optional<TDesktopProcess> FBus;
        std::optional<TDesktopProcess> FService;
        std::filesystem::path FLog;
    };

    class TScreenSaverServiceTest : public TPrivateBusTest<const char*> {
    protected:
        void SetUp() override { StartBusAndService({GetParam(), "now"}); }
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
        // The last release may reach the service just after the program has gone.
        const std::vector<std::string> expected{"inhibit 1", "release 1", "inhibit 2", "release 2"};
        EXPECT_TRUE(WaitUntil([&] { return Requests() == expected; }, 5s)) << ::testing::PrintToString(Requests());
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
    };

    TEST_F(TXScreenSaverTest, SaverStaysOffDuringATenSecondSweepAndComesOnAfterTheStop)
    {
        StartShown();
        SetSaverTimeout(FXvfb, 5);
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return LitLampsNow(FullRow()) == std::vector<int>{0}; }, 5s)) << "no sweep";
        EXPECT_FALSE(WaitUntil([&] { return SaverOn(FXvfb); }, 10s)) << "the saver came on while the lamp moved";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return SaverOn(FXvfb); }, 15s)) << "the saver stayed off after the sweep stopped";
    }

    // A service that answers success but whose desktop does not listen to it (a portal's gtk
    // backend outside GNOME), one that is still starting, one that never answers: the X server's
    // saver, here set to come on after 2 idle seconds, stays off while the lamp moves all the same,
    // the lamp moves at once, and after the stop the saver comes on and every inhibition is released.
    class TServiceNotTrustedTest : public TPrivateBusTest<TService> {
    protected:
        void SetUp() override { StartBusAndService(GetParam()); }
    };

    TEST_P(TServiceNotTrustedTest, SaverStaysOffWhileTheLampMovesAndEverythingIsReleasedAfter)
    {
        StartShown();
        SetSaverTimeout(FXvfb, 2);
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitUntil([&] { return !LitLampsNow(FullRow()).empty(); }, 10s)) << "the sweep was held up";
        EXPECT_FALSE(WaitUntil([&] { return SaverOn(FXvfb); }, 5s)) << "the saver came on while the lamp moved";
        EXPECT_FALSE(LitLampsNow(FullRow()).empty()) << "the sweep stopped by itself";

        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return SaverOn(FXvfb); }, 15s)) << "the saver stayed off after the sweep stopped";
        EXPECT_TRUE(WaitUntil([&] { return AllReleased(); }, 10s)) << ::testing::PrintToString(Requests());
    }

    INSTANTIATE_TEST_SUITE_P(Services, TServiceNotTrustedTest,
                             ::testing::Values(TService{"screensaver", "now"}, TService{"portal", "now"},
                                               TService{"portal", "late"}, TService{"portal", "never"}),
                             ::testing::PrintToStringParamName());

    // The sweep stopped before the service answered: the inhibition it grants afterwards is undone.
    class TLateAnswerTest : public TPrivateBusTest<const char*> {
    protected:
        void SetUp() override { StartBusAndService({GetParam(), "late"}); }
    };

    TEST_P(TLateAnswerTest, AnInhibitionGrantedAfterTheStopIsReleased)
    {
        StartShown();
        FXvfb.TypeKey(XK_s, TModifier::Control);
        ASSERT_TRUE(WaitForRequests(1)) << "no inhibit when the sweep started";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_TRUE(WaitUntil([&] { return AllReleased(); }, 10s)) << ::testing::PrintToString(Requests());
    }

    INSTANTIATE_TEST_SUITE_P(Interfaces, TLateAnswerTest, ::testing::Values("screensaver", "portal"));

} // namespace
} // namespace E2e
