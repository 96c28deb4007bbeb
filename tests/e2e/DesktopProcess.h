#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/Xvfb.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace E2e {

using TestSupport::TChildLaunch;

// A piece of the desktop a test sets up around the program (a session bus, a service on
// it, a window manager): started at once, ended when the object goes.
class TDesktopProcess {
public:
    explicit TDesktopProcess(const TChildLaunch& launch);
    ~TDesktopProcess();
    TDesktopProcess(const TDesktopProcess&) = delete;
    TDesktopProcess& operator=(const TDesktopProcess&) = delete;

    bool Running();

private:
    pid_t FPid;
    bool FEnded = false;
};

// One property of a window that is a single 32-bit value (a CARDINAL, a WINDOW ...); 0 when it has none.
unsigned long CardinalProperty(_XDisplay* display, unsigned long window, const char* name, unsigned long type);

// The process whose window holds the keyboard focus: the first _NET_WM_PID from the focus
// window up; 0 when the focus follows the pointer or rests on nobody's window.
pid_t FocusedPid(_XDisplay* display);

// Starts openbox on the test's X server and waits until it manages the screen; false when it never does.
bool StartOpenbox(std::optional<TDesktopProcess>& manager, const TestSupport::TXvfb& xvfb,
                  const std::filesystem::path& home);

// Runs a short command to its end; its exit status, or -1 when it did not end within the bound.
int RunToEnd(const TChildLaunch& launch, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Defines a RandR monitor on the server's screen (deleting one of that name first), primary or
// not, holding these outputs ("none" for none); false when xrandr refused.
bool SetMonitor(const TestSupport::TXvfb& xvfb, const std::string& name, TestSupport::TScreenRect area, bool primary,
                const std::string& outputs = "none");

} // namespace E2e
