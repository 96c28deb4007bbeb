#include "SweepWatch.h"

#include "AppSandbox.h"

#include <algorithm>
#include <thread>

namespace Bench {

namespace {

    // A lit lamp is white at its centre whatever its colour; an unlit one is black.
    bool IsLit(std::uint32_t pixel)
    {
        return (pixel >> 16 & 0xFF) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) > 200;
    }

    int LitLampOf(const std::uint32_t* row, int screenWidth)
    {
        int found = -1;
        for (int lamp = 0; lamp < LampCountOf(screenWidth); ++lamp) {
            if (IsLit(row[LampCentreX(screenWidth, lamp)]))
                found = found == -1 ? lamp : -2;
        }
        return found;
    }

    double Milliseconds(TClock::duration duration)
    {
        return std::chrono::duration<double, std::milli>(duration).count();
    }

} // namespace

TSweepWatch::TSweepWatch(const TBenchDisplay& display)
    : FReader(display, BarTopOf(display.Height()) + 25), FScreenWidth(display.Width())
{
}

int TSweepWatch::LitLamp()
{
    return LitLampOf(FReader.Read(), FScreenWidth);
}

TSweepRecord TSweepWatch::Record(std::chrono::milliseconds duration, std::chrono::microseconds pause)
{
    TSweepRecord record;
    record.SharedMemory = FReader.UsesSharedMemory();
    const auto end = TClock::now() + duration;
    int shown = -1;
    for (auto previousRead = TClock::now(); previousRead < end; ++record.Reads) {
        const int lit = LitLampOf(FReader.Read(), FScreenWidth);
        const auto now = TClock::now();
        record.LongestReadGapMs = std::max(record.LongestReadGapMs, Milliseconds(now - previousRead));
        if (lit >= 0 && lit != shown)
            record.Steps.push_back({previousRead + (now - previousRead) / 2, Milliseconds(now - previousRead), lit});
        shown = lit >= 0 ? lit : shown;
        previousRead = now;
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
    }
    return record;
}

} // namespace Bench
