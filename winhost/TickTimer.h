#pragma once

#include "lightbar/Host.h"
#include "winhost/WindowsApi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

// The 10 ms timer. A window timer of the system comes every 15.6 ms on most machines,
// and only in the loop that pumps it; this one posts a message each period of a
// periodic waitable timer with the system's 1 ms resolution, so ticks come every
// 10 ms without drift in any message loop, modal dialogs included. A tick that is
// still waiting in the queue is not posted again, so a busy window is not flooded; the
// ticks that fell due meanwhile are not lost but owed, and delivered late together.
class TTickTimer {
public:
    using TClock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds Period{TickMilliseconds};
    // Owed after a stall longer than this, the older ticks are let go: the sweep resumes where it
    // was rather than racing through a second of steps to catch up.
    static constexpr int MaxCatchUpTicks = 25;

    // Ticks every TickMilliseconds, posting message to the window.
    TTickTimer(HWND window, UINT message);
    ~TTickTimer();
    TTickTimer(const TTickTimer&) = delete;
    TTickTimer& operator=(const TTickTimer&) = delete;

    // Starting a running timer keeps its phase; the first tick is due one period after now.
    void Start(TClock::time_point now = TClock::now());
    void Stop();
    bool IsRunning() const { return FRunning; }
    // The window calls this when it handles the tick message.
    void TickDelivered() { FTickQueued = false; }
    // While running: how many ticks to deliver now, of those due by now and not yet taken, but
    // at most upTo (the ticks up to the one that does work): the rest stay owed for the next
    // tick message, so that a late window catches up one step at a time, each step three
    // quarters of its period after the last at the soonest. The ticks keep to a grid from
    // Start, however late they are handled, and so does the catch-up: a step is held until a
    // tick of the grid, which is when the tick messages come. While workMayGo is false the tick
    // that does work is held too (the last step's pixels are still to be shown).
    int TakeDue(TClock::time_point now, int upTo, bool workMayGo = true);
    // The last step's pixels reached the screen now, later than the step was given out when the
    // window was busy: the next step comes no sooner than its three quarters after this, so that
    // its lamp is seen as long.
    void WorkShown(TClock::time_point now);
    // While running: when the tick ticksAhead after the last one taken will be given out, if it
    // is the next that does work: when it is due, or later while a late sweep catches up.
    TClock::time_point WorkDueAfter(int ticksAhead) const { return TimeOf(ReleaseOf(FTaken + ticksAhead)); }
    // When the last tick taken that did work was to be given out (WorkDueAfter's answer for it).
    TClock::time_point LastWorkDue() const { return TimeOf(FLastWorkReleased); }

private:
    void Run();
    // The tick of the grid at which the tick work may be given out.
    std::int64_t ReleaseOf(std::int64_t work) const;
    TClock::time_point TimeOf(std::int64_t gridTick) const { return FOrigin + gridTick * Period; }

    HWND FWindow;
    UINT FMessage;
    HANDLE FTimer = nullptr;
    HANDLE FQuit = nullptr;
    bool FRunning = false;
    TClock::time_point FOrigin; // tick k is due k periods after it
    std::int64_t FTaken = 0;
    std::int64_t FLastWork = 0; // the last tick taken that did work, and the grid's tick it went out at
    std::int64_t FLastWorkReleased = 0;
    std::atomic<bool> FTickQueued{false};
    std::thread FThread;
};
