/*
 * Runs the program on an X server of its own and measures it from outside: CPU time, step timing,
 * launch times, resident memory and drawn damage. Most measures build a TRunningApp, which is
 * complete only once the idle frame is up and, if asked, the sweep moves; the launch measure
 * drives the same parts by hand, because the start is what it times. Steps and damage are gathered
 * raw over the window and reduced to figures afterwards. A frame that never shows, or too few
 * steps or frames, ends in a std::runtime_error.
 */
#include "ScreenMeasures.h"

#include "AppSandbox.h"
#include "ProcessUsage.h"
#include "Stats.h"
#include "SweepWatch.h"
#include "WindowEvents.h"
#include "lightbar/VislampForm.h"
#include "tests/support/Layout.h"
#include "tests/support/Xvfb.h"

#include <cmath>
#include <stdexcept>
#include <thread>

namespace Bench {

using TestSupport::TXvfb;
namespace Layout = TestSupport::Layout;

namespace {

    using namespace std::chrono_literals;

    double Milliseconds(TClock::duration duration)
    {
        // The double representation keeps the fraction: 16,700 µs gives 16.7, where a cast to
        // whole milliseconds would give 16.
        return std::chrono::duration<double, std::milli>(duration).count();
    }

    // Read when a server is built, so SetScreenSize has to come before the measure it is meant
    // for; a server already running keeps its size.
    TestSupport::TScreenSize ScreenSize{1920, 1080};

    // The program on a fresh server, showing its first frame, sweeping if asked.
    struct TRunningApp {
        // The order of these members matters: Events and App are built from Display, and
        // destruction runs backwards, so both are gone before the server object. That holds too
        // when the constructor body throws.
        TXvfb Display{ScreenSize};
        TWindowEvents Events{Display};
        TAppSandbox App;

        explicit TRunningApp(TSweepCase sweepCase) : App(Display, sweepCase.Level)
        {
            const TestSupport::TScreenPoint rest = Layout::RestingPointer(Display.Size());
            Display.MovePointer(rest.X, rest.Y);
            App.Start();
            if (!App.WaitForIdleFrame(10s))
                throw std::runtime_error("the program never showed its idle frame");
            if (sweepCase.Sweeping && !App.StartSweep())
                throw std::runtime_error("the sweep never moved on the screen");
        }
    };

    double PercentOf(double used, double seconds)
    {
        // Both arguments are in seconds: 0.12 s used over 10 s gives 1.2. Several busy threads can
        // bring it above 100.
        return 100 * used / seconds;
    }

} // namespace

void SetScreenSize(int width, int height)
{
    ScreenSize = {width, height};
}

TCpuFigures MeasureCpu(TSweepCase sweepCase, std::chrono::seconds window)
{
    TRunningApp running(sweepCase);
    std::this_thread::sleep_for(1s); // past the start's own work
    // The program is read before the server here and again after the window, so the span between
    // the two reads is about the same for both processes.
    const TCpuTime programBefore = ReadCpuTime(running.App.Pid());
    const TCpuTime serverBefore = ReadCpuTime(running.Display.ServerPid());
    const auto start = TClock::now();
    std::this_thread::sleep_for(window);
    const TCpuTime programAfter = ReadCpuTime(running.App.Pid());
    const TCpuTime serverAfter = ReadCpuTime(running.Display.ServerPid());
    // The time that really passed, not the window asked for: sleep_for may overrun, and the CPU
    // time used meanwhile is in the second reads.
    const double seconds = Milliseconds(TClock::now() - start) / 1000;
    // The difference is made a double before the division, so 12 ticks at 100 per second count as
    // 0.12 s and not as 0.
    return {PercentOf(double(programAfter.Ticks - programBefore.Ticks) / TicksPerSecond(), seconds),
            PercentOf(double(programAfter.Nanoseconds - programBefore.Nanoseconds) / 1e9, seconds),
            PercentOf(double(serverAfter.Ticks - serverBefore.Ticks) / TicksPerSecond(), seconds),
            PercentOf(double(serverAfter.Nanoseconds - serverBefore.Nanoseconds) / 1e9, seconds)};
}

namespace {

    // A step's time is only as good as the gap between the reads around it; a larger gap
    // (the reader itself descheduled) would put the reader's delay into the program's figure.
    constexpr double ResolvedWithinMs = 1.0;

    // Intervals between steps seen one after the other, in ms; those with a badly resolved
    // end or a step missed in between are left out and counted.
    void AddIntervals(TStepFigures& figures, const std::vector<TStepSeen>& steps)
    {
        std::vector<double> errors;
        long stepCount = 0;
        for (std::size_t i = 1; i < steps.size(); ++i) {
            const double interval = Milliseconds(steps[i].Time - steps[i - 1].Time);
            // How many nominal steps fit the interval: at a nominal 20 ms, 41 ms rounds to 2, so
            // one step was missed. An interval under half a step would round to 0 and is held at
            // 1, as two steps were seen.
            const long spanned = std::max(1L, std::lround(interval / figures.NominalMs));
            stepCount += spanned;
            figures.MissedSteps += int(spanned - 1);
            // The interval is a difference of two times, so one badly resolved end is enough to
            // spoil it.
            const bool resolved = std::max(steps[i].UncertaintyMs, steps[i - 1].UncertaintyMs) <= ResolvedWithinMs;
            if (spanned == 1 && resolved)
                errors.push_back(std::abs(interval - figures.NominalMs));
            figures.Unresolved += spanned == 1 && !resolved;
        }
        // Also guards the calls of front() and back() below, which need a record that is not
        // empty.
        if (errors.size() < 10)
            throw std::runtime_error("too few steps seen on the screen");
        figures.Intervals = int(errors.size());
        // Missed steps are part of the divisor, so they don't stretch the mean: steps seen at 0,
        // 20 and 61 ms span 1 + 2 = 3 steps, a mean of 20.33 ms.
        figures.MeanPeriodMs = Milliseconds(steps.back().Time - steps.front().Time) / double(stepCount);
        figures.MeanErrorPercent = 100 * (figures.MeanPeriodMs - figures.NominalMs) / figures.NominalMs;
        figures.ErrorP50Ms = Percentile(errors, 0.50);
        figures.ErrorP99Ms = Percentile(errors, 0.99);
        figures.ErrorMaxMs = Largest(errors);
    }

} // namespace

TStepFigures MeasureSteps(int level, std::chrono::seconds window, std::chrono::microseconds readPause)
{
    TRunningApp running({true, level});
    TSweepWatch watch(running.Display);
    TSweepRecord record = watch.Record(window, readPause);
    // The first lamps seen may still belong to the start of the sweep.
    record.Steps.erase(record.Steps.begin(), record.Steps.begin() + std::min<std::size_t>(2, record.Steps.size()));
    TStepFigures figures;
    // Has to be set before AddIntervals, which divides by it. The level is used directly as an
    // index, so it must be one that SpeedPeriods has.
    figures.NominalMs = SpeedPeriods[std::size_t(level)];
    AddIntervals(figures, record.Steps);
    // The window counts in whole seconds and is the divisor, so it must not be zero.
    figures.ReadsPerSecond = double(record.Reads) / double(window.count());
    figures.LongestReadGapMs = record.LongestReadGapMs;
    figures.SharedMemory = record.SharedMemory;
    return figures;
}

namespace {

    // From the fork until the yellow idle frame is on the screen; the map is noted on the way.
    TLaunchFigures MeasureOneLaunch(const TXvfb& display, TWindowEvents& events, TAppSandbox& app)
    {
        // Events left from the previous run are taken in first and the window forgotten after
        // that; the other way round, an old map could pass for this launch's.
        events.PollEvents();
        events.ForgetMappedWindow();
        TLaunchFigures figures;
        const auto start = TClock::now();
        app.Start();
        while (TClock::now() - start < 10s) {
            events.PollEvents();
            // Zero stands for "not seen yet", so the first round that finds the window sets the
            // time and later rounds leave it alone.
            if (figures.MappedMs == 0 && events.MappedWindow() != 0)
                figures.MappedMs = Milliseconds(TClock::now() - start);
            if (ShowsIdleFrame(display)) {
                figures.FirstFrameMs = Milliseconds(TClock::now() - start);
                return figures;
            }
            // Both times are found by polling, so they can be late by this pause plus the time one
            // round of checks takes.
            std::this_thread::sleep_for(500us);
        }
        throw std::runtime_error("the program never showed its idle frame");
    }

    void StopAndWaitForRoot(const TXvfb& display, TAppSandbox& app)
    {
        app.Stop();
        const auto start = TClock::now();
        // The last run's frame may outlive the process for a moment; the next launch would find it
        // at once and report a first frame near 0 ms. After 5 s the wait ends without an error.
        while (ShowsIdleFrame(display) && TClock::now() - start < 5s)
            std::this_thread::sleep_for(1ms);
    }

} // namespace

std::vector<TLaunchFigures> MeasureLaunches(int starts)
{
    TXvfb display(ScreenSize);
    TWindowEvents events(display);
    const TestSupport::TScreenPoint rest = Layout::RestingPointer(display.Size());
    display.MovePointer(rest.X, rest.Y);
    TAppSandbox app(display, 6);
    std::vector<TLaunchFigures> launches;
    for (int i = 0; i < starts; ++i) {
        launches.push_back(MeasureOneLaunch(display, events, app));
        StopAndWaitForRoot(display, app);
    }
    return launches;
}

TMemoryFigures MeasureMemory(std::chrono::seconds sweep)
{
    // Taken before the server and the program start, so the 5 s include both starts and the wait
    // for the sweep to move.
    const auto start = TClock::now();
    TRunningApp running({true, 10});
    std::this_thread::sleep_until(start + 5s);
    TMemoryFigures figures;
    figures.At5sKiB = figures.LargestKiB = ResidentKiB(running.App.Pid());
    const auto end = TClock::now() + sweep;
    while (TClock::now() < end) {
        // Samples every 10 s, with the last one pulled in to the end: a 25 s sweep is read after
        // about 10, 20 and 25 s.
        std::this_thread::sleep_until(std::min(end, TClock::now() + 10s));
        figures.AtEndKiB = ResidentKiB(running.App.Pid());
        figures.LargestKiB = std::max(figures.LargestKiB, figures.AtEndKiB);
    }
    return figures;
}

namespace {

    // The drawing of one step: damage rectangles no more than a few ms apart on the server's clock.
    std::vector<std::vector<TDamage>> GroupIntoFrames(const std::vector<TDamage>& damage)
    {
        std::vector<std::vector<TDamage>> frames;
        for (const TDamage& rect : damage) {
            // The gap is taken from the frame's latest rectangle, not its first: times 100, 104
            // and 108 make one frame, and 114 opens the next.
            if (frames.empty() || rect.ServerTime > frames.back().back().ServerTime + 5)
                frames.emplace_back();
            frames.back().push_back(rect);
        }
        return frames;
    }

    void AddFrame(TDamageFigures& figures, const std::vector<TDamage>& frame, std::vector<double>& pixels,
                  std::vector<double>& rectangles)
    {
        double framePixels = 0;
        for (const TDamage& rect : frame) {
            framePixels += double(rect.Width) * rect.Height;
            // The right and bottom edges are worked out before BoundsX and BoundsY move, as they
            // depend on the old ones. With bounds from 10 to 30, a rectangle from 5 to 15 keeps
            // the right edge at 30, and the new width is 30 - 5 = 25.
            const int right = std::max(figures.BoundsX + figures.BoundsWidth, rect.X + rect.Width);
            const int bottom = std::max(figures.BoundsY + figures.BoundsHeight, rect.Y + rect.Height);
            // A width of 0 marks bounds that are still empty; without this case they would be
            // stretched to take in the point 0,0. The bounds carry over from frame to frame.
            const bool first = figures.BoundsWidth == 0;
            figures.BoundsX = first ? rect.X : std::min(figures.BoundsX, rect.X);
            figures.BoundsY = first ? rect.Y : std::min(figures.BoundsY, rect.Y);
            figures.BoundsWidth = first ? rect.Width : right - figures.BoundsX;
            figures.BoundsHeight = first ? rect.Height : bottom - figures.BoundsY;
        }
        // A sum of areas, so pixels under two overlapping rectangles count twice.
        pixels.push_back(framePixels);
        rectangles.push_back(double(frame.size()));
    }

} // namespace

TDamageFigures MeasureDamage(std::chrono::seconds window)
{
    TRunningApp running({true, 10});
    running.Events.PollEvents();
    if (running.Events.MappedWindow() == 0)
        throw std::runtime_error("the main window's map was not seen");
    running.Events.WatchDamage(running.Events.MappedWindow());
    std::vector<TDamage> damage;
    for (const auto end = TClock::now() + window; TClock::now() < end;) {
        std::this_thread::sleep_for(100ms);
        const std::vector<TDamage> arrived = running.Events.TakeDamage();
        damage.insert(damage.end(), arrived.begin(), arrived.end());
    }
    std::vector<std::vector<TDamage>> frames = GroupIntoFrames(damage);
    // Two frames are dropped below, so three are needed to leave one for the medians and for
    // min_element, whose result is dereferenced.
    if (frames.size() < 3)
        throw std::runtime_error("too few frames drawn");
    TDamageFigures figures;
    std::vector<double> pixels, rectangles;
    // The first and last frames may be cut by the window.
    for (std::size_t i = 1; i + 1 < frames.size(); ++i)
        AddFrame(figures, frames[i], pixels, rectangles);
    figures.Frames = int(pixels.size());
    figures.RectanglesMedian = Median(rectangles);
    figures.PixelsMedian = Median(pixels);
    figures.PixelsMin = *std::min_element(pixels.begin(), pixels.end());
    figures.PixelsMax = Largest(pixels);
    return figures;
}

} // namespace Bench
