#pragma once

#include <QImage>
#include <QRect>

class QPainter;

// Draws rectangles of the form's surface at the same place through a painter, every pixel
// opaque whatever the painter's device holds. The surface's 0x00RRGGBB words are wrapped as
// RGB32 without a copy, and Qt copies such words as they are, top byte included; a Wayland
// backing store is ARGB, and compositors that honour alpha (mutter, KWin) would show the
// windows behind through the black.
class TOpaqueDrawer {
public:
    void Draw(QPainter& painter, const QImage& surface, const QRect& rect);

private:
    // A band of rows with the top byte set, reused, so that a step allocates nothing and a
    // whole-screen expose holds no third copy of the picture.
    QImage FBand;
};
