#pragma once

#include "tests/support/ChildProcess.h"

#include <sys/types.h>

#include <chrono>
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

// Runs a short command to its end; its exit status, or -1 when it did not end within the bound.
int RunToEnd(const TChildLaunch& launch, std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace E2e
