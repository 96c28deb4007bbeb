// Pointer and keyboard input, and the commands they run.
#include "lightbar/VislampForm.h"

namespace {

// The main window must not sit above a modal dialog; this puts it back on top
// however the dialog ends.
class TStayOnTopPause {
public:
    explicit TStayOnTopPause(THost& host) : FHost(host) { FHost.SetStayOnTop(TStayOnTop::Off); }
    ~TStayOnTopPause() { FHost.SetStayOnTop(TStayOnTop::On); }
    TStayOnTopPause(const TStayOnTopPause&) = delete;
    TStayOnTopPause& operator=(const TStayOnTopPause&) = delete;

private:
    THost& FHost;
};

} // namespace

int TVislampForm::ButtonUnder(TPoint p) const
{
    for (int i = 0; i < 6; ++i)
        if (FButtonRects[std::size_t(i)].Contains(p))
            return i;
    return -1;
}

int TVislampForm::EnabledButtonUnder(TPoint p) const
{
    const int button = ButtonUnder(p);
    const bool disabled = FRunning && (button == 3 || button == 4);
    return disabled ? -1 : button;
}

int TVislampForm::SegmentLevelUnder(TPoint p) const
{
    for (int k = 0; k < 10; ++k)
        if (FGaugeSegRects[std::size_t(k)].Contains(p))
            return k + 1;
    return 0;
}

void TVislampForm::ToggleRun()
{
    if (FDraggingBar)
        return;
    const TPoint p = FHost.PointerPosition();
    FPaintState = 0;
    FBackCanvas.FillRect(FBufferRect, Black);
    FMenuShown = FCloseBoxShown = FGaugeShown = false;
    FHoverButton = FDrawnHover = -1;
    if (FRunning)
        StopSweep();
    else
        StartSweep();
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
    FPaintState = 0;
    bool confirmed = false;
    {
        TStayOnTopPause pause(FHost);
        confirmed = FHost.RunSettingsDialog(FLampSettings);
    }
    if (confirmed)
        FLampGap = ComputeLampGap();
}

void TVislampForm::OpenVersion()
{
    if (FDraggingBar)
        return;
    FAboutOpen = true;
    FPaintState = 0;
    try {
        TStayOnTopPause pause(FHost);
        FHost.RunVersionDialog();
    } catch (...) {
        FAboutOpen = false;
        throw;
    }
    FAboutOpen = false;
}

void TVislampForm::RunButtonCommand(int button)
{
    switch (button) {
    case 0: Exit(); break;
    case 1: ToggleRun(); break;
    case 2: ShowSpeedGauge(); break;
    case 3: OpenSettings(); break;
    case 4: ShowAllLamps(); break;
    case 5: OpenVersion(); break;
    default: break;
    }
}

void TVislampForm::FormClick()
{
    if (!FMenuShown && !FCloseBoxShown)
        return;
    const TPoint p = FHost.PointerPosition();
    if (FCloseBoxShown && FCloseBoxRect.Contains(p)) {
        Exit();
        return;
    }
    RunButtonCommand(ButtonUnder(p));
}

void TVislampForm::FormMouseDown(TMouseButton button, TShiftState, int x, int y)
{
    if (button != TMouseButton::Left)
        return;
    const TPoint p{x, y};
    if (FGaugeShown) {
        const int level = SegmentLevelUnder(p);
        if (level > 0 && level != FSpeedLevel) {
            DrawGauge(level);
            SetSpeedLevel(level);
            FHost.RequestRepaint();
        }
    }
    if (!FRunning && FBarRect.Contains(p)) {
        FDraggingBar = true;
        FGrabOffset = y - FBarRect.Top;
        FHost.SetCursorOverride(TCursorOverride::ClosedHand);
        FScreenCanvas.Rectangle(FBarRect, Yellow, Black);
    }
    FButtonDown = true;
}

// Erases the old highlight and draws the new one, both by XOR.
void TVislampForm::MoveHoverHighlight(int button)
{
    FHoverButton = button;
    if (FDrawnHover >= 0)
        FScreenCanvas.RoundFrameRect(FButtonRects[std::size_t(FDrawnHover)], Yellow, TPenMode::Xor);
    FScreenCanvas.RoundFrameRect(FButtonRects[std::size_t(button)], Yellow, TPenMode::Xor);
    FDrawnHover = button;
}

void TVislampForm::DragBarTo(int y)
{
    const int top = y - FGrabOffset;
    if (top <= FMenuRect.Bottom || top >= FBufferRect.Height() - FBarHeight)
        return; // the bar stops at the last allowed position
    FBarRect = {FBarRect.Left, top, FBarRect.Right, top + FBarHeight};
    FScreenCanvas.FrameRect(FDragFrameRect, Yellow, TPenMode::Xor);
    FScreenCanvas.FrameRect(FBarRect, Yellow, TPenMode::Xor);
    FDragFrameRect = FBarRect;
    FBarTop = top;
}

void TVislampForm::FormMouseMove(TShiftState, int x, int y)
{
    const TPoint p{x, y};
    bool changed = false;
    if (FGaugeShown) {
        if (FGaugeRect.Contains(p)) {
            FHoverButton = FDrawnHover = 2;
            const int level = FButtonDown ? SegmentLevelUnder(p) : 0;
            if (level > 0 && level != FSpeedLevel) {
                DrawGauge(level);
                SetSpeedLevel(level);
                changed = true;
            }
        } else if (!FMenuRect.Contains(p)) {
            FHoverButton = FDrawnHover = -1;
            HideGauge();
            changed = true;
        }
    }
    if (FMenuRect.Contains(p)) {
        if (!FMenuShown) {
            DrawMenu();
            changed = true;
        }
        const int hovered = EnabledButtonUnder(p);
        if (hovered >= 0 && hovered != FHoverButton) {
            MoveHoverHighlight(hovered);
            if (hovered != 2 && FGaugeShown) {
                HideGauge();
                changed = true;
            }
        }
    } else if (FCloseBoxRect.Contains(p)) {
        DrawCloseBox();
        changed = true;
    } else if (FMenuShown && !FGaugeShown) {
        FHoverButton = FDrawnHover = -1;
        HideMenu();
        changed = true;
    } else if (FCloseBoxShown) {
        HideCloseBox();
        changed = true;
    }
    if (!FRunning) {
        if (!FButtonDown)
            FHost.SetCursorOverride(FBarRect.Contains(p) ? TCursorOverride::OpenHand : TCursorOverride::None);
        else if (FDraggingBar)
            DragBarTo(y);
    }
    if (changed)
        FHost.RequestRepaint();
}

void TVislampForm::FormMouseUp(TMouseButton button, TShiftState, int x, int y)
{
    if (button != TMouseButton::Left)
        return;
    FButtonDown = false;
    FDraggingBar = false;
    if (!FRunning && FBarRect.Contains({x, y}))
        FHost.SetCursorOverride(TCursorOverride::OpenHand);
}

void TVislampForm::ChangeSpeedByKey(int level)
{
    SetSpeedLevel(level);
    if (FGaugeShown) {
        DrawGauge(level);
        FHost.RequestRepaint();
    }
}

void TVislampForm::ToggleGaugeByKey()
{
    if (FGaugeShown) {
        FPaintState = 0;
        HideMenu();
        HideGauge();
        FHoverButton = FDrawnHover = -1;
        FHost.RequestRepaint();
        return;
    }
    const TPoint p = FHost.PointerPosition();
    if (FMenuShown || (FMenuRect.Contains(p) && ButtonUnder(p) != 2))
        return;
    DrawMenu();
    FHoverButton = FDrawnHover = 2;
    ShowSpeedGauge();
}

void TVislampForm::RunShortcut(TKey key)
{
    switch (key) {
    case TKey::O: if (!FMenuShown) OpenSettings(); break;
    case TKey::Q: Exit(); break;
    case TKey::R: ToggleGaugeByKey(); break;
    case TKey::S: if (!FMenuShown) ToggleRun(); break;
    case TKey::V: if (!FMenuShown) OpenVersion(); break;
    default: break;
    }
}

void TVislampForm::FormKeyDown(TKey key, TShiftState shift)
{
    if (key == TKey::Up) {
        if (FSpeedLevel <= 9)
            ChangeSpeedByKey(FSpeedLevel + 1);
    } else if (key == TKey::Down) {
        if (FSpeedLevel >= 2)
            ChangeSpeedByKey(FSpeedLevel - 1);
    } else if (shift.Ctrl) {
        RunShortcut(key);
    }
}
