/*
 * Takes each sample with a fresh program on one shared display: Ctrl+S is sent once the idle frame
 * is up, and the screen is polled until a lamp is lit. Within a sample the bus and its service
 * must be up before the program starts, and the program object is destroyed before the bus it was
 * given. A wait that runs out throws, which ends the whole series without results.
 */
#include "FirstLamp.h"

#include "AppSandbox.h"
#include "ScreenMeasures.h"
#include "SweepWatch.h"
#include "tests/support/Layout.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <X11/keysym.h>

#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#ifndef FAKE_SCREENSAVER_EXECUTABLE
#error "FAKE_SCREENSAVER_EXECUTABLE must name the tests' fake screen-saver service"
#endif

namespace Bench {

using namespace TestSupport;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

    // Tests the condition before the clock, so it gets at least one try even with a zero bound.
    // The 1 ms sleep limits how finely a caller can time the change.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds bound)
    {
        const auto deadline = TClock::now() + bound;
        while (!condition()) {
            if (TClock::now() > deadline)
                return false;
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    // A private session bus with the fake service on it; nothing for "none". Address() is
    // where the program finds it (for "none", a path that leads nowhere, so that it finds no
    // bus and starts none).
    class TPrivateBus {
    public:
        TPrivateBus(const fs::path& root, const std::string& service) : FAddress("unix:path=" + (root / "bus").string())
        {
            // FPids stays empty here, so the destructor has nothing to stop.
            if (service == "none")
                return;
            std::ofstream(root / "bus.conf")
                << "<busconfig><type>session</type><listen>" << FAddress
                << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\"/>"
                   "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>\n";
            // With --nofork the daemon stays our direct child, so the pid kept here is the one to
            // stop.
            FPids.push_back(SpawnChild({{"dbus-daemon", "--nofork", "--nopidfile", "--config-file=" + (root / "bus.conf").string()},
                                        InheritedEnvironment()}));
            // The socket file appears when the daemon starts listening; the service could not
            // connect before that.
            if (!WaitFor([&] { return fs::exists(root / "bus"); }, 5s))
                throw std::runtime_error("no private bus");
            std::vector<std::string> environment = InheritedEnvironment();
            environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + FAddress);
            // Splits the name into two arguments: "portal-late" gives "portal" and "late".
            const std::size_t dash = service.find('-');
            const fs::path log = root / "requests.txt";
            FPids.push_back(SpawnChild(
                {{FAKE_SCREENSAVER_EXECUTABLE, service.substr(0, dash), log.string(), service.substr(dash + 1)},
                 environment}));
            // The log may exist while still empty, so the first bytes in it count as the sign that
            // the service is up.
            if (!WaitFor([&] { return fs::exists(log) && fs::file_size(log) > 0; }, 5s))
                throw std::runtime_error("the fake service did not come up");
        }
        ~TPrivateBus()
        {
            // Newest first, so the service is stopped before the bus it is connected to.
            for (auto pid = FPids.rbegin(); pid != FPids.rend(); ++pid)
                StopChild(*pid);
        }
        TPrivateBus(const TPrivateBus&) = delete;
        TPrivateBus& operator=(const TPrivateBus&) = delete;

        const std::string& Address() const { return FAddress; }

    private:
        std::string FAddress;
        std::vector<pid_t> FPids;
    };

    double MeasureOne(const TXvfb& display, const std::string& service)
    {
        // Destruction runs in reverse order of declaration: the watch, the program, the bus, and
        // last the directory that holds the bus's files.
        const TTempDir root;
        const TPrivateBus bus(fs::path(root.Path()), service);
        TAppSandbox app(display, 6);
        app.Environment().push_back("DBUS_SESSION_BUS_ADDRESS=" + bus.Address());
        app.Start();
        if (!app.WaitForIdleFrame(20s))
            throw std::runtime_error("the program never showed its first frame");
        // Built before the clock starts, so that its own setup is not part of the figure.
        TSweepWatch watch(display);
        // Taken before the key is sent, so the time includes delivering the input as well as
        // noticing the lamp.
        const auto pressed = TClock::now();
        display.TypeKey(XK_s, TModifier::Control);
        if (!WaitFor([&] { return watch.LitLamp() >= 0; }, 30s))
            throw std::runtime_error("no lamp lit after Ctrl+S");
        return std::chrono::duration<double, std::milli>(TClock::now() - pressed).count();
    }

} // namespace

std::vector<double> MeasureFirstLamps(int starts, const std::string& service)
{
    TXvfb display;
    const TScreenPoint rest = Layout::RestingPointer(display.Size());
    // Set once for the whole series, as nothing here moves the pointer between starts.
    display.MovePointer(rest.X, rest.Y);
    std::vector<double> milliseconds;
    // With zero starts the loop is skipped and the result is empty.
    for (int i = 0; i < starts; ++i)
        milliseconds.push_back(MeasureOne(display, service));
    return milliseconds;
}

} // namespace Bench
