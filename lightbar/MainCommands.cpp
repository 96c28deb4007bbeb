// The commands of the menu and the keys, and what the pointer is over.
#include "lightbar/VislampForm.h"

namespace {

// The main window must not sit above a modal dialog; this puts it back on top
// however the dialog ends.
class TStayOnTopPause {
public:
    explicit TStayOnTopPause(THost& host) : FHost(host) { FHost.SetStayOnTop(TStayOnTop::Off); }
    ~TStayOnTopPause() { FHost.SetStayOnTop(TStayOnTop::On); }
    // A copy's destructor would put the window back on top while the dialog is still open.
    TStayOnTopPause(const TStayOnTopPause&) = delete;
    TStayOnTopPause& operator=(const TStayOnTopPause&) = delete;

private:
    THost& FHost;
};

} // namespace

// Takes no account of greying. FormClick uses this one, so a click on greyed Settings still
// reaches OpenSettings, which returns by itself while running.
TMenuButton TVislampForm::ButtonUnder(TPoint p) const
{
    for (int i = 0; i < MenuButtonCount; ++i)
        if (FButtonRects[std::size_t(i)].Contains(p))
            return TMenuButton(i);
    return TMenuButton::None;
}

TMenuButton TVislampForm::EnabledButtonUnder(TPoint p) const
{
    const TMenuButton button = ButtonUnder(p);
    return FRunning && IsDisabledWhileRunning(button) ? TMenuButton::None : button;
}

// The speed level of the gauge segment under p, 0 for none.
int TVislampForm::SegmentLevelUnder(TPoint p) const
{
    for (int k = 0; k < SpeedLevelCount; ++k)
        if (FGaugeSegRects[std::size_t(k)].Contains(p))
            return k + 1;
    return 0;
}

void TVislampForm::Exit()
{
    FHost.CloseWindow();
}

void TVislampForm::ToggleRun()
{
    if (FDraggingBar)
        return;
    const TPoint p = FHost.PointerPosition();
    FPaintState = TPaintState::Whole;
    FBackCanvas.FillRect(FBufferRect, Black);
    // The fill above erased the overlays, so their flags must fall with it: DrawMenu returns early
    // while FMenuShown is set and would leave the menu blank.
    FMenuShown = FCloseBoxShown = FGaugeShown = false;
    FHoverButton = FDrawnHover = TMenuButton::None;
    if (FRunning)
        StopSweep();
    else
        StartSweep();
    // Comes after the switch because DrawMenu takes the Start/Stop caption and the greying from
    // FRunning.
    if (FMenuRect.Contains(p)) {
        DrawMenu();
        FHoverButton = FDrawnHover = EnabledButtonUnder(p);
    }
    if (FCloseBoxRect.Contains(p))
        DrawCloseBox();
    FHost.RequestRepaint();
}

void TVislampForm::OpenSettings()
{
    if (FRunning || FDraggingBar)
        return;
    FPaintState = TPaintState::Whole;
    const int shownCount = FLampSettings.Count;
    bool confirmed = false;
    {
        TStayOnTopPause pause(FHost);
        confirmed = FHost.RunSettingsDialog(FLampSettings);
    }
    if (!confirmed)
        return;
    const int count = FLampSettings.Count;
    // UseLampCount records a choice only if the count differs from the current one, so the shown
    // count goes back first. With 8 shown and 10 confirmed it compares 10 with 8; otherwise it
    // would compare 10 with 10 and lose the choice.
    FLampSettings.Count = shownCount;
    UseLampCount(count);
    Notify(unsigned(TControlChange::Settings));
}

void TVislampForm::OpenVersion()
{
    if (FDraggingBar)
        return;
    // While set, NextPaintState does not narrow a Whole repaint to the menu or the bar, so the
    // exception path must clear it too.
    FAboutOpen = true;
    FPaintState = TPaintState::Whole;
    try {
        TStayOnTopPause pause(FHost);
        FHost.RunVersionDialog();
    } catch (...) {
        FAboutOpen = false;
        throw;
    }
    FAboutOpen = false;
}

void TVislampForm::RunButtonCommand(TMenuButton button)
{
    switch (button) {
    case TMenuButton::Exit: Exit(); break;
    case TMenuButton::StartStop: ToggleRun(); break;
    case TMenuButton::Speed: ShowSpeedGauge(); break;
    case TMenuButton::Settings: OpenSettings(); break;
    case TMenuButton::AllOn: ShowAllLamps(); break;
    case TMenuButton::Version: OpenVersion(); break;
    // A click that hits no button while an overlay is shown ends here.
    case TMenuButton::None: break;
    }
}
