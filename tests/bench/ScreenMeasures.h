#pragma once

#include <chrono>
#include <vector>

namespace Bench {

// The size of the private X server every measure starts; 1920x1080 unless set.
void SetScreenSize(int width, int height);

// The program with its sweep stopped, or sweeping at a speed level.
struct TSweepCase {
    bool Sweeping = false;
    int Level = 6;
};

// Percent of one core over the window; from clock ticks (as top shows it) and from the
// scheduler's nanoseconds, which resolve figures far below one tick per window.
struct TCpuFigures {
    double ProgramTicksPercent = 0;
    double ProgramPercent = 0;
    double ServerTicksPercent = 0;
    double ServerPercent = 0;
};
TCpuFigures MeasureCpu(TSweepCase sweepCase, std::chrono::seconds window);

// Step intervals as the screen shows them; errors are |interval - nominal| in ms, over the
// intervals whose ends were both resolved within 1 ms. The mean period spans the whole record.
struct TStepFigures {
    int Intervals = 0;
    int Unresolved = 0;  // left out: an end seen only after a longer gap between reads
    int MissedSteps = 0; // steps never seen (the reader away for longer than a step)
    double NominalMs = 0;
    double MeanPeriodMs = 0;
    double MeanErrorPercent = 0;
    double ErrorP50Ms = 0;
    double ErrorP99Ms = 0;
    double ErrorMaxMs = 0;
    double ReadsPerSecond = 0;
    double LongestReadGapMs = 0;
    bool SharedMemory = false;
};
TStepFigures MeasureSteps(int level, std::chrono::seconds window, std::chrono::microseconds readPause);

// From fork to the main window mapped and to the idle frame's yellow on the screen.
struct TLaunchFigures {
    double MappedMs = 0;
    double FirstFrameMs = 0;
};
// One X server, several starts of the program one after the other.
std::vector<TLaunchFigures> MeasureLaunches(int starts);

// VmRSS 5 s after the start and over a sweep at level 10.
struct TMemoryFigures {
    long At5sKiB = 0;
    long AtEndKiB = 0;
    long LargestKiB = 0;
};
TMemoryFigures MeasureMemory(std::chrono::seconds sweep);

// What the X server saw drawn into the window per step (DAMAGE, raw rectangles).
struct TDamageFigures {
    int Frames = 0;
    double RectanglesMedian = 0;
    double PixelsMedian = 0;
    double PixelsMin = 0;
    double PixelsMax = 0;
    int BoundsWidth = 0, BoundsHeight = 0, BoundsX = 0, BoundsY = 0;
};
TDamageFigures MeasureDamage(std::chrono::seconds window);

} // namespace Bench
