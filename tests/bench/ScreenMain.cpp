// The program on a private Xvfb, measured from outside: CPU, step timing on the screen,
// launch to first frame, resident memory and the area drawn per step.
// Usage: bench_screen cpu|steps|launch|memory|damage|first-lamp [--runs N] [--seconds S] [--level L] [--idle] [--lamps 5]
//                     [--read-pause-us U]   (steps: pause between screen reads)
//                     [--service S]      (first-lamp: none, portal-now, portal-late, portal-never, ...)
//                     [--program PATH]   (another build of vislamp, to compare)
//                     [--screen WxH]     (the private X server's size; 1920x1080 unless given)
//                     [--control]        (the program with its control window open and live)
//        bench_screen control [--runs N] [--seconds S] [--level L]
//                     (CPU and steps without and with the control window, alternating in one run)
#include "AppSandbox.h"
#include "FirstLamp.h"
#include "ScreenMeasures.h"
#include "Stats.h"
#include "SweepWatch.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace Bench;

// What the measures take as arguments. The program path, screen size, lamp count and control
// window are not kept here: ParseOptions hands them on at once through the Set functions.
struct TOptions {
    std::string Command;
    int Runs = 3;
    int Seconds = 10;
    int Level = 10;
    bool Idle = false;
    // Zero means no pause between screen reads.
    int ReadPauseMicroseconds = 0;
    std::string Service = "none";
};

// Splits at the first x: for "1280x720" by is 4, giving "1280" before it and "720" after. stoi
// throws when either side does not begin with a number.
void SetScreen(const std::string& size)
{
    const std::size_t by = size.find('x');
    if (by == std::string::npos)
        throw std::invalid_argument("--screen takes WIDTHxHEIGHT");
    SetScreenSize(std::stoi(size.substr(0, by)), std::stoi(size.substr(by + 1)));
    std::printf("screen %s\n", size.c_str());
}

// The command is the first word and options start at the second. Unknown words are skipped without
// a message, as is a text option that comes last with no value after it.
TOptions ParseOptions(int argc, char** argv)
{
    TOptions options;
    options.Command = argc > 1 ? argv[1] : "";
    for (int i = 2; i < argc; ++i) {
        const std::string name = argv[i];
        // Moves i past the value, so the loop does not read it as an option: in "--runs 5 --idle"
        // the next name seen is --idle. A numeric option at the very end gets 0, while a value
        // that is not a number makes stoi throw.
        const auto value = [&] { return i + 1 < argc ? std::stoi(argv[++i]) : 0; };
        if (name == "--runs")
            options.Runs = value();
        else if (name == "--seconds")
            options.Seconds = value();
        else if (name == "--level")
            options.Level = value();
        else if (name == "--read-pause-us")
            options.ReadPauseMicroseconds = value();
        else if (name == "--service" && i + 1 < argc)
            options.Service = argv[++i];
        else if (name == "--idle")
            options.Idle = true;
        else if (name == "--control")
            SetControlWindow(true);
        else if (name == "--program" && i + 1 < argc)
            SetProgramUnderTest(argv[++i]);
        else if (name == "--screen" && i + 1 < argc)
            SetScreen(argv[++i]);
        else if (name == "--lamps")
            SetLampCount(value());
    }
    return options;
}

// Runs a measure several times, printing each run, and returns every figure's values.
using TFigureLines = std::map<std::string, std::vector<double>>;

// Needs at least one figure, since the count in the title is taken from the first one; it stands
// for the others because the measures add one value per figure in each run.
void PrintMedians(const std::string& title, const TFigureLines& figures)
{
    std::printf("%s median of %zu:", title.c_str(), figures.begin()->second.size());
    for (const auto& [name, values] : figures)
        std::printf(" %s=%.3f", name.c_str(), Median(values));
    std::printf("\n");
}

// Measures the program and the X server side by side, because drawing work may move from one to
// the other. Each has a percentage from the fine run times and one from the clock ticks, which
// lets the two sources be compared.
void RunCpu(const TOptions& options)
{
    // The first member says whether the sweep runs; --idle turns it off, and the level then drops
    // out of the title.
    const TSweepCase sweepCase{!options.Idle, options.Level};
    const std::string title = options.Idle ? "cpu idle" : "cpu level " + std::to_string(options.Level);
    TFigureLines lines;
    for (int run = 1; run <= options.Runs; ++run) {
        const TCpuFigures cpu = MeasureCpu(sweepCase, std::chrono::seconds(options.Seconds));
        std::printf("%s run %d: program=%.3f%% (ticks %.2f%%) xvfb=%.3f%% (ticks %.2f%%) of one core over %d s\n",
                    title.c_str(), run, cpu.ProgramPercent, cpu.ProgramTicksPercent, cpu.ServerPercent,
                    cpu.ServerTicksPercent, options.Seconds);
        lines["program_percent"].push_back(cpu.ProgramPercent);
        lines["program_ticks_percent"].push_back(cpu.ProgramTicksPercent);
        lines["xvfb_percent"].push_back(cpu.ServerPercent);
        lines["xvfb_ticks_percent"].push_back(cpu.ServerTicksPercent);
        // Shows each run as it ends even when the output goes to a pipe or file, where stdio would
        // hold it back.
        std::fflush(stdout);
    }
    PrintMedians(title, lines);
}

// Times the steps as they appear on the screen. Unresolved intervals, missed steps and the longest
// read gap are printed with each run but left out of the medians: they tell how far that run's
// errors can be relied on.
void RunSteps(const TOptions& options)
{
    const std::string title = "steps level " + std::to_string(options.Level);
    TFigureLines lines;
    for (int run = 1; run <= options.Runs; ++run) {
        const TStepFigures steps = MeasureSteps(options.Level, std::chrono::seconds(options.Seconds),
                                                std::chrono::microseconds(options.ReadPauseMicroseconds));
        std::printf("%s run %d: intervals=%d (unresolved %d, missed steps %d) nominal=%.0f ms mean=%.3f ms (%+.3f%%) "
                    "error p50=%.3f p99=%.3f max=%.3f ms; %.0f reads/s (%s), longest read gap %.3f ms\n",
                    title.c_str(), run, steps.Intervals, steps.Unresolved, steps.MissedSteps, steps.NominalMs,
                    steps.MeanPeriodMs, steps.MeanErrorPercent, steps.ErrorP50Ms, steps.ErrorP99Ms, steps.ErrorMaxMs,
                    steps.ReadsPerSecond, steps.SharedMemory ? "XShm" : "XGetImage", steps.LongestReadGapMs);
        lines["mean_period_ms"].push_back(steps.MeanPeriodMs);
        lines["mean_error_percent"].push_back(steps.MeanErrorPercent);
        lines["error_p50_ms"].push_back(steps.ErrorP50Ms);
        lines["error_p99_ms"].push_back(steps.ErrorP99Ms);
        lines["error_max_ms"].push_back(steps.ErrorMaxMs);
        std::fflush(stdout);
    }
    PrintMedians(title, lines);
    // The median of the maxima hides a single bad run: with 1.0, 1.2 and 9.0 ms it is 1.2, while
    // this line gives 9.0.
    std::printf("%s worst of %d: error_max_ms=%.3f\n", title.c_str(), options.Runs, Largest(lines["error_max_ms"]));
}

// The same measures without and with the control window, one after the other in each run, so
// that both meet the same machine.
void RunControl(const TOptions& options)
{
    const std::string level = std::to_string(options.Level);
    // Keyed by whether the control window is open, so the two cases keep separate medians.
    std::map<bool, TFigureLines> lines;
    for (int run = 1; run <= options.Runs; ++run)
        for (const bool control : {false, true}) {
            // Set anew before each pair of measures, so a --control on the command line makes no
            // difference here. The setting must come first, as the measures below do not take it
            // as an argument.
            SetControlWindow(control);
            const char* name = control ? "with control window" : "without";
            const TCpuFigures cpu = MeasureCpu({true, options.Level}, std::chrono::seconds(options.Seconds));
            // The empty pause means reading the screen without a break; --read-pause-us is not
            // used by this command.
            const TStepFigures steps = MeasureSteps(options.Level, std::chrono::seconds(options.Seconds), {});
            std::printf("control level %s run %d %s: program=%.3f%% xvfb=%.3f%% of one core; step error p50=%.3f "
                        "p99=%.3f max=%.3f ms, mean period %.3f ms\n",
                        level.c_str(), run, name, cpu.ProgramPercent, cpu.ServerPercent, steps.ErrorP50Ms,
                        steps.ErrorP99Ms, steps.ErrorMaxMs, steps.MeanPeriodMs);
            lines[control]["program_percent"].push_back(cpu.ProgramPercent);
            lines[control]["xvfb_percent"].push_back(cpu.ServerPercent);
            lines[control]["error_p99_ms"].push_back(steps.ErrorP99Ms);
            lines[control]["error_max_ms"].push_back(steps.ErrorMaxMs);
            std::fflush(stdout);
        }
    PrintMedians("control level " + level + " without", lines[false]);
    PrintMedians("control level " + level + " with control window", lines[true]);
}

// MeasureLaunches makes the runs itself, so there is no run loop here; start only numbers the
// lines. Two moments are kept for each launch, the window being mapped and the first frame.
void RunLaunch(const TOptions& options)
{
    TFigureLines lines;
    int start = 0;
    for (const TLaunchFigures& launch : MeasureLaunches(options.Runs)) {
        std::printf("launch %d: mapped=%.1f ms first_frame=%.1f ms\n", ++start, launch.MappedMs, launch.FirstFrameMs);
        lines["mapped_ms"].push_back(launch.MappedMs);
        lines["first_frame_ms"].push_back(launch.FirstFrameMs);
    }
    PrintMedians("launch", lines);
    // A slow launch is what a user notices, so the largest is given beside the median.
    std::printf("launch largest of %d: first_frame_ms=%.1f\n", options.Runs, Largest(lines["first_frame_ms"]));
}

// Separates the size of the program from its growth: the reading at 5 s is the base, and --seconds
// sets how long it runs on after that.
void RunMemory(const TOptions& options)
{
    TFigureLines lines;
    for (int run = 1; run <= options.Runs; ++run) {
        const TMemoryFigures memory = MeasureMemory(std::chrono::seconds(options.Seconds));
        std::printf("memory run %d: VmRSS at 5 s=%ld KiB, after %d s more at level 10=%ld KiB (growth %+ld KiB), "
                    "largest=%ld KiB\n",
                    run, memory.At5sKiB, options.Seconds, memory.AtEndKiB, memory.AtEndKiB - memory.At5sKiB,
                    memory.LargestKiB);
        lines["rss_5s_kib"].push_back(double(memory.At5sKiB));
        // Signed, so memory given back shows as a negative growth: 50000 KiB at 5 s and 49600 at
        // the end give -400.
        lines["growth_kib"].push_back(double(memory.AtEndKiB - memory.At5sKiB));
        std::fflush(stdout);
    }
    PrintMedians("memory over " + std::to_string(options.Seconds) + " s", lines);
}

// One run only, whatever --runs says, as the figures already are medians and extremes over many
// frames. The bounds are printed as size and then position, in the usual X geometry form.
void RunDamage(const TOptions& options)
{
    const TDamageFigures damage = MeasureDamage(std::chrono::seconds(options.Seconds));
    std::printf("damage level 10: frames=%d rectangles per frame median=%.0f pixels per frame median=%.0f min=%.0f "
                "max=%.0f; all frames within %dx%d+%d+%d\n",
                damage.Frames, damage.RectanglesMedian, damage.PixelsMedian, damage.PixelsMin, damage.PixelsMax,
                damage.BoundsWidth, damage.BoundsHeight, damage.BoundsX, damage.BoundsY);
}

// The first Ctrl+S of a session against a screen-saver service that is slow or silent.
void RunFirstLamp(const TOptions& options)
{
    TFigureLines lines;
    int start = 0;
    for (const double milliseconds : MeasureFirstLamps(options.Runs, options.Service)) {
        std::printf("first-lamp %s start %d: %.1f ms from Ctrl+S to the first lamp\n", options.Service.c_str(),
                    ++start, milliseconds);
        // Each value comes from a separate start of the program, since only the first Ctrl+S of a
        // session is of interest; repeating the key within one session would not measure the same
        // thing.
        lines["first_lamp_ms"].push_back(milliseconds);
    }
    PrintMedians("first-lamp " + options.Service, lines);
    std::printf("first-lamp %s largest of %d: first_lamp_ms=%.1f\n", options.Service.c_str(), options.Runs,
                Largest(lines["first_lamp_ms"]));
}

} // namespace

// Looks up the first word in a table of measures and runs the one found. Exit status 2 means an
// unknown or absent command, 1 a measure that threw, and 0 a finished one, so a script can tell a
// wrong call from a failed run.
int main(int argc, char** argv)
{
    // A new measure needs an entry here and its name in the usage text below.
    const std::map<std::string, std::function<void(const TOptions&)>> commands{{"cpu", RunCpu},
                                                                               {"steps", RunSteps},
                                                                               {"control", RunControl},
                                                                               {"launch", RunLaunch},
                                                                               {"memory", RunMemory},
                                                                               {"damage", RunDamage},
                                                                               {"first-lamp", RunFirstLamp}};
    const TOptions options = ParseOptions(argc, argv);
    const auto command = commands.find(options.Command);
    // With no arguments the command is the empty string, which is not in the table, so the usage
    // is printed.
    if (command == commands.end()) {
        std::fprintf(stderr,
                     "usage: bench_screen cpu|steps|control|launch|memory|damage|first-lamp [--runs N] [--seconds S] "
                     "[--level L] [--idle] [--read-pause-us U] [--service S] [--program PATH] [--screen WxH] [--lamps 5] "
                     "[--control]\n");
        return 2;
    }
    // The measures report failure by throwing; the message goes to standard error, apart from the
    // figures on standard output.
    try {
        command->second(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_screen %s: %s\n", options.Command.c_str(), error.what());
        return 1;
    }
    return 0;
}
