// Composition: which parts of the back buffer reach the screen, and the frames drawn on top.
#include "lightbar/VislampForm.h"

void TVislampForm::FormPaint()
{
    const TPoint p = FHost.PointerPosition();
    // The copy uses the regions of the state this repaint started in.
    const TPaintState paintedState = FPaintState;
    FPaintState = NextPaintState(p);
    CopyRegionsOf(paintedState);

    if (!FRunning && !FGaugeShown)
        FScreenCanvas.FrameRect(FBarRect, Yellow);
    if (FHoverButton != TMenuButton::None)
        FScreenCanvas.RoundFrameRect(ButtonRect(FHoverButton), Yellow);
}

TPaintState TVislampForm::NextPaintState(TPoint p) const
{
    using enum TPaintState;
    const bool inMenu = FMenuRect.Contains(p);
    const bool inCloseBox = FCloseBoxRect.Contains(p);
    const bool overlaysQuiet = !FGaugeShown && !FAboutOpen;
    switch (FPaintState) {
    case Whole:
        if (inMenu) {
            if (overlaysQuiet)
                return FRunning ? MenuAndBar : Menu;
            return Whole;
        }
        if (inCloseBox)
            return FRunning ? CloseBoxAndBar : CloseBox;
        return FRunning && !FMenuShown && overlaysQuiet ? Bar : Whole;
    case Menu: return inMenu ? Menu : Whole;
    case Bar:
        if (inMenu)
            return FRunning ? MenuAndBar : Bar;
        return inCloseBox && FRunning ? CloseBoxAndBar : Bar;
    case MenuAndBar: return !inMenu && FRunning ? Bar : MenuAndBar;
    case CloseBox: return inCloseBox ? CloseBox : Whole;
    case CloseBoxAndBar: return !inCloseBox && FRunning ? Bar : CloseBoxAndBar;
    }
    return Whole;
}

void TVislampForm::CopyRegionsOf(TPaintState paintState)
{
    using enum TPaintState;
    switch (paintState) {
    case Whole:
        FScreenCanvas.CopyChanges(FBufferRect, FBackBuffer);
        BarCopied();
        break;
    case Menu: FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer); break;
    case Bar: CopyBar(); break;
    case MenuAndBar:
        FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer);
        CopyBar();
        break;
    case CloseBox: FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer); break;
    case CloseBoxAndBar:
        FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer);
        CopyBar();
        break;
    }
    // Idle overlays draw without a copy of the bar between them: past a bound the log is
    // dropped, and the next copy compares the whole bar.
    if (FBackDrawn.size() > BackDrawnLimit) {
        FBackDrawn.clear();
        FBarCopied = {};
    }
}

// The copy is the same either way; only how much of the bar it compares differs.
void TVislampForm::CopyBar()
{
    if (FBarCopied == FBarRect && FScreenCanvas.Draws() == FDrawsAtBarCopy)
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer, FBackDrawn);
    else
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
    BarCopied();
}

// Taken before any frame is drawn on top, so that a frame counts as a draw since the copy.
void TVislampForm::BarCopied()
{
    FBackDrawn.clear();
    FBarCopied = FBarRect;
    FDrawsAtBarCopy = FScreenCanvas.Draws();
}
