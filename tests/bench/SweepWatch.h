#pragma once

#include "RowReader.h"
#include "tests/support/Layout.h"
#include "tests/support/Xvfb.h"

#include <chrono>
#include <vector>

namespace Bench {

using TClock = std::chrono::steady_clock;

// A lamp seen lit for the first time since another one was. It lit between the end of the
// read before and the end of the read that showed it: Time is the middle of that span.
struct TStepSeen {
    TClock::time_point Time;
    double UncertaintyMs = 0; // the whole span
    int Lamp = -1;
};

struct TSweepRecord {
    std::vector<TStepSeen> Steps;
    long Reads = 0;
    double LongestReadGapMs = 0; // the worst uncertainty of a step's time
    bool SharedMemory = false;
};

// The lamp count the sandboxes write into Vislamp.ini (Num) and the watch looks for: 0 for the
// default, as many as fit; otherwise 5, on a 1920-pixel-wide screen.
void SetLampCount(int count);
int LampCount();

// Watches the lit lamp on the default bar's lamp centres, on a screen of any size, read from
// the X server.
class TSweepWatch {
public:
    explicit TSweepWatch(const TestSupport::TXvfb& display);

    // The lit lamp now: -1 for none, -2 for more than one.
    int LitLamp();
    // Reads the row back to back (or with a pause between reads, to see how much the
    // reading itself disturbs the program) and notes every change of the lit lamp.
    TSweepRecord Record(std::chrono::milliseconds duration, std::chrono::microseconds pause = {});

private:
    int LitLampOf(const std::uint32_t* row) const;

    TestSupport::Layout::TLampRow FRow;
    TRowReader FReader;
};

} // namespace Bench
