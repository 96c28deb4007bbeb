#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Color.h"
#include "toolkit/Geometry.h"

#include "winhost/WindowsApi.h"

#include <string>

enum class TFontSmoothing { Off, System };

// The 8-point UI font: Tahoma where it is installed, else the system's message font.
// Created for the screen's resolution. The caller deletes it.
HFONT CreateUiFont(TFontSmoothing smoothing);

// Captions in the UI font, unsmoothed as the system draws small UI text, so that every
// glyph pixel is exactly the pen colour.
class THostText {
public:
    THostText();
    ~THostText();
    THostText(const THostText&) = delete;
    THostText& operator=(const THostText&) = delete;

    TSize Measure(const std::string& text) const;
    // Transparent background: only the glyphs' pixels change.
    void Draw(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) const;

private:
    HDC FContext = nullptr;
    HFONT FFont = nullptr;
    HGDIOBJ FOriginalFont = nullptr;
};
