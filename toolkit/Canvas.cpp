/*
 * Draws fills, outlines, bitmap copies and blended images into a bitmap of device pixels. Public
 * calls turn logical positions into device ones, and ForEachVisiblePart then cuts the result to
 * the bitmap and the clip region before a pixel is touched. Plain drawing ends in LogChange, which
 * counts the call and logs its whole rectangle, while CopyChanges gathers and logs just the
 * patches that differed.
 */
#include "toolkit/Canvas.h"

#include <algorithm>
#include <cstring>

namespace {

// Puts a premultiplied source over the destination, channel by channel, and leaves the top byte
// zero. With alpha 128, source 128 over 255 keeps 127 parts: 128 + (255 * 127 + 127) / 255 = 255.
std::uint32_t Blend(std::uint32_t source, std::uint32_t destination)
{
    const std::uint32_t alpha = source >> 24;
    if (alpha == 0xFF)
        return source & 0x00FFFFFFu;
    const std::uint32_t keep = 255 - alpha;
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t s = (source >> shift) & 0xFF;
        const std::uint32_t d = (destination >> shift) & 0xFF;
        // Adding 127 rounds the division to nearest. The cap matters when a channel exceeds its
        // alpha, as the sum would otherwise spill into the next channel.
        result |= std::min<std::uint32_t>(255, s + (d * keep + 127) / 255) << shift;
    }
    return result;
}

} // namespace

// Takes device pixels, while the clip region is logical and is scaled anew on each call, so it
// follows SetScale. Parts must not overlap: a pixel visited twice would be flipped back by Xor or
// blended twice.
template <typename TVisit>
void TCanvas::ForEachVisiblePart(const TRect& rect, TVisit&& visit)
{
    const TRect inside = rect.Intersected(FTarget->Bounds());
    if (inside.IsEmpty())
        return;
    if (!FClip) {
        visit(inside);
        return;
    }
    for (const TRect& allowed : FClip->Rects()) {
        const TRect part = inside.Intersected(FScale.ToDevice(allowed));
        if (!part.IsEmpty())
            visit(part);
    }
}

// The logged rectangle is cut to the bitmap but not to the clip region, so it may cover more than
// was changed. The count rises even when nothing was visible.
void TCanvas::LogChange(const TRect& rect)
{
    ++FDraws;
    const TRect inside = rect.Intersected(FTarget->Bounds());
    if (FChangeLog && !inside.IsEmpty())
        FChangeLog->push_back(inside);
}

void TCanvas::FillRect(const TRect& rect, TColor color)
{
    Fill(FScale.ToDevice(rect), color);
}

// Works in device pixels so that Rectangle can inset its interior by the line's device width.
void TCanvas::Fill(const TRect& device, TColor color)
{
    ForEachVisiblePart(device, [&](const TRect& part) {
        for (int y = part.Top; y < part.Bottom; ++y) {
            std::uint32_t* row = FTarget->Row(y);
            // Only from the first pixel that differs: clearing a black screen again is then a
            // read, and memory nothing was drawn on stays unallocated.
            std::uint32_t* first = std::find_if(row + part.Left, row + part.Right,
                                                [color](std::uint32_t pixel) { return pixel != color; });
            std::fill(first, row + part.Right, color);
        }
    });
    LogChange(device);
}

// Covers x0 up to but not including x1, in device pixels. It logs nothing itself; Frame logs once
// for all its spans.
void TCanvas::Span(int x0, int x1, int y, TColor color, TPenMode mode)
{
    ForEachVisiblePart({x0, y, x1, y + 1}, [&](const TRect& part) {
        std::uint32_t* row = FTarget->Row(y);
        for (int x = part.Left; x < part.Right; ++x)
            row[x] = mode == TPenMode::Xor ? row[x] ^ color : color;
    });
}

// Bands that never overlap (top, bottom, then the sides between them), so that each pixel
// is written once however thin the rectangle is.
void TCanvas::Frame(const TRect& rect, TColor color, TPenMode mode, TCorners corners)
{
    const TRect device = FScale.ToDevice(rect);
    if (device.IsEmpty())
        return;
    const int line = FScale.LineWidth();
    // The clamps keep the bands apart in small rectangles. With a height of 3 and a line of 2, the
    // top band takes rows 0 and 1, bottomStart is max(1, 2) = 2, and the bottom band gets row 2
    // alone.
    const int topEnd = std::min(device.Top + line, device.Bottom);
    const int bottomStart = std::max(device.Bottom - line, topEnd);
    const int leftEnd = std::min(device.Left + line, device.Right);
    const int rightStart = std::max(device.Right - line, leftEnd);
    // Shortening the top and bottom bands is enough to open the corners, because the sides run
    // only between those bands.
    const int inset = corners == TCorners::Round ? line : 0;
    for (int y = device.Top; y < topEnd; ++y)
        Span(device.Left + inset, device.Right - inset, y, color, mode);
    for (int y = bottomStart; y < device.Bottom; ++y)
        Span(device.Left + inset, device.Right - inset, y, color, mode);
    for (int y = topEnd; y < bottomStart; ++y) {
        Span(device.Left, leftEnd, y, color, mode);
        Span(rightStart, device.Right, y, color, mode);
    }
    LogChange(device);
}

void TCanvas::FrameRect(const TRect& rect, TColor color, TPenMode mode)
{
    Frame(rect, color, mode, TCorners::Square);
}

void TCanvas::RoundFrameRect(const TRect& rect, TColor color, TPenMode mode)
{
    Frame(rect, color, mode, TCorners::Round);
}

void TCanvas::Rectangle(const TRect& rect, TColor penColor, TColor brushColor)
{
    const TRect device = FScale.ToDevice(rect);
    const int line = FScale.LineWidth();
    // The interior stops where the outline begins, so neither colour is painted over the other.
    Fill({device.Left + line, device.Top + line, device.Right - line, device.Bottom - line}, brushColor);
    FrameRect(rect, penColor);
}

void TCanvas::CopyRect(TPoint dest, const TBitmap& source, const TRect& sourceRect)
{
    // Clip the source first, moving the destination by as much as the source lost.
    const TRect sourceDevice = FScale.ToDevice(sourceRect);
    const TRect from = sourceDevice.Intersected(source.Bounds());
    if (from.IsEmpty())
        return;
    const TPoint destDevice = FScale.ToDevice(dest);
    // The offset is taken from the source rectangle before clipping. At scale 1, a source left of
    // -5 copied to 10 gives dx = 15, so source column 0 lands on 15, where it belongs.
    const int dx = destDevice.X - sourceDevice.Left;
    const int dy = destDevice.Y - sourceDevice.Top;
    const TRect to = from.Translated(dx, dy);
    ForEachVisiblePart(to, [&](const TRect& part) {
        for (int y = part.Top; y < part.Bottom; ++y) {
            const std::uint32_t* sourceRow = source.Row(y - dy);
            std::copy(sourceRow + part.Left - dx, sourceRow + part.Right - dx, FTarget->Row(y) + part.Left);
        }
    });
    LogChange(to);
}

void TCanvas::CopyChanges(const TRect& rect, const TBitmap& source)
{
    const TRect device = FScale.ToDevice(rect);
    CopyChanges(rect, source, std::span<const TRect>(&device, 1));
}

// Each part's patches are gathered on their own, so parts may overlap or come in any order.
void TCanvas::CopyChanges(const TRect& rect, const TBitmap& source, std::span<const TRect> within)
{
    // Both bitmaps use the same coordinates here. This cut keeps reads inside the source, and
    // ForEachVisiblePart keeps writes inside the target.
    const TRect area = FScale.ToDevice(rect).Intersected(source.Bounds());
    for (const TRect& part : within) {
        // Without a log the patches are not moved out below, so those of the part before must be
        // dropped here.
        FChangedAreas.Clear();
        ForEachVisiblePart(part.Intersected(area), [&](const TRect& visible) { CopyChangedRuns(visible, source); });
        if (FChangedAreas.IsEmpty())
            continue;
        // Counted only for a part that changed, so a copy of equal pixels leaves Draws() as it
        // was.
        ++FDraws;
        if (FChangeLog)
            FChangedAreas.MoveTo(*FChangeLog);
    }
}

namespace {

// The first column from x on where the rows differ, or end. Equal stretches are skipped
// with memcmp a block at a time, which is many times faster than comparing pixel by pixel.
int FirstDifference(const std::uint32_t* from, const std::uint32_t* to, int x, int end)
{
    constexpr int Block = 64;
    // With 150 equal pixels, two blocks reach 128 and the loop below takes the last 22. It also
    // finds the exact column inside a block that differs.
    while (x + Block <= end && std::memcmp(from + x, to + x, Block * sizeof(std::uint32_t)) == 0)
        x += Block;
    while (x < end && from[x] == to[x])
        ++x;
    return x;
}

// Goes pixel by pixel, since a memcmp that reports a difference does not say that every pixel in
// the block differs.
int FirstEqual(const std::uint32_t* from, const std::uint32_t* to, int x, int end)
{
    while (x < end && from[x] != to[x])
        ++x;
    return x;
}

} // namespace

// The part must lie inside both bitmaps, as rows are read and written without further checks.
void TCanvas::CopyChangedRuns(const TRect& part, const TBitmap& source)
{
    const std::size_t rowBytes = std::size_t(part.Width()) * sizeof(std::uint32_t);
    for (int y = part.Top; y < part.Bottom; ++y) {
        const std::uint32_t* from = source.Row(y);
        std::uint32_t* to = FTarget->Row(y);
        if (std::memcmp(from + part.Left, to + part.Left, rowBytes) == 0)
            continue;
        // Copies each run of differing pixels by itself: differences at columns 3, 4 and 9 give
        // the runs 3 to 5 and 9 to 10, ends not included.
        for (int x = FirstDifference(from, to, part.Left, part.Right); x < part.Right;
             x = FirstDifference(from, to, x, part.Right)) {
            const int runEnd = FirstEqual(from, to, x, part.Right);
            std::copy(from + x, from + runEnd, to + x);
            FChangedAreas.AddRun(y, x, runEnd);
            x = runEnd;
        }
    }
}

void TCanvas::Draw(int left, int top, const TImage& image)
{
    // Only the corner is scaled; the image's width and height are device pixels already.
    const int x = FScale.ToDevice(left);
    const int y = FScale.ToDevice(top);
    const TRect area = RectAt(x, y, image.Width, image.Height);
    ForEachVisiblePart(area, [&](const TRect& part) {
        for (int row = part.Top; row < part.Bottom; ++row) {
            std::uint32_t* target = FTarget->Row(row);
            for (int column = part.Left; column < part.Right; ++column) {
                const std::uint32_t source = image.Pixel(column - x, row - y);
                // Wholly transparent pixels leave the target untouched, though the logged area
                // still includes them.
                if ((source >> 24) != 0)
                    target[column] = Blend(source, target[column]);
            }
        }
    });
    LogChange(area);
}
