// Sound against light: the program with --sound on a private Xvfb and a private PulseAudio null
// sink; the sink's monitor recorded through libpulse and the screen read through MIT-SHM, both
// on CLOCK_MONOTONIC. For every end lamp lit, the offset of its tone's onset. See
// docs/PERFORMANCE.md, "Sound against light".
// Usage: bench_avsync [--levels 10,6,1] [--passes 500 | --seconds S] [--starts 5] [--read-pause-us 500]
//                     [--list] [--program CMD...]
//   --list prints every tone paired and every onset recorded, for a look at the outliers.
//        bench_avsync cpu [--runs 5] [--seconds 10] [--program CMD...]
#include "AppSandbox.h"
#include "AvSync.h"
#include "ProcessUsage.h"
#include "ProgramRun.h"
#include "RowReader.h"
#include "SinkRecorder.h"
#include "Stats.h"
#include "lightbar/VislampForm.h"
#include "tests/support/Layout.h"
#include "tests/support/Pixels.h"
#include "tests/support/Wait.h"

#include <X11/keysym.h>

#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using namespace Bench;
using namespace std::chrono_literals;
namespace Layout = TestSupport::Layout;

// Settings writes this as Num, and TLampWatch reads as many lamps from the five-lamp layout, so
// the count and the layout must change together.
constexpr int Lamps = 5;
// Both limits count as inside. Report only counts the tones beyond them; they do not make the run
// fail.
constexpr double EarliestMs = -15, LatestMs = 45;
// An end whose screen time is less certain than this (the reader was descheduled) does not go
// into the figures: it would put the reader's delay into the program's.
constexpr double ResolvedWithinMs = 2;
// A fresh null sink renders 2 s at a time until a stream asks for less.
constexpr double SettledLatencyMs = 100;

// A level runs by Passes while Seconds is 0 and by time otherwise. The cpu mode reads only
// Seconds, Runs and Program.
struct TOptions {
    bool Cpu = false;
    std::vector<int> Levels{10, 6, 1};
    int Passes = 500;
    int Seconds = 0; // per level, in place of the passes; for cpu, the window
    int Starts = 5;
    int Runs = 5;
    int ReadPauseMicroseconds = 500;
    bool List = false;
    std::vector<std::string> Program{TestSupport::BuiltProgram().string()};
};

// "10,6,1" gives three levels in that order. std::stoi throws on an empty piece, as in "10,,1",
// which main reports; the range is checked there too.
std::vector<int> ParseLevels(const std::string& text)
{
    std::vector<int> levels;
    std::istringstream list(text);
    for (std::string level; std::getline(list, level, ',');)
        levels.push_back(std::stoi(level));
    return levels;
}

TOptions ParseOptions(int argc, char** argv)
{
    TOptions options;
    int i = 1;
    // "cpu" is recognised only as the first argument. Its window of 10 s is set before the options
    // are read, so a --seconds after it still wins.
    if (argc > 1 && std::string(argv[1]) == "cpu") {
        options.Cpu = true;
        options.Seconds = 10;
        ++i;
    }
    for (; i < argc; ++i) {
        const std::string name = argv[i];
        // Moves i on to the value it returns, so the loop's own ++i then lands on the next option.
        const auto value = [&] {
            if (i + 1 >= argc)
                throw std::invalid_argument(name + " needs a value");
            return std::string(argv[++i]);
        };
        // --starts is raised to at least 1, since RunLevel divides by it and Report needs at least
        // one span.
        if (name == "--levels")
            options.Levels = ParseLevels(value());
        else if (name == "--passes")
            options.Passes = std::stoi(value());
        else if (name == "--seconds")
            options.Seconds = std::stoi(value());
        else if (name == "--starts")
            options.Starts = std::max(1, std::stoi(value()));
        else if (name == "--runs")
            options.Runs = std::stoi(value());
        else if (name == "--read-pause-us")
            options.ReadPauseMicroseconds = std::stoi(value());
        else if (name == "--list")
            options.List = true;
        else if (name == "--program") {
            // The default goes first, then words are taken until one that begins with "--":
            // "--program a b --list" runs a with the argument b and leaves --list as an option.
            // The command's own arguments therefore cannot begin with "--".
            options.Program.clear();
            while (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0)
                options.Program.emplace_back(argv[++i]);
        } else
            throw std::invalid_argument("unknown option " + name);
    }
    return options;
}

double Milliseconds(TClock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::string Settings(int level)
{
    return "[Pref]\nNum=" + std::to_string(Lamps) + "\nRate=" + std::to_string(level) + "\n";
}

// The single lit lamp of the five, read back to back from the X server.
class TLampWatch {
public:
    explicit TLampWatch(const TestSupport::TXvfb& display)
        : FRow(Layout::FiveLampRow()), FReader(display, FRow.CentreY())
    {}

    // -1 for none lit, -2 for several.
    int Read()
    {
        // One read of the row through the lamps' centres serves all five, so they are judged on
        // the same image.
        const std::uint32_t* pixels = FReader.Read();
        int found = -1;
        for (int lamp = 0; lamp < Lamps; ++lamp) {
            // The first lit lamp stores its index and a second turns it into -2; a third leaves
            // -2, since found is no longer -1.
            if (TestSupport::IsLampCentreLit(pixels[FRow.CentreX(lamp)]))
                found = found == -1 ? lamp : -2;
        }
        return found;
    }

private:
    // Must stay declared before FReader: members are initialised in this order, and FReader takes
    // its row from FRow.
    Layout::TLampRow FRow;
    TRowReader FReader;
};

// The sweep may end as soon as either limit is reached. With Until left at its default, the passes
// alone decide.
struct TSweepGoal {
    int Passes = 0;
    TClock::time_point Until = TClock::time_point::max();
};

// Ctrl+S, the ends seen until the goal is reached, then Ctrl+S mid-pass, so that the last end's
// tone is not cut by the stop.
TSweepSpan RunSweep(const TestSupport::TXvfb& display, TLampWatch& watch, int level, TSweepGoal goal,
                    std::chrono::microseconds pause)
{
    // The level is used as an index here; main has checked its range before a level runs.
    const auto period = std::chrono::milliseconds(SpeedPeriods[std::size_t(level)]);
    TSweepSpan span;
    // Stamped before the key is sent, so a tone that comes at once still falls inside the span
    // when PairTones sorts the onsets.
    span.Started = TClock::now();
    display.TypeKey(XK_s, TestSupport::TModifier::Control);
    // shown is the last single lamp seen, and moving stays false until lamp 1 has followed lamp 0.
    int shown = -1, passes = 0;
    bool moving = false;
    TClock::time_point lastChange = span.Started, previousRead = span.Started;
    while (true) {
        const int lit = watch.Read();
        const TClock::time_point now = TClock::now();
        // The lamp changed somewhere between the two reads, so the middle is wrong by half the gap
        // at most: reads at 100.0 and 100.6 ms give 100.3 with a gap of 0.6.
        const TClock::time_point seen = previousRead + (now - previousRead) / 2;
        const double gap = Milliseconds(now - previousRead);
        previousRead = now;
        // Keeps the loop from running for ever when the key had no effect or the program died.
        // lastChange begins at the start, so a sweep that never moves ends here too.
        if (now - lastChange > 5 * period + 2s)
            throw std::runtime_error("the sweep stopped moving on the screen");
        // Reads with no lamp or several lit, and repeats of the same lamp, change nothing; an
        // in-between picture is not taken for a step.
        if (lit >= 0 && lit != shown) {
            lastChange = now;
            if (!moving && lit == 1 && shown == 0) {
                moving = true;
                // The start's own end, lamp 0 on the left, dated back by one period: with a period
                // of 100 ms and lamp 1 seen at 1.300 s, it is recorded at 1.200 s. It does not
                // count as a pass.
                span.Ends.push_back({seen - period, gap, 0, true});
            } else if (moving && (lit == 0 || lit == Lamps - 1)) {
                span.Ends.push_back({seen, gap, lit == 0 ? 0 : 1, false});
                ++passes;
            } else if (moving && (passes >= goal.Passes || now >= goal.Until)) {
                // Reached only on a step to a middle lamp once the goal is met: if the last pass
                // ended at lamp 4, the sweep is stopped as lamp 3 shows.
                break;
            }
            shown = lit;
        }
        // A longer pause widens the gap around each end, and Report leaves out ends with a gap
        // above ResolvedWithinMs.
        std::this_thread::sleep_for(pause);
    }
    display.TypeKey(XK_s, TestSupport::TModifier::Control);
    // Stamped after the key is sent, so a tone that began while it was being typed is not counted
    // as after the stop.
    span.Stopped = TClock::now();
    return span;
}

// Waits for the recording's own time to reach the moment, not for the clock, because the recorded
// sound can lag behind. While nothing has been recorded yet, until is empty and the wait goes on.
void WaitForRecording(const TSinkRecorder& recorder, TClock::time_point moment)
{
    if (!TestSupport::WaitUntil(
            [&] {
                const auto until = recorder.RecordedUntil();
                return until && *until >= moment;
            },
            10s))
        throw std::runtime_error("the recording fell behind");
}

void StartShown(const TestSupport::TXvfb& display, TProgramRun& program, int level, bool sound)
{
    const TestSupport::TScreenPoint rest = Layout::RestingPointer(display.Size());
    // The pointer is at its resting place before the program starts, so it is already there for
    // the first frame.
    display.MovePointer(rest.X, rest.Y);
    program.Start(Settings(level), sound ? std::vector<std::string>{"--sound"} : std::vector<std::string>{});
    if (!TestSupport::WaitUntil([&] { return ShowsIdleFrame(display); }, 60s))
        throw std::runtime_error("the program never showed its idle frame");
}

void PrintSpread(const char* title, const std::vector<double>& values)
{
    // Must come before the figures: with no values, min_element returns the end, which cannot be
    // read.
    if (values.empty()) {
        std::printf("  %s: none\n", title);
        return;
    }
    std::printf("  %s: min %+.2f p5 %+.2f median %+.2f p95 %+.2f max %+.2f; p95-p5 %.2f ms\n", title,
                *std::min_element(values.begin(), values.end()), Percentile(values, 0.05), Median(values),
                Percentile(values, 0.95), Largest(values), Percentile(values, 0.95) - Percentile(values, 0.05));
}

// The origin has to be the start of the first span, as in PairTones, so that the tones and the raw
// onsets are listed on the same time scale.
void List(TClock::time_point origin, const TSyncRecord& record, const std::vector<TToneOnset>& onsets)
{
    for (const TPairedTone& tone : record.Tones)
        std::printf("  tone at %.3f s: %+.2f ms (reads %.2f ms apart)%s\n", tone.AtSeconds, tone.OffsetMs, tone.GapMs,
                    tone.Derived ? ", first of a start" : "");
    for (const TToneOnset& onset : onsets)
        std::printf("  onset at %.3f s, %s\n", std::chrono::duration<double>(onset.Time - origin).count(),
                    onset.Channel == 0 ? "left" : "right");
}

// Needs at least one span, since the duration runs from the first start to the last stop.
void Report(int level, const std::vector<TSweepSpan>& spans, const TSyncRecord& record, const TClockTie& tie)
{
    std::vector<double> steady, first;
    int outside = 0, unresolved = 0;
    for (const TPairedTone& tone : record.Tones) {
        // Counted before the gap is looked at, so the tones left out of the spreads as unresolved
        // are still in this number.
        outside += tone.OffsetMs < EarliestMs || tone.OffsetMs > LatestMs;
        // A gap of exactly ResolvedWithinMs is kept. The tones kept are split, as a derived end
        // rests on the nominal period and not on a read of its own.
        if (tone.GapMs > ResolvedWithinMs)
            ++unresolved;
        else
            (tone.Derived ? first : steady).push_back(tone.OffsetMs);
    }
    const double seconds = std::chrono::duration<double>(spans.back().Stopped - spans.front().Started).count();
    std::printf("avsync level %d: %zu starts over %.0f s; %zu ends seen, %zu tones paired, %d of them left out of "
                "the figures below: their end was seen only after the reads were more than %.0f ms apart\n",
                level, spans.size(), seconds, record.ScreenGapsMs.size(), record.Tones.size(), unresolved,
                ResolvedWithinMs);
    PrintSpread("offset ms (tone onset - screen), every end but the first of a start", steady);
    PrintSpread("offset ms, first tone of each start (its screen time one period before lamp 1)", first);
    std::printf("  first tone of each start:");
    for (double offset : first)
        std::printf(" %+.1f", offset);
    std::printf(" ms\n  outside %+.0f..%+.0f ms: %d; wrong ear %d; missing %d; extra %d; after a stop %d; "
                "drift %+.3f ms per 10 min\n",
                EarliestMs, LatestMs, outside, record.WrongEar, record.Missing, record.Extra, record.AfterStop,
                DriftMsPer10Minutes(record.Tones));
    std::printf("  screen: gap between the reads around an end median %.3f p99 %.3f max %.3f ms\n",
                Median(record.ScreenGapsMs), Percentile(record.ScreenGapsMs, 0.99), Largest(record.ScreenGapsMs));
    std::printf("  clock tie: %d readings, round trip median %.3f max %.3f ms, residual p95 %.3f max %.3f ms, "
                "sink clock %+.1f ppm; sink latency median %.1f max %.1f ms; recording arrives %.1f ms before it "
                "is heard, in pieces of %.1f ms\n",
                tie.Readings, tie.RoundTripMedianMs, tie.RoundTripMaxMs, tie.ResidualP95Ms, tie.ResidualMaxMs,
                tie.DriftPpm, tie.SinkLatencyMedianMs, tie.SinkLatencyMaxMs, tie.ArrivalAheadMedianMs,
                tie.FragmentMedianMs);
    std::fflush(stdout);
}

void RunLevel(const TOptions& options, int level)
{
    // Each level gets its own sound server, screen, recorder and program. The server and the
    // screen come first because the others use them, and being destroyed in reverse order they
    // also outlive them.
    const TSoundServer server;
    const TestSupport::TXvfb display;
    TSinkRecorder recorder(server.Address());
    TProgramRun program(options.Program, display, {"PULSE_SERVER=" + server.Address()});
    StartShown(display, program, level, true);
    // A program that opens its stream only when the sweep starts leaves the sink unsettled here.
    const auto shown = TClock::now();
    // Waits up to 5 s for the latency to fall below SettledLatencyMs. Both outcomes are printed
    // and the sweeps follow either way.
    if (TestSupport::WaitUntil([&] { return recorder.SinkLatencyMs() < SettledLatencyMs; }, 5s))
        std::printf("avsync level %d: the sink settled to the program's latency %.0f ms after the idle frame\n", level,
                    Milliseconds(TClock::now() - shown));
    else
        std::printf("avsync level %d: the sink's latency still %.0f ms 5 s after the idle frame; started anyway\n",
                    level, recorder.SinkLatencyMs());
    TLampWatch watch(display);
    const auto pause = std::chrono::microseconds(options.ReadPauseMicroseconds);
    // Rounded up, so the total is never below what was asked: 500 passes over 3 starts make 167
    // each, 501 in all.
    const int passesEach = (options.Passes + options.Starts - 1) / options.Starts;
    // Divided in milliseconds to keep the fraction: 10 s over 3 starts make 3333 ms each.
    const auto secondsEach = std::chrono::milliseconds(1000 * options.Seconds / options.Starts);
    std::vector<TSweepSpan> spans;
    for (int start = 0; start < options.Starts; ++start) {
        TSweepGoal goal{passesEach};
        // The end time is worked out afresh for each start, so the waits for the recording do not
        // eat into it. The pass count is set out of reach, leaving the time to decide.
        if (options.Seconds > 0)
            goal = {1 << 30, TClock::now() + secondsEach};
        spans.push_back(RunSweep(display, watch, level, goal, pause));
        // A second at rest: any tone that still came would show as after a stop.
        WaitForRecording(recorder, spans.back().Stopped + 1s);
    }
    program.Stop();
    // Taken once the recording reaches a second past the last stop, so the tones of every span are
    // in it.
    const std::vector<TToneOnset> onsets = recorder.Onsets();
    const TSyncRecord record = PairTones(spans, onsets);
    if (options.List)
        List(spans.front().Started, record, onsets);
    Report(level, spans, record, recorder.Tie());
}

// Sound off and on in turn, at level 10, the program's CPU over the window; the server's as well.
void RunCpu(const TOptions& options)
{
    // One server and one screen serve all runs, while the program is started anew for each
    // measurement. Off and on alternate, so a slow change in the machine's load falls on both
    // medians.
    const TSoundServer server;
    const TestSupport::TXvfb display;
    std::vector<double> off, on;
    for (int run = 1; run <= options.Runs; ++run) {
        for (const bool sound : {false, true}) {
            TProgramRun program(options.Program, display, {"PULSE_SERVER=" + server.Address()});
            StartShown(display, program, 10, sound);
            TLampWatch watch(display);
            display.TypeKey(XK_s, TestSupport::TModifier::Control);
            // Lamp 1 is the proof of movement: lamp 0 is already lit at rest, so seeing it would
            // say nothing.
            if (!TestSupport::WaitUntil([&] { return watch.Read() == 1; }, 5s))
                throw std::runtime_error("the sweep never moved on the screen");
            std::this_thread::sleep_for(1s); // past the start's own work
            // The readings are running totals, so only the difference between before and after
            // belongs to the window.
            const TCpuTime programBefore = ReadCpuTime(program.Pid());
            const TCpuTime serverBefore = ReadCpuTime(server.Pid());
            const auto start = TClock::now();
            std::this_thread::sleep_for(std::chrono::seconds(options.Seconds));
            const TCpuTime programAfter = ReadCpuTime(program.Pid());
            const TCpuTime serverAfter = ReadCpuTime(server.Pid());
            // The time that really passed, as a sleep can last longer than asked; dividing by the
            // nominal seconds would then overstate the load.
            const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
            // Nanoseconds of CPU over seconds of time: 250,000,000 ns more over 10 s is 2.5 % of
            // one core. A program busy on several cores can exceed 100.
            const double programPercent =
                100 * double(programAfter.Nanoseconds - programBefore.Nanoseconds) / 1e9 / seconds;
            const double serverPercent =
                100 * double(serverAfter.Nanoseconds - serverBefore.Nanoseconds) / 1e9 / seconds;
            (sound ? on : off).push_back(programPercent);
            std::printf("avsync cpu run %d level 10 sound %s: program=%.3f%% pulseaudio=%.3f%% of one core over %d s\n",
                        run, sound ? "on " : "off", programPercent, serverPercent, options.Seconds);
            std::fflush(stdout);
        }
    }
    // The last figure is the difference of the two medians, not the median of the differences run
    // by run.
    std::printf("avsync cpu level 10 median of %d: sound off %.3f%%, sound on %.3f%%, on - off %+.3f%% of one core\n",
                options.Runs, Median(off), Median(on), Median(on) - Median(off));
}

} // namespace

// Picks the mode and turns any exception derived from std::exception into a message and exit code
// 1.
int main(int argc, char** argv)
{
    try {
        const TOptions options = ParseOptions(argc, argv);
        if (options.Cpu) {
            RunCpu(options);
            return 0;
        }
        for (int level : options.Levels) {
            // Checked as each level's turn comes, so "--levels 10,0" prints the figures of level
            // 10 before it fails on 0.
            if (level < 1 || level > SpeedLevelCount)
                throw std::invalid_argument("levels are 1 to " + std::to_string(SpeedLevelCount));
            RunLevel(options, level);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_avsync: %s\n", error.what());
        return 1;
    }
    return 0;
}
