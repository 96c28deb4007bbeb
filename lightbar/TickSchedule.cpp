/*
 * Ticks owed are the whole periods since FOrigin less FTaken, so small wake delays never add up.
 */
#include "lightbar/TickSchedule.h"

void TTickSchedule::Start(TClock::time_point now)
{
    FOrigin = now;
    FTaken = 0;
}

int TTickSchedule::TakeDue(TClock::time_point now, int upTo)
{
    const std::int64_t due = (now - FOrigin) / Period - FTaken;
    if (due <= 0 || upTo <= 0)
        return 0;
    if (due <= upTo) {
        FTaken += due;
        return int(due);
    }
    FTaken += upTo;
    // Drops the excess: with FTaken 5, DueTime(1) becomes now + Period.
    FOrigin = now - FTaken * Period;
    return upTo;
}

TTickSchedule::TClock::time_point TTickSchedule::DueTime(int ticksAhead) const
{
    return FOrigin + (FTaken + ticksAhead) * Period;
}
