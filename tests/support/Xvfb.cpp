/*
 * Runs an Xvfb server as a child process and holds one Xlib connection to it. The constructor
 * spawns the server with the write end of a pipe, reads back the display number the server picked,
 * and connects to that display. Failed starts and the destructor both end in StopServer, which
 * leaves the object with no connection and no server pid.
 */
#include "tests/support/Xvfb.h"

#include <X11/Xlib.h>

#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace TestSupport {

namespace {

    // Windows come and go under our feet (Qt's helper windows, a program being
    // killed); a query that hits a vanished window must fail quietly, not end the run.
    int IgnoreXError(Display*, XErrorEvent*)
    {
        return 0;
    }

    // The ten-second limit applies to each wait, not to the whole read. A timeout, an end of file
    // or a read error returns what has arrived so far, which is empty if the server wrote nothing.
    std::string ReadDisplayNumber(int readEnd)
    {
        std::string text;
        pollfd watch{readEnd, POLLIN, 0};
        while (text.find('\n') == std::string::npos && poll(&watch, 1, 10'000) > 0) {
            char chunk[32];
            const ssize_t count = read(readEnd, chunk, sizeof chunk);
            if (count <= 0) {
                break;
            }
            text.append(chunk, static_cast<size_t>(count));
        }
        return text;
    }

    pid_t SpawnServer(TScreenSize size, int displayFd)
    {
        const std::string screen = std::to_string(size.Width) + "x" + std::to_string(size.Height) + "x24";
        TChildLaunch launch;
        launch.Arguments = {
            "Xvfb",     "-displayfd", std::to_string(displayFd), "-screen", "0", screen, "-nolisten", "tcp",
            "-noreset", "-wr"};
        launch.Environment = InheritedEnvironment();
        launch.InheritedFd = displayFd;
        return SpawnChild(launch);
    }

} // namespace

TXvfb::TXvfb(TScreenSize size) : FSize(size)
{
    XSetErrorHandler(IgnoreXError);
    StartServer();
}

TXvfb::~TXvfb()
{
    StopServer();
}

std::string TXvfb::DisplayName() const
{
    // Appended rather than ":" + number, which trips a false -Wrestrict in GCC 12.
    std::string name = ":";
    name += std::to_string(FDisplayNumber);
    return name;
}

void TXvfb::StartServer()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    FServerPid = SpawnServer(FSize, ends[1]);
    // The parent must drop its own write end: while that stays open, a server that dies early
    // gives no end of file, and the read waits out its timeout.
    close(ends[1]);
    const std::string number = ReadDisplayNumber(ends[0]);
    close(ends[0]);
    if (number.empty()) {
        // The destructor does not run when the constructor throws, so the child has to be stopped
        // here.
        StopServer();
        throw std::runtime_error("Xvfb did not report a display number (is the xvfb package installed?)");
    }
    FDisplayNumber = std::stoi(number);
    FDisplay = XOpenDisplay(DisplayName().c_str());
    if (FDisplay == nullptr) {
        StopServer();
        throw std::runtime_error("cannot open display " + DisplayName());
    }
}

void TXvfb::StopServer()
{
    // The connection closes while the server still runs, because Xlib ends the process by default
    // when a connection breaks.
    if (FDisplay != nullptr) {
        XCloseDisplay(FDisplay);
        FDisplay = nullptr;
    }
    if (FServerPid > 0) {
        StopChild(FServerPid);
    }
    FServerPid = -1;
}

} // namespace TestSupport
