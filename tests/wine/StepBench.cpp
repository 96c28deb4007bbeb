// Benchmark, not a test: the Windows program under Wine on a private Xvfb at 1920x1080,
// timed from the screen. Launch to first frame, then the period of the sweep's steps at
// the given speed levels (Rate 10: 40 ms, Rate 1: 500 ms per step; a window timer of
// 15.6 ms would make them 62.5 and 515.6 ms).
//   WINEPREFIX=... wine_step_bench [STEPS_AT_LEVEL_10]
// With "control": at level 10, without the control window and with it in turn (its view live,
// the window above the bar's row), the program's CPU over the seconds given, then the steps.
//   WINEPREFIX=... wine_step_bench control [RUNS] [SECONDS]
#include "tests/bench/ProcessUsage.h"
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

TRun StartAtLevel(const TXvfb& xvfb, const fs::path& folder, int level, const std::vector<std::string>& arguments = {})
{
    fs::create_directories(folder);
    fs::copy_file(VISLAMP_WINDOWS_EXE, folder / "vislamp.exe", fs::copy_options::overwrite_existing);
    // A control window, when there is one, stands above the bar's row and clear of the probes.
    std::ofstream(folder / "Vislamp.ini") << "[Pref]\nRate=" << level
                                          << "\n[Control]\nLeft=20\nTop=40\nWidth=520\nHeight=400\n";
    std::vector<std::string> environment{"PATH=/usr/local/bin:/usr/bin:/bin",
                                         "LANG=C.UTF-8",
                                         "DISPLAY=" + xvfb.DisplayName(),
                                         std::string("WINEPREFIX=") + std::getenv("WINEPREFIX"),
                                         "WINEDEBUG=-all",
                                         std::string("HOME=") + std::getenv("HOME")};
    const Clock::time_point start = Clock::now();
    TRun run;
    std::vector<std::string> command{"wine", (folder / "vislamp.exe").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    run.Pid = SpawnChild({command, environment, "/dev/null"});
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

double Percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, values.size() * 99 / 100)];
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void Report(int level, const std::vector<double>& intervals)
{
    if (intervals.empty()) {
        std::printf("level %d: no steps seen\n", level);
        return;
    }
    const double mean = std::accumulate(intervals.begin(), intervals.end(), 0.0) / double(intervals.size());
    std::printf("level %d: %zu steps, mean %.2f ms, p99 %.2f ms, min %.2f ms, max %.2f ms\n", level, intervals.size(),
                mean, Percentile99(intervals), *std::min_element(intervals.begin(), intervals.end()),
                *std::max_element(intervals.begin(), intervals.end()));
}

bool SweepShows(const TXvfb& xvfb)
{
    return !LitLamps(xvfb.Row(Layout::FullRow().CentreY(), 0, 1920), Layout::FullRow()).empty();
}

// Ctrl+S until the sweep shows: a window just painted may not have the keyboard yet. Each press
// is given a few seconds to show, so that a slow start is not stopped again by the next.
void StartSweep(const TXvfb& xvfb)
{
    for (int attempt = 0; attempt < 10 && !SweepShows(xvfb); ++attempt) {
        xvfb.TypeKey(XK_s, TModifier::Control);
        for (int wait = 0; wait < 25 && !SweepShows(xvfb); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

void Stop(const TRun& run)
{
    kill(run.Pid, SIGKILL);
    waitpid(run.Pid, nullptr, 0);
}

int RunSteps(int steps, const fs::path& folder)
{
    for (const auto& [level, count] : {std::pair{10, steps}, std::pair{1, std::max(steps / 12, 10)}}) {
        TXvfb xvfb;
        xvfb.MovePointer(960, 810);
        const TRun run = StartAtLevel(xvfb, folder, level);
        std::printf("level %d: launch to first frame %.0f ms\n", level, run.LaunchMs);
        StartSweep(xvfb);
        Report(level, StepIntervals(xvfb, count));
        Stop(run);
    }
    return 0;
}

// Without and with the control window in turn, each run: the CPU measured while nothing reads
// the screen, then the steps timed from it.
int RunControl(int runs, int seconds, const fs::path& folder)
{
    std::vector<double> cpu[2];
    std::vector<double> p99[2];
    for (int run = 1; run <= runs; ++run) {
        for (const bool control : {false, true}) {
            TXvfb xvfb;
            xvfb.MovePointer(960, 810);
            const TRun started =
                StartAtLevel(xvfb, folder, 10, control ? std::vector<std::string>{"--control"} : std::vector<std::string>{});
            StartSweep(xvfb);
            std::this_thread::sleep_for(std::chrono::seconds(1)); // past the start's own work
            const Bench::TCpuTime before = Bench::ReadCpuTime(started.Pid);
            const Clock::time_point start = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            const Bench::TCpuTime after = Bench::ReadCpuTime(started.Pid);
            const double percent = 100 * double(after.Nanoseconds - before.Nanoseconds) / 1e9
                / std::chrono::duration<double>(Clock::now() - start).count();
            const std::vector<double> intervals = StepIntervals(xvfb, 250);
            cpu[control].push_back(percent);
            p99[control].push_back(Percentile99(intervals));
            std::printf("run %d level 10 control window %s: program %.3f %% of one core over %d s; ", run,
                        control ? "on " : "off", percent, seconds);
            Report(10, intervals);
            std::fflush(stdout);
            Stop(started);
        }
    }
    std::printf("level 10 median of %d: CPU without %.3f %%, with %.3f %%, with - without %+.3f %% of one core; "
                "step p99 without %.2f ms, with %.2f ms\n",
                runs, Median(cpu[0]), Median(cpu[1]), Median(cpu[1]) - Median(cpu[0]), Median(p99[0]), Median(p99[1]));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("WINEPREFIX") == nullptr || std::getenv("HOME") == nullptr) {
        std::fprintf(stderr, "usage: WINEPREFIX=PREFIX wine_step_bench [STEPS_AT_LEVEL_10]\n"
                             "       WINEPREFIX=PREFIX wine_step_bench control [RUNS] [SECONDS]\n");
        return 2;
    }
    const fs::path folder = fs::temp_directory_path() / "vislamp-step-bench";
    const bool control = argc > 1 && std::string(argv[1]) == "control";
    const int result = control ? RunControl(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 10, folder)
                               : RunSteps(argc > 1 ? std::atoi(argv[1]) : 250, folder);
    fs::remove_all(folder);
    return result;
}
