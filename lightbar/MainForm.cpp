// Construction, creation, closing and layout of the main window.
#include "lightbar/VislampForm.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <utility>

TVislampForm::TVislampForm(THost& host, TArtwork artwork, std::string settingsFileName)
    : FHost(host), FArtwork(std::move(artwork)), FSettingsFileName(std::move(settingsFileName))
{
    FMenuRect = {0, 0, 350, 36};
    LayoutButtons();
    FLampSettings.Color = 1;
    SetSpeedLevel(6);
    FGaugeRect = {104, 30, 157, 167};
    for (int k = 0; k < 10; ++k)
        FGaugeSegRects[std::size_t(k)] = {110, 38 + 12 * (9 - k), 140, 48 + 12 * (9 - k)};
    FScreenCanvas.LogChanges(&FScreenChanges);
}

void TVislampForm::LayoutButtons()
{
    for (int i = 0; i < 5; ++i)
        FButtonRects[std::size_t(i)] = {16 + 44 * i, 8, 56 + 44 * i, 28};
    FButtonRects[5] = {236, 8, 324, 28};
}

void TVislampForm::FormCreate()
{
    const TSize screen = FHost.ScreenSize();
    const int width = std::max(screen.Width, 0);
    const int height = std::max(screen.Height, 0);

    FCloseBoxRect = {width - 24, 0, width, 24};
    FBackBuffer.SetSize(width, height, Black);
    FScreen.SetSize(width, height, Black);
    FBufferRect = FBackBuffer.Bounds();

    FMaxLamps = (width + 10) / 50;
    FRowLeft = (width + 10 - 50 * FMaxLamps) / 2;
    FLampSettings.MaxCount = FMaxLamps;
    FLampGap = 10;
    FRowSpan = 50 * FMaxLamps - 90;
    FBarHeight = 50;

    LoadSettings();
    ValidateSettings();
    SetSpeedLevel(FSpeedLevel);

    FBarRect = {0, FBarTop, width, FBarTop + FBarHeight};
    FDragFrameRect = FBarRect;
}

int TVislampForm::ComputeLampGap() const
{
    const TLampSettings& lamps = FLampSettings;
    // Fewer than two lamps have no gap to share out; only a screen too narrow for the
    // minimum count gets here.
    if (lamps.Count == lamps.MaxCount || lamps.Count < 2)
        return 10;
    return (FRowSpan - 40 * lamps.Count + 80) / (lamps.Count - 1);
}

void TVislampForm::FormClose()
{
    StopSweep();
    try {
        SaveSettings();
    } catch (const TException&) {
        // The window stays open: show it idle, every region fresh from the back buffer.
        FPaintState = 0;
        FHost.RequestRepaint();
        throw;
    }
}

void TVislampForm::TakeScreenChanges(std::vector<TRect>& changes)
{
    changes.clear();
    changes.swap(FScreenChanges);
}

void TVislampForm::Exit()
{
    FHost.CloseWindow();
}
