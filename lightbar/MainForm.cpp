// Construction, creation, closing and layout of the main window.
#include "lightbar/VislampForm.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <string>
#include <utility>

TVislampForm::TVislampForm(THost& host, TArtwork artwork, std::string settingsFileName)
    : FHost(host), FArtwork(std::move(artwork)), FSettingsFileName(std::move(settingsFileName))
{
    LayoutButtons();
    FLampSettings.Color = DefaultLampColor;
    SetSpeedLevel(DefaultSpeedLevel);
    FScreenCanvas.LogChanges(&FScreenChanges);
    FBackDrawn.reserve(BackDrawnLimit + 1);
    FBackCanvas.LogChanges(&FBackDrawn);
}

// The design language keeps the designed menu to the pixel; any other has its captions measured.
void TVislampForm::LayoutButtons()
{
    std::array<int, MenuButtonCount> captionWidths{};
    if (!UsesDesignedLayout())
        for (int i = 0; i < MenuButtonCount; ++i)
            for (const bool running : {false, true})
                captionWidths[std::size_t(i)] = std::max(captionWidths[std::size_t(i)],
                                                         FHost.MeasureText(MenuCaption(TMenuButton(i), running)).Width);
    const TMenuLayout layout = LayOutMenu(captionWidths);
    FButtonRects = layout.Buttons;
    FMenuRect = layout.Menu;
    FGaugeRect = layout.Gauge;
    for (int k = 0; k < SpeedLevelCount; ++k)
        FGaugeSegRects[std::size_t(k)] = GaugeSegmentRect(FGaugeRect, k);
}

void TVislampForm::FormCreate()
{
    LayOutScreen(FHost.ScreenSize());
    LoadSettings();
    ValidateSettings();
    SetSpeedLevel(FSpeedLevel);
    PlaceBar();
    if (FSession.Sound)
        OpenCuesOnce();
    Notify(AllControlChanges);
}

void TVislampForm::FormScreenChanged()
{
    if (FDraggingBar) {
        FDraggingBar = false;
        FHost.SetCursorOverride(TCursorOverride::None);
    }
    // A new scale draws the captions in a font made for it, whose widths differ by a pixel here
    // and there: the buttons are fitted to them again.
    LayoutButtons();
    LayOutScreen(FHost.ScreenSize());
    // Not read again: what the user chose, in the file or since the start, is laid out afresh.
    FitSettingsToScreen();
    PlaceBar();
    FMenuShown = FCloseBoxShown = FGaugeShown = false;
    ClearHover();
    if (FRunning)
        ResumeSweepOnNewRow();
    // The old changes belong to the old pixels; the host shows the new surface whole.
    FScreenChanges.assign(1, FScreen.Bounds());
    FPaintState = TPaintState::Whole;
    FHost.RequestRepaint();
    Notify(TControlChange::Lamp | TControlChange::Settings);
}

// Back buffer and screen surface black at the screen's size, the close box in its corner,
// and as many lamps as fit with the full row's gaps, the row centred.
void TVislampForm::LayOutScreen(TSize screen)
{
    const int width = std::max(screen.Width, 0);
    const int height = std::max(screen.Height, 0);

    FCloseBoxRect = {width - CloseBoxSize, 0, width, CloseBoxSize};
    UseScale(TScale(FHost.ScreenScale()));
    const TSize device = FScale.ToDevice(TSize{width, height});
    FBackBuffer.SetSize(device.Width, device.Height, Black);
    FScreen.SetSize(device.Width, device.Height, Black, FHost.ScreenPixels(device));
    FBufferRect = {0, 0, width, height};
    FBackDrawn.clear();
    FBarCopied = {};

    FMaxLamps = (width + LampGapAtFullRow) / LampPitch;
    FRowLeft = (width + LampGapAtFullRow - LampPitch * FMaxLamps) / 2;
    FLampSettings.MaxCount = FMaxLamps;
    FLampGap = LampGapAtFullRow;
    // The full row's width less two lamps, which the gap formula adds back: any count of
    // lamps then ends where the full row does.
    FRowSpan = LampPitch * FMaxLamps - LampGapAtFullRow - 2 * LampSize;
    FBarHeight = BarHeight;
}

void TVislampForm::PlaceBar()
{
    FBarRect = {0, FBarTop, FBufferRect.Width(), FBarTop + FBarHeight};
    FDragFrameRect = FBarRect;
}

// The layout stays in logical pixels; the bitmaps, the canvases and the pictures follow the
// screen's scale.
void TVislampForm::UseScale(TScale scale)
{
    FScale = scale;
    FBackCanvas.SetScale(scale);
    FScreenCanvas.SetScale(scale);
    if (FArtwork.Scale != scale.Factor())
        FArtwork = FHost.ArtworkAt(scale.Factor());
    if (!IsCompleteAt(FArtwork, scale))
        throw TException(TText::ErrorWrongPictureSize);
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

bool TVislampForm::FormClose()
{
    StopSweep();
    try {
        SaveSettings();
        return true;
    } catch (const TException& error) {
        // Staying keeps what the user set, but a file that can never be written must not trap
        // a full-screen window on top: leaving without it is the user's choice, never the default.
        if (FHost.AskYesNo(std::string(error.what()) + "\n\n" + std::string(Text(TText::QuitWithoutSaving))))
            return true;
        // The window stays open: show it idle, every region fresh from the back buffer.
        FPaintState = TPaintState::Whole;
        FHost.RequestRepaint();
        return false;
    }
}

void TVislampForm::TakeScreenChanges(std::vector<TRect>& changes)
{
    changes.clear();
    changes.swap(FScreenChanges);
}
