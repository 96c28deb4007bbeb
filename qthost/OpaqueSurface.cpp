#include "qthost/OpaqueSurface.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int BandRows = 64;
constexpr std::uint32_t Opaque = 0xFF000000u;

} // namespace

// Each band is copied with the top byte set (a loop the compiler vectorises) and then drawn as
// RGB32, which Qt blits into an ARGB store as it is: about a plain copy's cost, where laying black
// under the pixels through a composition mode took twenty times as long.
void TOpaqueDrawer::Draw(QPainter& painter, const QImage& surface, const QRect& rect)
{
    if (FBand.width() < rect.width())
        FBand = QImage(surface.width(), BandRows, QImage::Format_RGB32);
    for (int top = rect.top(); top <= rect.bottom(); top += BandRows) {
        const int rows = std::min(BandRows, rect.bottom() + 1 - top);
        for (int row = 0; row < rows; ++row) {
            const auto* from = reinterpret_cast<const std::uint32_t*>(surface.constScanLine(top + row)) + rect.left();
            auto* to = reinterpret_cast<std::uint32_t*>(FBand.scanLine(row));
            std::transform(from, from + rect.width(), to, [](std::uint32_t pixel) { return pixel | Opaque; });
        }
        painter.drawImage(QPoint(rect.left(), top), FBand, QRect(0, 0, rect.width(), rows));
    }
}
