#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/Color.h"
#include "toolkit/Geometry.h"

#include <QFont>
#include <QFontMetrics>

#include <string>

// Captions in the window's font: Tahoma 8 pt where it is installed, else the
// application's default font at 8 pt, unsmoothed. Needs a QGuiApplication.
class THostText {
public:
    THostText();

    const QFont& Font() const { return FFont; }
    TSize Measure(const std::string& text) const;
    // Transparent background: only the glyphs' pixels change. topLeft is logical; target holds
    // device pixels at scale, and the glyphs are drawn at that resolution.
    void Draw(TBitmap& target, TPoint topLeft, const std::string& text, TColor color, double scale = 1.0) const;

private:
    QFont FFont;
    QFontMetrics FMetrics;
};
