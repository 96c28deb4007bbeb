// Composition: which parts of the back buffer reach the screen, and the frames drawn on top.
#include "lightbar/VislampForm.h"

void TVislampForm::FormPaint()
{
    const TPoint p = FHost.PointerPosition();
    // The copy uses the regions of the state this repaint started in.
    const int paintedState = FPaintState;
    FPaintState = NextPaintState(p);
    CopyRegionsOf(paintedState);

    if (!FRunning && !FGaugeShown)
        FScreenCanvas.FrameRect(FBarRect, Yellow);
    if (FHoverButton >= 0)
        FScreenCanvas.RoundFrameRect(FButtonRects[std::size_t(FHoverButton)], Yellow);
}

int TVislampForm::NextPaintState(TPoint p) const
{
    const bool inMenu = FMenuRect.Contains(p);
    const bool inCloseBox = FCloseBoxRect.Contains(p);
    const bool overlaysQuiet = !FGaugeShown && !FAboutOpen;
    switch (FPaintState) {
    case 0:
        if (inMenu) {
            if (overlaysQuiet)
                return FRunning ? 3 : 1;
            return 0;
        }
        if (inCloseBox)
            return FRunning ? 5 : 4;
        return FRunning && !FMenuShown && overlaysQuiet ? 2 : 0;
    case 1:
        return inMenu ? 1 : 0;
    case 2:
        if (inMenu)
            return FRunning ? 3 : 2;
        return inCloseBox && FRunning ? 5 : 2;
    case 3:
        return !inMenu && FRunning ? 2 : 3;
    case 4:
        return inCloseBox ? 4 : 0;
    case 5:
        return !inCloseBox && FRunning ? 2 : 5;
    default:
        return 0;
    }
}

void TVislampForm::CopyRegionsOf(int paintState)
{
    switch (paintState) {
    case 1:
        FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer);
        break;
    case 2:
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
        break;
    case 3:
        FScreenCanvas.CopyChanges(FMenuRect, FBackBuffer);
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
        break;
    case 4:
        FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer);
        break;
    case 5:
        FScreenCanvas.CopyChanges(FCloseBoxRect, FBackBuffer);
        FScreenCanvas.CopyChanges(FBarRect, FBackBuffer);
        break;
    default:
        FScreenCanvas.CopyChanges(FBufferRect, FBackBuffer);
        break;
    }
}
