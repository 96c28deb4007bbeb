#pragma once

#include "tests/support/VislampRun.h"
#include "tests/support/Xvfb.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Bench {

// The executable the sandboxes copy: the one built beside the benchmarks, unless a
// comparison names another build.
void SetProgramUnderTest(const std::filesystem::path& executable);

// Whether the sandboxes start the program with its control window (--control), placed on the
// lower right of the screen, off the bar, so the bar's own pixels stay readable.
void SetControlWindow(bool open);

// True when the yellow frame of the idle bar is on the screen: the program's first frame is.
bool ShowsIdleFrame(const TestSupport::TXvfb& display);

// The program in the tests' sandbox (its own copy of the executable, HOME, XDG_CONFIG_HOME
// and runtime directory) with a prepared Vislamp.ini beside it, one process at a time.
class TAppSandbox {
public:
    // speedLevel goes into Vislamp.ini as Rate.
    TAppSandbox(const TestSupport::TXvfb& display, int speedLevel);
    ~TAppSandbox();
    TAppSandbox(const TAppSandbox&) = delete;
    TAppSandbox& operator=(const TAppSandbox&) = delete;

    // Added to the program's environment at the next Start().
    std::vector<std::string>& Environment() { return FRun.Environment(); }
    pid_t Start();
    void Stop();
    pid_t Pid() const { return FPid; }
    // Polls for the idle frame's yellow on the bar's top row; nothing when it never came.
    std::optional<std::chrono::steady_clock::time_point> WaitForIdleFrame(std::chrono::milliseconds bound) const;
    // Ctrl+S, then waits until the lit lamp has moved on the screen; false if it never did.
    bool StartSweep() const;

private:
    const TestSupport::TXvfb& FDisplay;
    TestSupport::TVislampRun FRun;
    pid_t FPid = -1;
};

} // namespace Bench
