#pragma once

#include "winhost/WindowsApi.h"

#include <atomic>
#include <chrono>
#include <thread>

// The 10 ms timer. A window timer of the system comes every 15.6 ms on most machines,
// and only in the loop that pumps it; this one posts a message each period of a
// periodic waitable timer with the system's 1 ms resolution, so ticks come every
// 10 ms without drift in any message loop, modal dialogs included. A tick that is
// still waiting in the queue is not posted again, so a busy window is not flooded.
class TTickTimer {
public:
    using TClock = std::chrono::steady_clock;

    TTickTimer(HWND window, UINT message, int periodMilliseconds);
    ~TTickTimer();
    TTickTimer(const TTickTimer&) = delete;
    TTickTimer& operator=(const TTickTimer&) = delete;

    // Starting a running timer keeps its phase.
    void Start();
    void Stop();
    bool IsRunning() const { return FRunning; }
    // The window calls this when it handles the tick message.
    void TickDelivered() { FTickQueued = false; }
    // While running: when the tick ticksAhead after the last one due by `now` is due. The
    // ticks keep to a grid from Start: the timer is periodic, however late a tick is handled.
    TClock::time_point DueAfter(int ticksAhead, TClock::time_point now) const;

private:
    void Run();

    HWND FWindow;
    UINT FMessage;
    int FPeriod;
    HANDLE FTimer = nullptr;
    HANDLE FQuit = nullptr;
    bool FRunning = false;
    TClock::time_point FOrigin; // when the timer started: tick k is due k periods after it
    std::atomic<bool> FTickQueued{false};
    std::thread FThread;
};
