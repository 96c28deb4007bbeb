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
    case Whole: FScreenCanvas.CopyChanges(FBufferRect, FBackBuffer); break;
    case Menu: FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer); break;
    case Bar: FScreenCanvas.CopyChanges(FBarRect, FBackBuffer); break;
    case MenuAndBar:
        FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer);
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
        break;
    case CloseBox: FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer); break;
    case CloseBoxAndBar:
        FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer);
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
        break;
    }
}
