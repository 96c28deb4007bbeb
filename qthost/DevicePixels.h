#pragma once

#include "toolkit/Geometry.h"

#include <QRect>

#include <cmath>

// Qt takes widget rectangles in logical pixels, and the screen has device pixels: each of these
// covers the other's rectangle whole.
inline QRect LogicalCover(const TRect& device, double ratio)
{
    const int left = int(std::floor(device.Left / ratio));
    const int top = int(std::floor(device.Top / ratio));
    return QRect(QPoint(left, top),
                 QPoint(int(std::ceil(device.Right / ratio)) - 1, int(std::ceil(device.Bottom / ratio)) - 1));
}

inline QRect DeviceCover(const QRect& logical, double ratio)
{
    const int left = int(std::floor(logical.left() * ratio));
    const int top = int(std::floor(logical.top() * ratio));
    return QRect(
        QPoint(left, top),
        QPoint(int(std::ceil((logical.right() + 1) * ratio)) - 1, int(std::ceil((logical.bottom() + 1) * ratio)) - 1));
}
