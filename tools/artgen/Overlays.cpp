/*
 * Draws the close box, a grey cross on red, and the two pictures of a gauge segment. The cross has
 * slanted edges, so Supersample asks for its colour at points within each pixel. The segment has
 * only straight edges on pixel borders, so its pixels are computed one by one and stored directly.
 */
#include "tools/artgen/Artwork.h"
#include "tools/artgen/Supersample.h"

#include "toolkit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor CloseBoxRed = Rgb(97, 0, 0);
constexpr TColor CloseBoxGrey = Rgb(99, 99, 99);
// The cross spans columns and rows 4..20 and meets in the middle of pixel (12, 12).
constexpr double CrossStart = 4.0;
// Exclusive: the last column and row covered are 20.
constexpr double CrossEnd = 21.0;
constexpr double CrossCentre = 12.5;
constexpr double StrokeHalfWidth = 1.5;
constexpr int SamplesPerSide = 16;

constexpr std::uint32_t Opaque(TColor color)
{
    return 0xFF000000u | color;
}

// A segment's visible part: 30x10 pixels at column 5, row 1 of its image.
constexpr TRect SegmentFrame = RectAt(5, 1, 30, 10);
constexpr TRect LitCore = RectAt(8, 3, 24, 6);
constexpr std::uint32_t UnlitOutline = Opaque(Rgb(66, 66, 66));
constexpr std::uint32_t LitCoreColor = Opaque(Rgb(184, 255, 255));
constexpr TColor LitEdgeColor = Rgb(138, 255, 255);
constexpr int LitEdgeAlpha = 153;

bool OnCross(double x, double y)
{
    const bool insideSpan = x >= CrossStart && x < CrossEnd && y >= CrossStart && y < CrossEnd;
    // The distances to the two diagonals through the centre; the nearer one decides. At (12.5,
    // 14.5) both are 2 / sqrt(2), about 1.41, which is within the stroke.
    const double along = std::abs((x - CrossCentre) - (y - CrossCentre)) / std::sqrt(2.0);
    const double across = std::abs((x - CrossCentre) + (y - CrossCentre)) / std::sqrt(2.0);
    return insideSpan && std::min(along, across) <= StrokeHalfWidth;
}

bool OnBorder(const TRect& rect, TPoint point)
{
    // Right and Bottom lie one past the last pixel, hence the - 1.
    return rect.Contains(point)
        && (point.X == rect.Left || point.X == rect.Right - 1 || point.Y == rect.Top || point.Y == rect.Bottom - 1);
}

std::uint32_t UnlitPixel(TPoint point)
{
    return OnBorder(SegmentFrame, point) ? UnlitOutline : 0;
}

std::uint32_t LitPixel(TPoint point)
{
    // The core lies inside the frame, so it has to be tested before the edge colour is given. What
    // is left is an edge 3 pixels wide at the sides and 2 at the top and bottom.
    if (LitCore.Contains(point))
        return LitCoreColor;
    if (!SegmentFrame.Contains(point))
        return 0;
    const TSample edge = Solid(LitEdgeColor);
    // 153 / 255 is 0.6; the colour is scaled by it because the image holds premultiplied pixels.
    const double alpha = LitEdgeAlpha / 255.0;
    return PackPremultiplied({edge.Red * alpha, edge.Green * alpha, edge.Blue * alpha, alpha});
}

} // namespace

TImage MakeCloseBoxImage()
{
    return Supersample(CloseBoxSize, CloseBoxSize, SamplesPerSide,
                       [](double x, double y) { return Solid(OnCross(x, y) ? CloseBoxGrey : CloseBoxRed); });
}

TImage MakeGaugeSegmentImage(int index)
{
    CheckIndex(index, 0, 1, "gauge segment");
    TImage image = SolidImage(GaugeSegmentImageSize.Width, GaugeSegmentImageSize.Height, 0);
    for (int row = 0; row < GaugeSegmentImageSize.Height; ++row)
        for (int column = 0; column < GaugeSegmentImageSize.Width; ++column)
            image.Pixels[std::size_t(row * GaugeSegmentImageSize.Width + column)] =
                index == 1 ? LitPixel({column, row}) : UnlitPixel({column, row});
    return image;
}
