// The control model (Control.h): each command is the call the bar's own menu, keys, gauge or
// settings dialog makes, and the state is read from the window's own fields.
#include "lightbar/VislampForm.h"

#include <algorithm>

namespace {

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

TControlState TVislampForm::ControlState() const
{
    TControlState state;
    state.Running = FRunning;
    state.LitLamp = FRunning ? FLitLamp : -1;
    state.LampCount = FLampSettings.Count;
    state.MaxLampCount = FLampSettings.MaxCount;
    state.Color = FLampSettings.Color;
    state.SpeedLevel = FSpeedLevel;
    state.StepMilliseconds = SpeedPeriods[std::size_t(FSpeedLevel)];
    state.Session = FSession;
    state.PassesDone = FPassCount;
    state.ElapsedMilliseconds = FSetTicks * TickMilliseconds;
    state.SetsDone = FSetsDone;
    return state;
}

bool TVislampForm::StartSet()
{
    if (FRunning)
        return false;
    ToggleRun();
    return FRunning;
}

bool TVislampForm::StopSet()
{
    if (!FRunning)
        return false;
    ToggleRun();
    return !FRunning;
}

bool TVislampForm::ChangeSpeed(int level)
{
    if (!InRange(level, 1, SpeedLevelCount))
        return false;
    if (level != FSpeedLevel)
        ChangeSpeedByKey(level);
    return true;
}

bool TVislampForm::ChangeColor(int color)
{
    if (FRunning || !IsLampColor(color))
        return false;
    FLampSettings.Color = color;
    Notify(unsigned(TControlChange::Settings));
    return true;
}

bool TVislampForm::ChangeLampCount(int count)
{
    if (FRunning || !InRange(count, MinLampCount, FLampSettings.MaxCount))
        return false;
    UseLampCount(count);
    Notify(unsigned(TControlChange::Settings));
    return true;
}

// As the settings dialog's OK: a count left as shown keeps the user's own, which this screen
// may be too narrow for.
void TVislampForm::UseLampCount(int count)
{
    if (count != FLampSettings.Count)
        FChosenLampCount = count;
    FLampSettings.Count = count;
    FLampGap = ComputeLampGap();
}

bool TVislampForm::SwitchSound(bool on)
{
    if (on == FSession.Sound)
        return true;
    FSession.Sound = on;
    if (on)
        OpenCuesOnce();
    if (on && FRunning)
        FHost.PrepareCues();
    else if (FRunning)
        FHost.StopCues();
    Notify(unsigned(TControlChange::Settings));
    return true;
}

// The device is opened with the window when the session has sound from the start, else when
// it is first switched on.
void TVislampForm::OpenCuesOnce()
{
    if (FCuesOpened)
        return;
    FCuesOpened = true;
    FHost.OpenCues();
}

bool TVislampForm::ChangePitch(int hertz)
{
    if (!InRange(hertz, MinTonePitch, MaxTonePitch))
        return false;
    FSession.Tone.Pitch = hertz;
    Notify(unsigned(TControlChange::Settings));
    return true;
}

bool TVislampForm::ChangeVolume(int percent)
{
    if (!InRange(percent, 1, 100))
        return false;
    FSession.Tone.Volume = percent;
    Notify(unsigned(TControlChange::Settings));
    return true;
}

bool TVislampForm::ChangePassLimit(int passes)
{
    if (!InRange(passes, 0, MaxPassesPerSet))
        return false;
    FSession.PassesPerSet = passes;
    Notify(unsigned(TControlChange::Settings));
    return true;
}

bool TVislampForm::ChangeSecondsLimit(int seconds)
{
    if (!InRange(seconds, 0, MaxSecondsPerSet))
        return false;
    FSession.SecondsPerSet = seconds;
    Notify(unsigned(TControlChange::Settings));
    return true;
}

void TVislampForm::Subscribe(TControlObserver& observer)
{
    if (std::ranges::find(FObservers, &observer) == FObservers.end())
        FObservers.push_back(&observer);
}

void TVislampForm::Unsubscribe(TControlObserver& observer)
{
    std::erase(FObservers, &observer);
}

void TVislampForm::Notify(TControlChanges changes)
{
    for (TControlObserver* observer : FObservers)
        observer->ControlChanged(changes);
}
