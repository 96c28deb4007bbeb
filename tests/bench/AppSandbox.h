#pragma once

#include "BenchDisplay.h"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

namespace Bench {

// Where the program draws on a screen of the display's size with its default settings:
// the bar centred, as many lamps as fit, centred too.
inline constexpr int BarHeight = 50;
constexpr int BarTopOf(int screenHeight) { return (screenHeight - BarHeight) / 2; }
constexpr int LampCountOf(int screenWidth) { return (screenWidth + 10) / 50; }
constexpr int LampCentreX(int screenWidth, int lamp)
{
    return (screenWidth + 10 - 50 * LampCountOf(screenWidth)) / 2 + 50 * lamp + 19;
}
inline constexpr std::uint32_t Yellow = 0xFFFF00;
// Away from the menu, the close box and the bar: paint state 2 while the sweep runs.
struct TRestPoint {
    int X;
    int Y;
};
constexpr TRestPoint RestPointOf(int screenWidth, int screenHeight) { return {screenWidth / 2, screenHeight * 3 / 4}; }
static_assert(BarTopOf(1080) == 515 && LampCountOf(1920) == 38 && LampCentreX(1920, 0) == 34);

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
