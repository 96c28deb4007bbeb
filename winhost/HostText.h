#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Color.h"
#include "toolkit/Geometry.h"
#include "toolkit/Scale.h"

#include "winhost/WindowsApi.h"

#include <string>

enum class TFontSmoothing { Off, System };

// The 8-point UI font: Tahoma where it is installed, else the system's message font.
// Created for a monitor's resolution. The caller deletes it.
HFONT CreateUiFont(TFontSmoothing smoothing, int dpi);
// A text's width in a control font made for that DPI, in 96-DPI pixels rounded up, so that it
// fits a control placed in them once scaled back.
int TextWidthAt96(HWND window, HFONT font, int dpi, const std::wstring& text);

// Captions in the UI font, unsmoothed as the system draws small UI text, so that every
// glyph pixel is exactly the pen colour. Placed in logical pixels, drawn with the font made
// for the monitor's DPI: the glyphs are the device's own, not enlarged from 96 DPI.
class THostText {
public:
    explicit THostText(int dpi);
    ~THostText();
    THostText(const THostText&) = delete;
    THostText& operator=(const THostText&) = delete;

    // The monitor's DPI changed: the font is made again for it.
    void UseDpi(int dpi);

    // In logical pixels, rounded up, so that the glyphs stay inside what the caller sets aside.
    TSize Measure(const std::string& text) const;
    // Transparent background: only the glyphs' pixels change. Target is in device pixels.
    void Draw(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) const;

private:
    TSize MeasureOnDevice(const std::wstring& text) const;

    int FDpi = 0;
    TScale FScale;
    HDC FContext = nullptr;
    HFONT FFont = nullptr;
    HGDIOBJ FOriginalFont = nullptr;
};
