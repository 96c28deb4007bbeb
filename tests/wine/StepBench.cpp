// Benchmark, not a test: the Windows program under Wine on a private Xvfb at 1920x1080,
// timed from the screen. Launch to first frame, then the period of the sweep's steps at
// the given speed levels (Rate 10: 40 ms, Rate 1: 500 ms per step; a window timer of
// 15.6 ms would make them 62.5 and 515.6 ms).
//   WINEPREFIX=... wine_step_bench [STEPS_AT_LEVEL_10]
#include "tests/support/ChildProcess.h"
#include "tests/support/Layout.h"
#include "tests/support/Pixels.h"
#include "tests/support/Xvfb.h"

#include <signal.h>
#include <sys/wait.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#ifndef VISLAMP_WINDOWS_EXE
#error "VISLAMP_WINDOWS_EXE must name the cross-built program"
#endif

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace TestSupport;

namespace {

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct TRun {
    pid_t Pid = -1;
    double LaunchMs = 0;
};

TRun StartAtLevel(const TXvfb& xvfb, const fs::path& folder, int level)
{
    fs::create_directories(folder);
    fs::copy_file(VISLAMP_WINDOWS_EXE, folder / "vislamp.exe", fs::copy_options::overwrite_existing);
    std::ofstream(folder / "Vislamp.ini") << "[Pref]\nRate=" << level << "\n";
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin",
                                         "LANG=C.UTF-8",
                                         "DISPLAY=" + xvfb.DisplayName(),
                                         std::string("WINEPREFIX=") + std::getenv("WINEPREFIX"),
                                         "WINEDEBUG=-all",
                                         std::string("HOME=") + std::getenv("HOME")};
    const Clock::time_point start = Clock::now();
    TRun run;
    run.Pid = SpawnChild({{"wine", (folder / "vislamp.exe").string()}, environment, "/dev/null"});
    // The root is white until the window paints its first picture.
    while (xvfb.PixelAt(960, 20) != 0x000000 && Clock::now() - start < std::chrono::seconds(60)) {}
    run.LaunchMs = Milliseconds(Clock::now() - start);
    return run;
}

// Times each change of the lit lamp on the screen; returns the intervals between changes.
std::vector<double> StepIntervals(const TXvfb& xvfb, int steps)
{
    const Layout::TLampRow row = Layout::FullRow();
    std::vector<int> last;
    std::vector<Clock::time_point> changes;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20 + steps);
    while (int(changes.size()) <= steps && Clock::now() < deadline) {
        const std::vector<int> lit = LitLamps(xvfb.Row(row.CentreY(), 0, 1920), row);
        if (lit.size() == 1 && lit != last) {
            changes.push_back(Clock::now());
            last = lit;
        }
    }
    std::vector<double> intervals;
    // The first change is the start, which came with the key, not with a step.
    for (std::size_t i = 2; i < changes.size(); ++i)
        intervals.push_back(Milliseconds(changes[i] - changes[i - 1]));
    return intervals;
}

void Report(int level, const std::vector<double>& intervals)
{
    if (intervals.empty()) {
        std::printf("level %d: no steps seen\n", level);
        return;
    }
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / double(sorted.size());
    const double p99 = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    std::printf("level %d: %zu steps, mean %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms\n", level, sorted.size(),
                mean, p99, sorted.front(), sorted.back());
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("WINEPREFIX") == nullptr || std::getenv("HOME") == nullptr) {
        std::fprintf(stderr, "usage: WINEPREFIX=PREFIX wine_step_bench [STEPS_AT_LEVEL_10]\n");
        return 2;
    }
    const int steps = argc > 1 ? std::atoi(argv[1]) : 250;
    const fs::path folder = fs::temp_directory_path() / "vislamp-step-bench";
    for (const auto& [level, count] : {std::pair{10, steps}, std::pair{1, std::max(steps / 12, 10)}}) {
        TXvfb xvfb;
        xvfb.MovePointer(960, 810);
        const TRun run = StartAtLevel(xvfb, folder, level);
        std::printf("level %d: launch to first frame %.0f ms\n", level, run.LaunchMs);
        // Ctrl+S until the sweep shows: a window just painted may not have the keyboard yet.
        for (int attempt = 0;
             attempt < 50 && LitLamps(xvfb.Row(Layout::FullRow().CentreY(), 0, 1920), Layout::FullRow()).empty();
             ++attempt) {
            xvfb.TypeKey(XK_s, TModifier::Control);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        Report(level, StepIntervals(xvfb, count));
        kill(run.Pid, SIGKILL);
        waitpid(run.Pid, nullptr, 0);
    }
    fs::remove_all(folder);
    return 0;
}
