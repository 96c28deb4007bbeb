#pragma once

#include "lightbar/Host.h"

#include <chrono>
#include <cstdint>

// For a host that sleeps until the next tick that does work (TFormEvents::TicksUntilWork)
// instead of waking every TickMilliseconds: when each tick is due and how many are owed.
// Tick k after Start is due k periods after it. Time is passed in, so tests can run it.
class TTickSchedule {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Period{TickMilliseconds};

    // The first tick is due one period after now.
    void Start(TClock::time_point now);
    // How many ticks to deliver now: those due by now, but at most upTo (the ticks up to
    // the one that does work). Woken a whole period or more after that one, the next
    // period counts from now, as a periodic timer that fell behind does.
    int TakeDue(TClock::time_point now, int upTo);
    // When the tick ticksAhead after the last one taken is due.
    TClock::time_point DueTime(int ticksAhead) const;

private:
    TClock::time_point FOrigin;
    std::int64_t FTaken = 0;
};
