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
}

void TVislampForm::StartSweep()
{
    FCurLamp = 0;
    FPrevLamp = -1;
    FTickCount = 0;
    DrawLamp(0, TLampState::Lit);
    FHost.SetTimer(TTimerState::Enabled);
    FRunning = true;
}

void TVislampForm::StopSweep()
{
    FHost.SetTimer(TTimerState::Disabled);
    FRunning = false;
}

// Counts one tick; on a step moves the light and says so.
bool TVislampForm::AdvanceSweep()
{
    ++FTickCount;
    if (FTickCount < FStepPeriod / TickMilliseconds)
        return false;
    FTickCount = 0;
    DrawLamp(FPrevLamp, TLampState::Unlit);
    DrawLamp(FCurLamp, TLampState::Lit);
    if (FCurLamp <= 0)
        SweepDirection = +1;
    else if (FCurLamp >= FLampSettings.Count - 1)
        SweepDirection = -1;
    FCurLamp += SweepDirection;
    FPrevLamp = FCurLamp - SweepDirection;
    return true;
}

// Only a step changes anything; the ticks before it only count.
int TVislampForm::TicksUntilWork() const
{
    if (!FRunning)
        return 1;
    return std::max(1, FStepPeriod / TickMilliseconds - FTickCount);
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
    const bool stepped = AdvanceSweep();
    if (protectGauge) {
        FBackCanvas.ClearClipRegion();
        DrawGauge(FSpeedLevel);
    }
    if (stepped)
        FHost.RequestRepaint();
}
