// Pointer and keyboard input: what the pointer shows and hides as it moves, clicks, the bar
// drag and the shortcuts.
#include "lightbar/VislampForm.h"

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

void TVislampForm::FormMouseMove(TShiftState, int x, int y)
{
    const TPoint p{x, y};
    bool changed = TrackGauge(p);
    changed = (FMenuRect.Contains(p) ? TrackMenu(p) : TrackCornerOverlays(p)) || changed;
    TrackBar(p);
    if (changed)
        FHost.RequestRepaint();
}

void TVislampForm::FormMouseLeave()
{
    const bool shown = FMenuShown || FCloseBoxShown || FGaugeShown;
    ClearHover();
    HideGauge();
    HideMenu();
    HideCloseBox();
    // No rectangle contains it, so the hand over the bar goes too.
    TrackBar(FHost.PointerPosition());
    if (!shown)
        return;
    // A highlight drawn on the screen before its repaint came is erased with everything else.
    FPaintState = TPaintState::Whole;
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

// Over the panel a held button sets the level; leaving both panel and menu hides it.
bool TVislampForm::TrackGauge(TPoint p)
{
    if (!FGaugeShown)
        return false;
    if (FGaugeRect.Contains(p)) {
        FHoverButton = FDrawnHover = TMenuButton::Speed;
        const int level = FButtonDown ? SegmentLevelUnder(p) : 0;
        if (level == 0 || level == FSpeedLevel)
            return false;
        DrawGauge(level);
        SetSpeedLevel(level);
        return true;
    }
    if (FMenuRect.Contains(p))
        return false;
    ClearHover();
    HideGauge();
    return true;
}

// Shows the menu and highlights the enabled button under the pointer; between buttons the
// highlight stays where it was.
bool TVislampForm::TrackMenu(TPoint p)
{
    bool changed = false;
    if (!FMenuShown) {
        DrawMenu();
        changed = true;
    }
    const TMenuButton hovered = EnabledButtonUnder(p);
    if (hovered == TMenuButton::None || hovered == FHoverButton)
        return changed;
    MoveHoverHighlight(hovered);
    if (hovered != TMenuButton::Speed && FGaugeShown) {
        HideGauge();
        changed = true;
    }
    return changed;
}

// Outside the menu area: the close box under the pointer, and the menu or close box hidden.
bool TVislampForm::TrackCornerOverlays(TPoint p)
{
    if (FCloseBoxRect.Contains(p)) {
        DrawCloseBox();
        return true;
    }
    if (FMenuShown && !FGaugeShown) {
        ClearHover();
        HideMenu();
        return true;
    }
    if (FCloseBoxShown) {
        HideCloseBox();
        return true;
    }
    return false;
}

// While idle: the hand over the bar, and the bar following a drag.
void TVislampForm::TrackBar(TPoint p)
{
    if (FRunning)
        return;
    if (!FButtonDown)
        FHost.SetCursorOverride(FBarRect.Contains(p) ? TCursorOverride::OpenHand : TCursorOverride::None);
    else if (FDraggingBar)
        DragBarTo(p.Y);
}

void TVislampForm::ClearHover()
{
    FHoverButton = FDrawnHover = TMenuButton::None;
}

// Erases the old highlight and draws the new one, both by XOR.
void TVislampForm::MoveHoverHighlight(TMenuButton button)
{
    FHoverButton = button;
    if (FDrawnHover != TMenuButton::None)
        FScreenCanvas.RoundFrameRect(ButtonRect(FDrawnHover), Yellow, TPenMode::Xor);
    FScreenCanvas.RoundFrameRect(ButtonRect(button), Yellow, TPenMode::Xor);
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
    if (top != FBarTop)
        FChosenBarTop = top;
    FBarTop = top;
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
        FPaintState = TPaintState::Whole;
        HideMenu();
        HideGauge();
        ClearHover();
        FHost.RequestRepaint();
        return;
    }
    const TPoint p = FHost.PointerPosition();
    if (FMenuShown || (FMenuRect.Contains(p) && ButtonUnder(p) != TMenuButton::Speed))
        return;
    DrawMenu();
    FHoverButton = FDrawnHover = TMenuButton::Speed;
    ShowSpeedGauge();
}

void TVislampForm::RunShortcut(TKey key)
{
    switch (key) {
    case TKey::O:
        if (!FMenuShown)
            OpenSettings();
        break;
    case TKey::Q: Exit(); break;
    case TKey::R: ToggleGaugeByKey(); break;
    case TKey::S:
        if (!FMenuShown)
            ToggleRun();
        break;
    case TKey::V:
        if (!FMenuShown)
            OpenVersion();
        break;
    default: break;
    }
}

void TVislampForm::FormKeyDown(TKey key, TShiftState shift)
{
    if (key == TKey::Up) {
        if (FSpeedLevel < SpeedLevelCount)
            ChangeSpeedByKey(FSpeedLevel + 1);
    } else if (key == TKey::Down) {
        if (FSpeedLevel > 1)
            ChangeSpeedByKey(FSpeedLevel - 1);
    } else if (shift.Ctrl) {
        RunShortcut(key);
    }
}
