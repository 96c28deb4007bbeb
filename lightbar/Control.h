#pragma once

// The control model: what a controller beside the light bar sends to it and sees of it. The
// control window of either host is built on this alone, and so can any other controller (one
// driven from another machine, say): it needs a TControl and nothing of a host.
//
// Calling it: a host calls the commands and reads the state as it calls TFormEvents, through its
// one dispatch function (the ticks owed delivered first, the screen changes presented after,
// TicksUntilWork and NextCue asked again), on the thread of the window. A controller elsewhere
// posts what it wants to that thread. Every command does what the same action on the bar's own
// menu, keys, speed gauge or settings dialog does, and nothing else: the core behaves alike
// whoever asks.

#include "lightbar/Session.h"

#include <cstdint>

// All of it can be read at any moment; nothing of it is written to the settings file but what
// the bar itself writes (speed, colour, lamp count), at its close.
struct TControlState {
    bool Running = false;
    // The lamp the bar shows lit, 0 at the left; -1 while none is (stopped).
    int LitLamp = -1;
    // The row as this screen shows it: lamps in it and the most that fit.
    int LampCount = 0;
    int MaxLampCount = 0;
    int Color = 0; // an index of the lamp colours (IsLampColor, Layout.h)
    int SpeedLevel = 0; // 1..SpeedLevelCount
    int StepMilliseconds = 0; // one step of the sweep at that level
    // Sound, tone and the set's limits in passes and seconds, for this run.
    TSessionSettings Session;
    // The set under way, or the last one once stopped (both start again at 0 with Start).
    int PassesDone = 0;
    // As the sweep counts its ticks, so it moves in steps of TickMilliseconds; a host that
    // delivers its ticks late (Host.h) makes it lag by less than one step of the sweep.
    std::int64_t ElapsedMilliseconds = 0;
    // Sets this run has ended, by their limit or by Stop.
    int SetsDone = 0;

    friend bool operator==(const TControlState&, const TControlState&) = default;
};

// What changed, as bits: a controller redraws only what it shows of them.
enum class TControlChange : unsigned {
    Lamp = 1u << 0,     // the lit lamp (every step, start, stop, a new layout)
    Run = 1u << 1,      // started or stopped (also when a set ends by its limit)
    Progress = 1u << 2, // passes done, elapsed, sets done (with every step)
    Settings = 1u << 3, // speed, colour, lamp count, sound, tone, limits, or the row's layout
};
using TControlChanges = unsigned;
inline constexpr TControlChanges AllControlChanges = 0xFu;

constexpr TControlChanges operator|(TControlChange a, TControlChange b)
{
    return unsigned(a) | unsigned(b);
}
constexpr bool Has(TControlChanges changes, TControlChange change)
{
    return (changes & unsigned(change)) != 0;
}

class TControlObserver {
public:
    virtual ~TControlObserver() = default;
    // Called inside the call that made the change (a tick, a command, a key on the bar), once
    // per change: read the state, schedule a redraw, post a command for later; never send a
    // command from here, nor subscribe or unsubscribe.
    virtual void ControlChanged(TControlChanges changes) = 0;
};

// The main window implements it (TVislampForm). Each command answers whether it was taken; one
// refused changes nothing (a value out of its range, colour or count while the lamp moves).
class TControl {
public:
    virtual ~TControl() = default;

    virtual TControlState ControlState() const = 0;

    // Start and Stop in the menu (Ctrl+S): Start only while stopped, Stop only while running.
    virtual bool StartSet() = 0;
    virtual bool StopSet() = 0;
    // The speed gauge and Up/Down: 1..SpeedLevelCount, live while the lamp moves.
    virtual bool ChangeSpeed(int level) = 0;
    // The settings dialog's OK: only while stopped; the colour IsLampColor, the count
    // MinLampCount..MaxLampCount (the count chosen is kept, and written at close, as the
    // dialog's is).
    virtual bool ChangeColor(int color) = 0;
    virtual bool ChangeLampCount(int count) = 0;
    // The session's sound, tone and limits, for this run (never written): any time. A new
    // limit counts what the set under way has done already; one it has passed ends the set at
    // the next end the lamp reaches.
    virtual bool SwitchSound(bool on) = 0;
    virtual bool ChangePitch(int hertz) = 0;   // MinTonePitch..MaxTonePitch
    virtual bool ChangeVolume(int percent) = 0; // 1..100
    virtual bool ChangePassLimit(int passes) = 0; // 0 (none)..MaxPassesPerSet
    virtual bool ChangeSecondsLimit(int seconds) = 0; // 0 (none)..MaxSecondsPerSet

    // An observer stays subscribed until it unsubscribes; it must do so before it goes.
    virtual void Subscribe(TControlObserver& observer) = 0;
    virtual void Unsubscribe(TControlObserver& observer) = 0;
};
