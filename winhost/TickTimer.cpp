#include "winhost/TickTimer.h"

#include "toolkit/Exception.h"

#include <mmsystem.h>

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

TTickTimer::TTickTimer(HWND window, UINT message, int periodMilliseconds)
    : FWindow(window),
      FMessage(message),
      FPeriod(periodMilliseconds),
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

void TTickTimer::Start()
{
    if (FRunning)
        return;
    // Relative due time in 100 ns units: the first tick one period from now.
    LARGE_INTEGER due{};
    due.QuadPart = -10000LL * FPeriod;
    FOrigin = TClock::now();
    FRunning = SetWaitableTimer(FTimer, &due, FPeriod, nullptr, nullptr, FALSE) != 0;
}

TTickTimer::TClock::time_point TTickTimer::DueAfter(int ticksAhead, TClock::time_point now) const
{
    const std::chrono::milliseconds period(FPeriod);
    const auto dueByNow = now < FOrigin ? 0 : (now - FOrigin) / period;
    return FOrigin + (dueByNow + ticksAhead) * period;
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
