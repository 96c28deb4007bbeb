#pragma once

#include "BenchDisplay.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace Bench {

// Where the program draws on a 1920x1080 screen with its default settings.
inline constexpr int BarTop = 515;
inline constexpr int BarHeight = 50;
inline constexpr int LampCount = 38;
constexpr int LampCentreX(int lamp) { return 15 + 50 * lamp + 19; }
inline constexpr std::uint32_t Yellow = 0xFFFF00;
// Away from the menu, the close box and the bar: paint state 2 while the sweep runs.
inline constexpr int RestX = 960;
inline constexpr int RestY = 810;

// The executable the sandboxes copy: the one built beside the benchmarks, unless a
// comparison names another build.
void SetProgramUnderTest(const std::filesystem::path& executable);

// A private world for the program: its own copy of the executable with a prepared
// Vislamp.ini beside it, its own HOME, XDG_CONFIG_HOME and runtime directory.
class TAppSandbox {
public:
    // speedLevel goes into Vislamp.ini as Rate.
    TAppSandbox(const TBenchDisplay& display, int speedLevel);
    ~TAppSandbox();
    TAppSandbox(const TAppSandbox&) = delete;
    TAppSandbox& operator=(const TAppSandbox&) = delete;

    pid_t Start();
    void Stop();
    pid_t Pid() const { return FPid; }
    // Polls for the idle frame's yellow on the bar's top row; nothing when it never came.
    std::optional<std::chrono::steady_clock::time_point> WaitForIdleFrame(std::chrono::milliseconds bound) const;
    // Ctrl+S, then waits until the lit lamp has moved on the screen; false if it never did.
    bool StartSweep() const;

private:
    void WriteSettings(int speedLevel) const;

    const TBenchDisplay& FDisplay;
    std::filesystem::path FRoot;
    pid_t FPid = -1;
};

} // namespace Bench
