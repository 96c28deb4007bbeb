/*
 * Starts helper programs as child processes and reads the X server's state to learn when they are
 * ready or who has the focus. A long-lived child belongs to an object that stops it on
 * destruction, while a short command is polled to its end and reaped before the call returns.
 * Window managers are judged ready by a property on the root window, not by their process being
 * alive.
 */
#include "DesktopProcess.h"

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>

namespace E2e {

using namespace TestSupport;

TDesktopProcess::TDesktopProcess(const TChildLaunch& launch) : FPid(SpawnChild(launch))
{}

TDesktopProcess::~TDesktopProcess()
{
    if (Running()) {
        StopChild(FPid);
    }
}

bool TDesktopProcess::Running()
{
    // A successful waitpid reaps the child, after which its number may go to another process.
    // FEnded remembers that, so neither a later call nor the destructor touches the number again.
    if (!FEnded && waitpid(FPid, nullptr, WNOHANG) == FPid) {
        FEnded = true;
    }
    return !FEnded;
}

unsigned long CardinalProperty(Display* display, unsigned long window, const char* name, unsigned long type)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    unsigned long value = 0;
    // Xlib hands back format 32 items as longs, eight bytes each on 64-bit Linux, hence the
    // unsigned long read. A missing property or one of another type has count 0 and leaves value
    // at 0.
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1, False, type, &actualType, &format,
                           &count, &remaining, &data)
            == Success
        && data != nullptr && format == 32 && count == 1) {
        value = *reinterpret_cast<const unsigned long*>(data);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

pid_t FocusedPid(Display* display)
{
    Window window = 0;
    int revertTo = 0;
    XGetInputFocus(display, &window, &revertTo);
    // The pid often sits on an ancestor of the focus window, so the walk climbs parent by parent
    // and stops short of the root.
    while (window != 0 && window != PointerRoot && window != DefaultRootWindow(display)) {
        if (const auto pid = static_cast<pid_t>(CardinalProperty(display, window, "_NET_WM_PID", XA_CARDINAL))) {
            return pid;
        }
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
            return 0;
        }
        if (children != nullptr) {
            XFree(children);
        }
        window = parent;
    }
    return 0;
}

bool StartOpenbox(std::optional<TDesktopProcess>& manager, const TXvfb& xvfb, const std::filesystem::path& home)
{
    manager.emplace(
        TChildLaunch{{"openbox"},
                     {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + xvfb.DisplayName(), "HOME=" + home.string(),
                      "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_CACHE_HOME=" + (home / "cache").string()}});
    Display* display = xvfb.Connection();
    return WaitUntil(
        [&] {
            return CardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW) != 0;
        },
        10s);
}

int RunToEnd(const TChildLaunch& launch, std::chrono::milliseconds timeout)
{
    const pid_t pid = SpawnChild(launch);
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeout)) {
        // SIGKILL cannot be caught, so the blocking waitpid after it collects the child and leaves
        // no zombie.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    // Death by a signal also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SetMonitor(const TestSupport::TXvfb& xvfb, const std::string& name, TestSupport::TScreenRect area, bool primary,
                const std::string& outputs)
{
    const std::vector<std::string> environment = InheritedEnvironment();
    // The result is ignored, since on first use there is no such monitor to delete.
    RunToEnd({{"xrandr", "--display", xvfb.DisplayName(), "--delmonitor", name}, environment});
    // Physical size at 96 dots per inch, which nothing here depends on.
    const std::string geometry = std::to_string(area.Width) + "/" + std::to_string(area.Width * 254 / 960) + "x"
        + std::to_string(area.Height) + "/" + std::to_string(area.Height * 254 / 960) + "+" + std::to_string(area.X)
        + "+" + std::to_string(area.Y);
    // An area of 1280 by 720 at 0, 0 gives 1280/338x720/190+0+0, the millimetres rounded down.
    return RunToEnd({{"xrandr", "--display", xvfb.DisplayName(), "--setmonitor", (primary ? "*" : "") + name,
                      geometry, outputs},
                     environment})
        == 0;
}

} // namespace E2e
