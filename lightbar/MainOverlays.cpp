// The overlays drawn into the back buffer on demand: menu captions, close box, speed gauge;
// and the All ON preview drawn straight onto the screen.
#include "lightbar/VislampForm.h"

#include <string>

// Only the StartStop caption depends on running; LayoutButtons measures both forms so that the
// button fits either.
std::string MenuCaption(TMenuButton button, bool running)
{
    switch (button) {
    case TMenuButton::Exit: return std::string(Text(TText::MenuExit));
    case TMenuButton::StartStop: return std::string(Text(running ? TText::MenuStop : TText::MenuStart));
    case TMenuButton::Speed: return std::string(Text(TText::MenuSpeed));
    case TMenuButton::Settings: return std::string(Text(TText::MenuSettings));
    case TMenuButton::AllOn: return std::string(Text(TText::MenuAllOn));
    case TMenuButton::Version: return std::string(Text(TText::MenuAbout));
    case TMenuButton::None: break;
    }
    return {};
}

void TVislampForm::DrawMenu()
{
    if (FMenuShown)
        return;
    for (int i = 0; i < MenuButtonCount; ++i) {
        const bool disabled = FRunning && IsDisabledWhileRunning(TMenuButton(i));
        const std::string caption = MenuCaption(TMenuButton(i), FRunning);
        const TSize size = FHost.MeasureText(caption);
        const TRect& button = FButtonRects[std::size_t(i)];
        // Centres the caption: 30 by 14 in a 40 wide button at 16 starts at x 16 + 5 = 21 and y 8
        // + 3 = 11.
        const TPoint at{button.Left + (button.Width() - size.Width) / 2,
                        button.Top + (MenuButtonHeight - size.Height) / 2};
        FHost.DrawText(FBackBuffer, at, caption, disabled ? DisabledCaptionColor : White);
    }
    // The host draws straight into the pixels, past the canvas's log.
    FBackDrawn.push_back(FScale.ToDevice(FMenuRect));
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

// Has no early return when already shown, since a level change redraws the open gauge. The level
// is a parameter because the mouse handlers draw before they call SetSpeedLevel.
void TVislampForm::DrawGauge(int level)
{
    FBackCanvas.FillRect(FGaugeRect, GaugePanelColor);
    for (int k = 0; k < SpeedLevelCount; ++k) {
        const TRect& segment = FGaugeSegRects[std::size_t(k)];
        // Level 3 gives image 1 to k 0, 1 and 2, the lowest three, and image 0 to the other seven.
        FBackCanvas.Draw(segment.Left, segment.Top, FArtwork.Gauge.Image(k <= level - 1 ? 1 : 0));
    }
    FGaugeShown = true;
}

void TVislampForm::HideGauge()
{
    if (!FGaugeShown)
        return;
    // The panel starts at 30, inside the menu's 36 rows, but the buttons end at 28, so this fill
    // stays below them.
    FBackCanvas.FillRect(FGaugeRect, Black);
    FGaugeShown = false;
}

void TVislampForm::ShowSpeedGauge()
{
    if (FDraggingBar)
        return;
    // The panel reaches down to 167, far below the menu area, so a copy of the menu region alone
    // would cut it off.
    FPaintState = TPaintState::Whole;
    DrawGauge(FSpeedLevel);
    FHost.RequestRepaint();
}

void TVislampForm::ShowAllLamps()
{
    if (FRunning)
        return;
    // The back buffer is left as it was and no repaint is requested: a later copy of the bar's
    // region replaces the preview.
    FScreenCanvas.FillRect(FBarRect, Black);
    for (int i = 0; i < FLampSettings.Count; ++i)
        DrawLampLit(i);
}

void TVislampForm::DrawLampLit(int index)
{
    // The strip holds images 0 to 6. Colour 1 takes image 3, while a colour of 3 would ask for
    // image 7, past the end.
    if (index < 0 || !IsLampColor(FLampSettings.Color))
        return;
    const TPoint at = LampPosition(index);
    FScreenCanvas.Draw(at.X, at.Y, FArtwork.Lamps.Image(LitLampImage(FLampSettings.Color)));
}
