// Construction, creation, closing and layout of the main window.
#include "lightbar/VislampForm.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <utility>

TVislampForm::TVislampForm(THost& host, TArtwork artwork, std::string settingsFileName)
    : FHost(host), FArtwork(std::move(artwork)), FSettingsFileName(std::move(settingsFileName))
{
    FMenuRect = MenuRect;
    LayoutButtons();
    FLampSettings.Color = DefaultLampColor;
    SetSpeedLevel(DefaultSpeedLevel);
    FGaugeRect = GaugeRect;
    for (int k = 0; k < SpeedLevelCount; ++k)
        FGaugeSegRects[std::size_t(k)] = GaugeSegmentRect(k);
    FScreenCanvas.LogChanges(&FScreenChanges);
}

void TVislampForm::LayoutButtons()
{
    for (int i = 0; i < MenuButtonCount; ++i)
        FButtonRects[std::size_t(i)] = MenuButtonRect(i);
}

void TVislampForm::FormCreate()
{
    const TSize screen = FHost.ScreenSize();
    const int width = std::max(screen.Width, 0);
    const int height = std::max(screen.Height, 0);

    FCloseBoxRect = {width - CloseBoxSize, 0, width, CloseBoxSize};
    FBackBuffer.SetSize(width, height, Black);
    FScreen.SetSize(width, height, Black);
    FBufferRect = FBackBuffer.Bounds();

    // As many lamps as fit with the full row's gaps, the row centred.
    FMaxLamps = (width + LampGapAtFullRow) / LampPitch;
    FRowLeft = (width + LampGapAtFullRow - LampPitch * FMaxLamps) / 2;
    FLampSettings.MaxCount = FMaxLamps;
    FLampGap = LampGapAtFullRow;
    FRowSpan = LampPitch * FMaxLamps - 90;
    FBarHeight = BarHeight;

    LoadSettings();
    ValidateSettings();
    SetSpeedLevel(FSpeedLevel);

    FBarRect = {0, FBarTop, width, FBarTop + FBarHeight};
    FDragFrameRect = FBarRect;
    if (FSession.Sound)
        FHost.OpenCues();
}

int TVislampForm::ComputeLampGap() const
{
    const TLampSettings& lamps = FLampSettings;
    // Fewer than two lamps have no gap to share out; only a screen too narrow for the
    // minimum count gets here.
    if (lamps.Count == lamps.MaxCount || lamps.Count < 2)
        return LampGapAtFullRow;
    // Spreads the row so that its last lamp ends about where the full row's does.
    return (FRowSpan - LampSize * lamps.Count + 2 * LampSize) / (lamps.Count - 1);
}

void TVislampForm::FormClose()
{
    StopSweep();
    try {
        SaveSettings();
    } catch (const TException&) {
        // The window stays open: show it idle, every region fresh from the back buffer.
        FPaintState = TPaintState::Whole;
        FHost.RequestRepaint();
        throw;
    }
}

void TVislampForm::TakeScreenChanges(std::vector<TRect>& changes)
{
    changes.clear();
    changes.swap(FScreenChanges);
}
