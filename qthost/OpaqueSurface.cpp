#include "qthost/OpaqueSurface.h"

#include <QPainter>

// Black laid under what was just drawn: the colours stay as they are and the alpha becomes
// 0xFF, in one pass over the rectangle, as cheap as the copy itself.
void DrawOpaque(QPainter& painter, const QImage& surface, const QRect& rect)
{
    painter.drawImage(rect.topLeft(), surface, rect);
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    painter.fillRect(rect, Qt::black);
    painter.setCompositionMode(mode);
}
