/*
 * Thresholds the hand images into one-bit shape and mask bitmaps and swaps the resulting cursors
 * through QGuiApplication. Both cursors are built in the constructor, so the application object
 * must exist by then. Set weighs each request against FCurrent to push, replace or pop, and the
 * destructor pops through the same path.
 */
#include "qthost/HostCursors.h"

#include "qthost/Resources.h"

#include <QBitmap>
#include <QGuiApplication>

namespace {

constexpr int HotSpotX = 7;
constexpr int HotSpotY = 20;

// Bit 1 is black in a QBitmap; the colour table says so, so that fromImage keeps the bits.
QImage EmptyMonochrome(QSize size)
{
    QImage image(size, QImage::Format_MonoLSB);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    image.fill(0);
    return image;
}

} // namespace

QCursor MonochromeCursor(const QImage& image, int hotX, int hotY)
{
    QImage shape = EmptyMonochrome(image.size());
    QImage mask = EmptyMonochrome(image.size());
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb pixel = pixels.pixel(x, y);
            // Skipped pixels keep 0 in both bitmaps, which Qt shows as transparent: alpha 127 is
            // dropped, 128 counts as solid.
            if (qAlpha(pixel) < 128)
                continue;
            mask.setPixel(x, y, 1);
            // With the mask bit set, shape 1 gives black and 0 gives white, so grey 127 turns
            // black and 128 white.
            if (qGray(pixel) < 128)
                shape.setPixel(x, y, 1);
        }
    }
    return QCursor(QBitmap::fromImage(shape), QBitmap::fromImage(mask), hotX, hotY);
}

TCursorOverrides::TCursorOverrides()
    : FOpenHand(MonochromeCursor(LoadResourceImage(":/cursor1.png"), HotSpotX, HotSpotY)),
      FClosedHand(MonochromeCursor(LoadResourceImage(":/cursor2.png"), HotSpotX, HotSpotY))
{}

TCursorOverrides::~TCursorOverrides()
{
    Set(TCursorOverride::None);
}

void TCursorOverrides::Set(TCursorOverride cursor)
{
    // Without this, a second None would pop an override cursor that was not pushed here.
    if (cursor == FCurrent)
        return;
    if (cursor == TCursorOverride::None)
        QGuiApplication::restoreOverrideCursor();
    else if (FCurrent == TCursorOverride::None)
        QGuiApplication::setOverrideCursor(CursorOf(cursor));
    else
        QGuiApplication::changeOverrideCursor(CursorOf(cursor));
    FCurrent = cursor;
}

const QCursor& TCursorOverrides::CursorOf(TCursorOverride cursor) const
{
    return cursor == TCursorOverride::ClosedHand ? FClosedHand : FOpenHand;
}
