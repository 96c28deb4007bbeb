// Benchmark, not a test: the Windows program under Wine on a private Xvfb at 1920x1080,
// timed from the screen. Launch to first frame, then the period of the sweep's steps at
// the given speed levels (Rate 10: 40 ms, Rate 1: 500 ms per step; a window timer of
// 15.6 ms would make them 62.5 and 515.6 ms).
//   WINEPREFIX=... wine_step_bench [STEPS_AT_LEVEL_10 [PROGRAM.exe]]
// With "control": at level 10, without the control window and with it in turn (its view live,
// the window above the bar's row), the program's CPU over the seconds given, then the steps.
//   WINEPREFIX=... wine_step_bench control [RUNS] [SECONDS [PROGRAM.exe]]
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

TRun StartAtLevel(const TXvfb& xvfb, const fs::path& folder, const fs::path& program, int level,
                  const std::vector<std::string>& arguments = {})
{
    fs::create_directories(folder);
    fs::copy_file(program, folder / "vislamp.exe", fs::copy_options::overwrite_existing);
    // A control window, when there is one, stands above the bar's row and clear of the probes.
    std::ofstream(folder / "Vislamp.ini")
        << "[Pref]\nRate=" << level << "\n[Control]\nLeft=20\nTop=40\nWidth=520\nHeight=400\n";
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

struct TChange {
    Clock::time_point At;
    int Lamp = 0;
};

// Each change of the lit lamp on the screen, with the lamp, read every 2 ms or so.
std::vector<TChange> StepChanges(const TXvfb& xvfb, int steps)
{
    const Layout::TLampRow row = Layout::FullRow();
    std::vector<TChange> changes;
    int last = -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20 + steps);
    while (int(changes.size()) <= steps && Clock::now() < deadline) {
        const std::vector<int> lit = LitLamps(xvfb.Row(row.CentreY(), 0, 1920), row);
        if (lit.size() == 1 && lit.front() != last) {
            changes.push_back({Clock::now(), lit.front()});
            last = lit.front();
        }
        // Reading back to back would take a core from the program it measures, which on a busy
        // machine of two cores is the figure; a step's time is still known within a few ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The first change is the start, which came with the key, not with a step.
    changes.erase(changes.begin(), changes.begin() + std::min<std::size_t>(1, changes.size()));
    return changes;
}

// The lamp goes 0, 1, ..., 37, 36, ..., 1, 0, 1, ...: its place in that cycle, the one of the
// lamp's two places that comes soonest after the last place.
constexpr int SweepCycle = 2 * (Layout::FullRowLampCount - 1);

int StepsBetween(int fromPlace, int lamp, int& toPlace)
{
    int best = SweepCycle;
    for (const int place : {lamp, (SweepCycle - lamp) % SweepCycle}) {
        const int ahead = ((place - fromPlace) % SweepCycle + SweepCycle) % SweepCycle;
        if (ahead > 0 && ahead < best) {
            best = ahead;
            toPlace = place;
        }
    }
    return best;
}

// The mean period is the span over the steps the sweep made in it, counted from the lamps'
// places, so that a step the reader did not see (the reader or the window descheduled) is not
// taken for a long one; the intervals of steps seen one after the other give the rest. Returns
// the p99 of those intervals.
double Report(int level, const std::vector<TChange>& changes)
{
    if (changes.size() < 3) {
        std::printf("level %d: too few steps seen\n", level);
        return 0;
    }
    // The direction at the first change is the one that makes the second the nearer step.
    int place = changes[0].Lamp;
    int second = 0;
    if (StepsBetween(place, changes[1].Lamp, second) > StepsBetween(SweepCycle - place, changes[1].Lamp, second))
        place = SweepCycle - place;
    long steps = 0;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const int made = StepsBetween(place, changes[i].Lamp, place);
        steps += made;
        if (made == 1)
            intervals.push_back(Milliseconds(changes[i].At - changes[i - 1].At));
    }
    const double nominal = level == 10 ? 40.0 : 500.0;
    const double mean = Milliseconds(changes.back().At - changes.front().At) / double(steps);
    std::sort(intervals.begin(), intervals.end());
    const double p99 = intervals.empty() ? 0 : intervals[std::min(intervals.size() - 1, intervals.size() * 99 / 100)];
    std::printf("level %d: %ld steps (%ld not seen), mean %.2f ms (%+.2f %%), p99 %.2f ms, min %.2f ms, max %.2f ms\n",
                level, steps, steps - long(changes.size() - 1), mean, 100 * (mean - nominal) / nominal, p99,
                intervals.empty() ? 0 : intervals.front(), intervals.empty() ? 0 : intervals.back());
    return p99;
}

void ReportLoad(const char* when)
{
    std::ifstream file("/proc/loadavg");
    std::string load;
    std::getline(file, load);
    std::printf("load average %s: %s\n", when, load.c_str());
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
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

int RunSteps(int steps, const fs::path& folder, const fs::path& program)
{
    for (const auto& [level, count] : {std::pair{10, steps}, std::pair{1, std::max(steps / 12, 10)}}) {
        TXvfb xvfb;
        xvfb.MovePointer(960, 810);
        const TRun run = StartAtLevel(xvfb, folder, program, level);
        std::printf("level %d: launch to first frame %.0f ms\n", level, run.LaunchMs);
        StartSweep(xvfb);
        ReportLoad("before");
        Report(level, StepChanges(xvfb, count));
        ReportLoad("after");
        Stop(run);
    }
    return 0;
}

// Without and with the control window in turn, each run: the CPU measured while nothing reads
// the screen, then the steps timed from it.
int RunControl(int runs, int seconds, const fs::path& folder, const fs::path& program)
{
    std::vector<double> cpu[2];
    std::vector<double> p99[2];
    for (int run = 1; run <= runs; ++run) {
        for (const bool control : {false, true}) {
            TXvfb xvfb;
            xvfb.MovePointer(960, 810);
            const TRun started =
                StartAtLevel(xvfb, folder, program, 10,
                             control ? std::vector<std::string>{"--control"} : std::vector<std::string>{});
            StartSweep(xvfb);
            std::this_thread::sleep_for(std::chrono::seconds(1)); // past the start's own work
            const Bench::TCpuTime before = Bench::ReadCpuTime(started.Pid);
            const Clock::time_point start = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            const Bench::TCpuTime after = Bench::ReadCpuTime(started.Pid);
            const double percent = 100 * double(after.Nanoseconds - before.Nanoseconds) / 1e9
                / std::chrono::duration<double>(Clock::now() - start).count();
            std::printf("run %d level 10 control window %s: program %.3f %% of one core over %d s; ", run,
                        control ? "on " : "off", percent, seconds);
            cpu[control].push_back(percent);
            p99[control].push_back(Report(10, StepChanges(xvfb, 250)));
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
        std::fprintf(stderr,
                     "usage: WINEPREFIX=PREFIX wine_step_bench [STEPS_AT_LEVEL_10 [PROGRAM.exe]]\n"
                     "       WINEPREFIX=PREFIX wine_step_bench control [RUNS] [SECONDS [PROGRAM.exe]]\n");
        return 2;
    }
    // A folder of its own: another run of the benchmark may be going on beside this one.
    std::string folderTemplate = (fs::temp_directory_path() / "vislamp-step-bench-XXXXXX").string();
    if (mkdtemp(folderTemplate.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path folder = folderTemplate;
    const bool control = argc > 1 && std::string(argv[1]) == "control";
    // Another build of the program, to compare with in the same minutes.
    const int programArgument = control ? 4 : 2;
    const fs::path program = argc > programArgument ? fs::path(argv[programArgument]) : fs::path(VISLAMP_WINDOWS_EXE);
    const int result = control
        ? RunControl(argc > 2 ? std::atoi(argv[2]) : 5, argc > 3 ? std::atoi(argv[3]) : 10, folder, program)
        : RunSteps(argc > 1 ? std::atoi(argv[1]) : 250, folder, program);
    fs::remove_all(folder);
    return result;
}
