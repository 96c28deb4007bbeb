#include "winhost/TickTimer.h"

#include "toolkit/Exception.h"

#include <mmsystem.h>

#include <algorithm>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

// Windows 10 1803 and later have high-resolution waitable timers; elsewhere the 1 ms
// system resolution asked for with timeBeginPeriod serves.
HANDLE CreatePeriodicTimer()
{
    const HANDLE timer =
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    return timer != nullptr ? timer : CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

} // namespace

TTickTimer::TTickTimer(HWND window, UINT message)
    : FWindow(window),
      FMessage(message),
      FTimer(CreatePeriodicTimer()),
      FQuit(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (FTimer == nullptr || FQuit == nullptr)
        throw TException(TText::ErrorNoTimer);
    timeBeginPeriod(1);
    FThread = std::thread([this] { Run(); });
}

TTickTimer::~TTickTimer()
{
    SetEvent(FQuit);
    FThread.join();
    timeEndPeriod(1);
    CloseHandle(FQuit);
    CloseHandle(FTimer);
}

void TTickTimer::Start(TClock::time_point now)
{
    if (FRunning)
        return;
    // Relative due time in 100 ns units: the first tick one period from now.
    LARGE_INTEGER due{};
    due.QuadPart = -10000LL * TickMilliseconds;
    FOrigin = now;
    FTaken = FLastWork = FLastWorkReleased = 0;
    FRunning = SetWaitableTimer(FTimer, &due, TickMilliseconds, nullptr, nullptr, FALSE) != 0;
}

int TTickTimer::TakeDue(TClock::time_point now, int upTo, bool workMayGo)
{
    if (!FRunning || now < FOrigin)
        return 0;
    // Counted in ticks of the grid: a message handled a few milliseconds after its tick still
    // belongs to that tick, so a held step goes out with the first message it may.
    const std::int64_t due = (now - FOrigin) / Period;
    FTaken = std::max(FTaken, due - MaxCatchUpTicks);
    int count = int(std::clamp<std::int64_t>(due - FTaken, 0, upTo));
    // A step owed right after the last one would show its lamp for a moment only: it comes no
    // sooner than three quarters of its ticks after that one: a late sweep catches up a third
    // faster than it runs, and every lamp stays lit long enough to be seen.
    const std::int64_t work = FTaken + upTo;
    if (count == upTo && (!workMayGo || due < ReleaseOf(work)))
        --count;
    if (count == upTo) {
        FLastWork = work;
        FLastWorkReleased = due;
    }
    FTaken += count;
    return count;
}

void TTickTimer::WorkShown(TClock::time_point now)
{
    if (FRunning && now >= FOrigin)
        FLastWorkReleased = std::max<std::int64_t>(FLastWorkReleased, (now - FOrigin) / Period);
}

std::int64_t TTickTimer::ReleaseOf(std::int64_t work) const
{
    return std::max(work, FLastWorkReleased + ((work - FLastWork) * 3 + 3) / 4);
}

void TTickTimer::Stop()
{
    CancelWaitableTimer(FTimer);
    FRunning = false;
    // A tick already queued is dropped by the window, which checks IsRunning.
}

void TTickTimer::Run()
{
    const HANDLE events[] = {FQuit, FTimer};
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        if (!FTickQueued.exchange(true))
            PostMessageW(FWindow, FMessage, 0, 0);
    }
}
