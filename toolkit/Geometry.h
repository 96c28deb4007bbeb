#pragma once

#include <algorithm>

struct TPoint {
    int X = 0;
    int Y = 0;

    friend constexpr bool operator==(TPoint, TPoint) = default;
};

struct TSize {
    int Width = 0;
    int Height = 0;

    friend constexpr bool operator==(TSize, TSize) = default;
};

// Half-open: right and bottom are one past the last pixel, so Width() == Right - Left
// and a point on the right or bottom edge is outside.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

    constexpr bool Contains(TPoint point) const
    {
        return point.X >= Left && point.X < Right && point.Y >= Top && point.Y < Bottom;
    }

    constexpr TRect Intersected(const TRect& other) const
    {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }

    constexpr bool Intersects(const TRect& other) const { return !Intersected(other).IsEmpty(); }

    // The smallest rectangle holding both (an empty one's corners count too).
    constexpr TRect United(const TRect& other) const
    {
        return {std::min(Left, other.Left), std::min(Top, other.Top), std::max(Right, other.Right),
                std::max(Bottom, other.Bottom)};
    }

    constexpr TRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }

    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TRect RectAt(int left, int top, int width, int height)
{
    return {left, top, left + width, top + height};
}
