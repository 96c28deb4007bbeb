// The sweep: one lit lamp moving along the bar, one position per step.
#include "lightbar/VislampForm.h"

#include <algorithm>

int SweepDirection = 1;

TPoint TVislampForm::LampPosition(int index) const
{
    return {index * (FLampGap + LampSize) + FRowLeft, FBarTop + LampInset};
}

void TVislampForm::DrawLamp(int index, TLampState state)
{
    if (index < 0 || !IsLampColor(FLampSettings.Color))
        return;
    const int color = FLampSettings.Color;
    int image = 0;
    switch (state) {
    case TLampState::Unlit: image = UnlitLampImage; break;
    case TLampState::Lit: image = LitLampImage(color); break;
    case TLampState::Dim: image = DimLampImage(color); break;
    default: return;
    }
    const TPoint at = LampPosition(index);
    FBackCanvas.Draw(at.X, at.Y, FArtwork.Lamps.Image(image));
}

void TVislampForm::SetSpeedLevel(int level)
{
    FSpeedLevel = std::clamp(level, 1, SpeedLevelCount);
    FStepPeriod = SpeedPeriods[std::size_t(FSpeedLevel)];
    Notify(unsigned(TControlChange::Settings));
}

void TVislampForm::StartSweep()
{
    FCurLamp = 0;
    FPrevLamp = -1;
    FTickCount = 0;
    FPassCount = 0;
    FSetDone = false;
    FSetTicks = 0;
    DrawLamp(0, TLampState::Lit);
    FLitLamp = 0;
    if (FSession.Sound)
        FHost.PrepareCues();
    FHost.SetTimer(TTimerState::Enabled);
    FRunning = true;
    Notify(TControlChange::Run | TControlChange::Lamp | unsigned(TControlChange::Progress));
}

void TVislampForm::StopSweep()
{
    FHost.SetTimer(TTimerState::Disabled);
    const bool wasRunning = FRunning;
    FRunning = false;
    if (FSession.Sound)
        FHost.StopCues();
    if (!wasRunning)
        return;
    ++FSetsDone;
    FLitLamp = -1;
    Notify(TControlChange::Run | TControlChange::Lamp | unsigned(TControlChange::Progress));
}

// After a new layout: the lamp lit before is lit again in its new place, or the last lamp when
// the row lost it, and the sweep goes on from there, turning back at the end it stands on.
void TVislampForm::ResumeSweepOnNewRow()
{
    const int last = std::max(FLampSettings.Count - 1, 0);
    if (FPrevLamp >= last) {
        FPrevLamp = last;
        FCurLamp = std::max(last - 1, 0);
        SweepDirection = -1;
    }
    FLitLamp = std::max(FPrevLamp, 0);
    DrawLamp(FLitLamp, TLampState::Lit);
}

// Counts one tick; on a step moves the light. A set that is done ends at the step after the
// one that reached its last end, so that the end lamp shows for a whole step, as every lamp does.
TVislampForm::TTick TVislampForm::AdvanceSweep()
{
    ++FTickCount;
    ++FSetTicks;
    if (FTickCount < FStepPeriod / TickMilliseconds)
        return TTick::Count;
    FTickCount = 0;
    if (FSetDone)
        return TTick::SetDone;
    DrawLamp(FPrevLamp, TLampState::Unlit);
    DrawLamp(FCurLamp, TLampState::Lit);
    FLitLamp = FCurLamp;
    EndOfRowReached();
    if (FCurLamp <= 0)
        SweepDirection = +1;
    else if (FCurLamp >= FLampSettings.Count - 1)
        SweepDirection = -1;
    FCurLamp += SweepDirection;
    FPrevLamp = FCurLamp - SweepDirection;
    Notify(TControlChange::Lamp | TControlChange::Progress);
    return TTick::Step;
}

// At the lamp just lit: the cue of its end, the pass it completes, and whether the set is done
// by its passes or its time.
void TVislampForm::EndOfRowReached()
{
    if (FLampSettings.Count < 2)
        return;
    const bool first = FCurLamp <= 0;
    const bool last = FCurLamp >= FLampSettings.Count - 1;
    if (!first && !last)
        return;
    if (FSession.Sound)
        FHost.PlayCue(first ? TCueSide::Left : TCueSide::Right, FSession.Tone);
    // Lamp 0 lit again by the first step after Start ends no pass.
    const bool passEnds = last || FPrevLamp > 0;
    if (!passEnds)
        return;
    ++FPassCount;
    const bool passesDone = FSession.PassesPerSet > 0 && FPassCount >= FSession.PassesPerSet;
    const bool timeUp = FSession.SecondsPerSet > 0 &&
                        FSetTicks * TickMilliseconds >= std::int64_t(FSession.SecondsPerSet) * 1000;
    if (passesDone || timeUp)
        FSetDone = true;
}

// Only a step changes anything; the ticks before it only count.
int TVislampForm::TicksUntilWork() const
{
    if (!FRunning)
        return 1;
    return std::max(1, FStepPeriod / TickMilliseconds - FTickCount);
}

// The step to come lights FCurLamp, and the sweep goes on in SweepDirection to the end it
// heads for, where the cue comes (EndOfRowReached). A set ends only at an end, so that end is
// reached unless the set is done already.
std::optional<TComingCue> TVislampForm::NextCue() const
{
    if (!FRunning || !FSession.Sound || FSetDone || FLampSettings.Count < 2)
        return std::nullopt;
    const int last = FLampSettings.Count - 1;
    const int lamp = std::clamp(FCurLamp, 0, last);
    const bool right = lamp == last || (lamp > 0 && SweepDirection > 0);
    const int stepsAfterNext = right ? last - lamp : lamp;
    return TComingCue{{right ? TCueSide::Right : TCueSide::Left, FSession.Tone},
                      TicksUntilWork() + stepsAfterNext * (FStepPeriod / TickMilliseconds)};
}

void TVislampForm::TMmainTimer()
{
    // While the gauge is shown, lamps must not be drawn over its panel.
    const bool protectGauge = FGaugeShown;
    if (protectGauge) {
        TRegion barOutsideGauge(FBarRect);
        barOutsideGauge.Subtract(FGaugeRect);
        FBackCanvas.SetClipRegion(barOutsideGauge);
    }
    const TTick tick = AdvanceSweep();
    if (protectGauge) {
        FBackCanvas.ClearClipRegion();
        DrawGauge(FSpeedLevel);
    }
    if (tick == TTick::SetDone)
        ToggleRun(); // stops the normal way, as Ctrl+S does
    else if (tick == TTick::Step)
        FHost.RequestRepaint();
}
