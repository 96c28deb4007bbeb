/*
 * Finds the lit lamp by reading one pixel row through the lamp centres, and turns repeated reads
 * into a timed list of steps. The lamp count is one setting shared by all watches. Each watch
 * fixes its row from it when built, so SetLampCount has to come first; a later call leaves
 * existing watches as they were.
 */
#include "SweepWatch.h"

#include "tests/support/Pixels.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace Bench {

namespace {

    double Milliseconds(TClock::duration duration)
    {
        return std::chrono::duration<double, std::milli>(duration).count();
    }

} // namespace

namespace {

    int ChosenLampCount = 0;

    // With the default settings: the bar centred, as many lamps as fit, 50 apart and centred.
    TestSupport::Layout::TLampRow DefaultRowOf(TestSupport::TScreenSize size)
    {
        TestSupport::Layout::TLampRow row{(size.Height - TestSupport::Layout::BarHeight) / 2, {}};
        // The last lamp needs no gap of 10 after it, hence the + 10: a width of 1920 gives 1930 /
        // 50 = 38 lamps, the first at 15.
        const int count = (size.Width + 10) / 50;
        const int left = (size.Width + 10 - 50 * count) / 2;
        for (int lamp = 0; lamp < count; ++lamp)
            row.Lefts.push_back(left + 50 * lamp);
        return row;
    }

} // namespace

void SetLampCount(int count)
{
    if (count != 0 && count != 5)
        throw std::invalid_argument("--lamps takes 5 (or 0 for as many as fit)");
    ChosenLampCount = count;
}

int LampCount()
{
    return ChosenLampCount;
}

// FRow must stay declared before FReader, whose construction uses its centre line.
TSweepWatch::TSweepWatch(const TestSupport::TXvfb& display)
    : FRow(ChosenLampCount == 5 ? TestSupport::Layout::FiveLampRow(DefaultRowOf(display.Size()).BarTop)
                                : DefaultRowOf(display.Size())),
      FReader(display, FRow.CentreY())
{}

int TSweepWatch::LitLampOf(const std::uint32_t* row) const
{
    int found = -1;
    for (int lamp = 0; lamp < static_cast<int>(FRow.Lefts.size()); ++lamp) {
        // A third lit lamp keeps -2, since found is then no longer -1.
        if (TestSupport::IsLampCentreLit(row[FRow.CentreX(lamp)]))
            found = found == -1 ? lamp : -2;
    }
    return found;
}

int TSweepWatch::LitLamp()
{
    return LitLampOf(FReader.Read());
}

TSweepRecord TSweepWatch::Record(std::chrono::milliseconds duration, std::chrono::microseconds pause)
{
    TSweepRecord record;
    record.SharedMemory = FReader.UsesSharedMemory();
    const auto end = TClock::now() + duration;
    int shown = -1;
    for (auto previousRead = TClock::now(); previousRead < end; ++record.Reads) {
        const int lit = LitLampOf(FReader.Read());
        const auto now = TClock::now();
        record.LongestReadGapMs = std::max(record.LongestReadGapMs, Milliseconds(now - previousRead));
        // Dark or doubled reads leave shown alone, so 3, -1, 3 is one step. The first lamp seen is
        // recorded too, even if it was lit before recording began.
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
