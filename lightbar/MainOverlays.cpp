// The overlays drawn into the back buffer on demand: menu captions, close box, speed gauge;
// and the All ON preview drawn straight onto the screen.
#include "lightbar/VislampForm.h"

#include <string>

namespace {

// Button 1 reads Start or Stop; the others map to their own caption.
std::size_t CaptionOfButton(int button, bool running)
{
    if (button == 0)
        return 0;
    if (button == 1)
        return running ? 2 : 1;
    return std::size_t(button + 1);
}

} // namespace

void TVislampForm::DrawMenu()
{
    if (FMenuShown)
        return;
    for (int i = 0; i < 6; ++i) {
        const bool disabled = FRunning && (i == 3 || i == 4);
        const std::string caption(MenuCaptions[CaptionOfButton(i, FRunning)]);
        const TSize size = FHost.MeasureText(caption);
        const TRect& button = FButtonRects[std::size_t(i)];
        const int width = i == 5 ? 88 : 40;
        const TPoint at{button.Left + (width - size.Width) / 2, button.Top + (20 - size.Height) / 2};
        FHost.DrawText(FBackBuffer, at, caption, disabled ? DisabledCaptionColor : White);
    }
    FMenuShown = true;
}

void TVislampForm::HideMenu()
{
    if (!FMenuShown)
        return;
    FBackCanvas.FillRect(FMenuRect, Black);
    FMenuShown = false;
}

void TVislampForm::DrawCloseBox()
{
    if (FCloseBoxShown)
        return;
    FBackCanvas.Draw(FCloseBoxRect.Left, FCloseBoxRect.Top, FArtwork.CloseBox.Image(0));
    FCloseBoxShown = true;
}

void TVislampForm::HideCloseBox()
{
    if (!FCloseBoxShown)
        return;
    FBackCanvas.FillRect(FCloseBoxRect, Black);
    FCloseBoxShown = false;
}

void TVislampForm::DrawGauge(int level)
{
    FBackCanvas.FillRect(FGaugeRect, GaugePanelColor);
    for (int k = 0; k < 10; ++k) {
        const TRect& segment = FGaugeSegRects[std::size_t(k)];
        FBackCanvas.Draw(segment.Left, segment.Top, FArtwork.Gauge.Image(k <= level - 1 ? 1 : 0));
    }
    FGaugeShown = true;
}

void TVislampForm::HideGauge()
{
    if (!FGaugeShown)
        return;
    FBackCanvas.FillRect(FGaugeRect, Black);
    FGaugeShown = false;
}

void TVislampForm::ShowSpeedGauge()
{
    if (FDraggingBar)
        return;
    FPaintState = 0;
    DrawGauge(FSpeedLevel);
    FHost.RequestRepaint();
}

void TVislampForm::ShowAllLamps()
{
    if (FRunning)
        return;
    FScreenCanvas.FillRect(FBarRect, Black);
    for (int i = 0; i < FLampSettings.Count; ++i)
        DrawLampLit(i);
}

void TVislampForm::DrawLampLit(int index)
{
    const int image = 1 + 2 * FLampSettings.Color;
    if (index < 0 || image >= FArtwork.Lamps.Count())
        return;
    const TPoint at = LampPosition(index);
    FScreenCanvas.Draw(at.X, at.Y, FArtwork.Lamps.Image(image));
}
