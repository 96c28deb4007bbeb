/*
 * Draws the close box and the two gauge segment images, then gathers them with the lamp images
 * into the artwork for one scale. The close box is supersampled because its cross has slanted
 * edges. The segments are filled pixel by pixel from rectangles already converted to device
 * pixels, so their edges need no averaging.
 */
#include "artwork/Artwork.h"
#include "artwork/Supersample.h"

#include "toolkit/Geometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TColor CloseBoxRed = Rgb(97, 0, 0);
constexpr TColor CloseBoxGrey = Rgb(99, 99, 99);
// The cross spans columns and rows 4..20 and meets in the middle of pixel (12, 12).
constexpr double CrossStart = 4.0;
constexpr double CrossEnd = 21.0;
constexpr double CrossCentre = 12.5;
constexpr double StrokeHalfWidth = 1.5;
constexpr int SamplesPerSide = 16;

constexpr std::uint32_t Opaque(TColor color)
{
    // Relies on TColor holding red, green and blue in the same low 24 bits as an image pixel, with
    // its top byte clear.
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
    // Distances from the point to the two diagonals through the centre; being within 1.5 of either
    // one puts it on a stroke 3 wide. The point (10.5, 12.5) is 2 / sqrt(2), about 1.41, from both
    // and so is on the cross, while (10, 12.5) is about 1.77 away and is not.
    const double along = std::abs((x - CrossCentre) - (y - CrossCentre)) / std::sqrt(2.0);
    const double across = std::abs((x - CrossCentre) + (y - CrossCentre)) / std::sqrt(2.0);
    return insideSpan && std::min(along, across) <= StrokeHalfWidth;
}

std::uint32_t UnlitPixel(TPoint point, const TRect& frame, int line)
{
    // Shrinking the frame by the line width on all four sides leaves the hollow middle: with a
    // line of 1, a 30x10 frame keeps a transparent 28x8 inside.
    const TRect inside{frame.Left + line, frame.Top + line, frame.Right - line, frame.Bottom - line};
    return frame.Contains(point) && !inside.Contains(point) ? UnlitOutline : 0;
}

std::uint32_t LitPixel(TPoint point, const TRect& frame, const TRect& core)
{
    // The core lies within the frame, so it has to be tested first or the edge colour would cover
    // it.
    if (core.Contains(point))
        return LitCoreColor;
    if (!frame.Contains(point))
        return 0;
    const TSample edge = Solid(LitEdgeColor);
    const double alpha = LitEdgeAlpha / 255.0;
    // PackPremultiplied does not multiply by alpha itself, so the colour is scaled here. Alpha is
    // 153 / 255 = 0.6, which turns (138, 255, 255) into (83, 153, 153) after rounding.
    return PackPremultiplied({edge.Red * alpha, edge.Green * alpha, edge.Blue * alpha, alpha});
}

} // namespace

TImage MakeCloseBoxImage(double scale)
{
    const TScale device(scale);
    const int size = device.ToDevice(CloseBoxSize);
    const double design = double(CloseBoxSize) / size;
    return Supersample(size, size, SamplesPerSideAt(SamplesPerSide, device.Factor()), [design](double x, double y) {
        return Solid(OnCross(x * design, y * design) ? CloseBoxGrey : CloseBoxRed);
    });
}

// The segment is rectangles: at any scale their edges are snapped to whole device pixels
// (the window's own rule) and the outline is a line's width, so it stays sharp.
TImage MakeGaugeSegmentImage(int index, double scale)
{
    CheckIndex(index, 0, 1, "gauge segment");
    const TScale device(scale);
    const TSize size = device.ToDevice(GaugeSegmentImageSize);
    const TRect frame = device.ToDevice(SegmentFrame);
    const TRect core = device.ToDevice(LitCore);
    TImage image = SolidImage(size.Width, size.Height, 0);
    for (int row = 0; row < size.Height; ++row)
        for (int column = 0; column < size.Width; ++column)
            image.Pixels[std::size_t(row * size.Width + column)] = index == 1
                ? LitPixel({column, row}, frame, core)
                : UnlitPixel({column, row}, frame, device.LineWidth());
    return image;
}

TArtwork MakeWindowArtwork(double scale)
{
    TArtwork artwork = EmptyArtworkAt(TScale(scale));
    for (int i = 0; i < LampImageCount; ++i)
        artwork.Lamps.Add(MakeLampImage(i, scale));
    // MakeGaugeSegmentImage accepts just 0 and 1, so raising GaugeImageCount above 2 would make
    // this loop throw.
    for (int i = 0; i < GaugeImageCount; ++i)
        artwork.Gauge.Add(MakeGaugeSegmentImage(i, scale));
    artwork.CloseBox.Add(MakeCloseBoxImage(scale));
    return artwork;
}
