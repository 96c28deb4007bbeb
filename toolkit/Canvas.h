#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/ChangedAreas.h"
#include "toolkit/Image.h"
#include "toolkit/Region.h"
#include "toolkit/Scale.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

enum class TPenMode { Copy, Xor };

// Draws into a TBitmap. Every call is clipped to the bitmap and to the clip region,
// if one is set, so no position or size can write outside the pixels.
// A canvas can log the rectangles it changed, which is how the screen surface
// tells its host what to present.
//
// Positions and rectangles are logical pixels; the bitmap holds device pixels at the
// canvas's scale (TScale's rule maps one to the other). Images are drawn at their own size,
// which is their logical size at that scale, so a picture has the same pixels wherever it
// lands. Clipping and the change log are in the bitmap's own (device) pixels.
class TCanvas {
public:
    explicit TCanvas(TBitmap& target, TScale scale = {}) : FTarget(&target), FScale(scale) {}

    TBitmap& Target() { return *FTarget; }
    const TScale& Scale() const { return FScale; }
    void SetScale(TScale scale) { FScale = scale; }

    // In logical pixels, like every other rectangle given to the canvas.
    void SetClipRegion(const TRegion& region) { FClip = region; }
    void ClearClipRegion() { FClip.reset(); }

    void LogChanges(std::vector<TRect>* log) { FChangeLog = log; }
    // Counts the calls that may have changed pixels: equal counts mean nothing was drawn
    // in between.
    std::uint64_t Draws() const { return FDraws; }

    void FillRect(const TRect& rect, TColor color);
    // A 1-pixel outline along the inside of rect (LineWidth() device pixels); each pixel is
    // written once, so a frame drawn twice with TPenMode::Xor leaves no trace.
    void FrameRect(const TRect& rect, TColor color, TPenMode mode = TPenMode::Copy);
    // FrameRect with 3x3 corner ellipses: the four corner pixels are left out (squares of
    // the line's width on the device).
    void RoundFrameRect(const TRect& rect, TColor color, TPenMode mode = TPenMode::Copy);
    // Outline in penColor, interior in brushColor.
    void Rectangle(const TRect& rect, TColor penColor, TColor brushColor);
    // Copies sourceRect of source to the same-sized rectangle at dest.
    void CopyRect(TPoint dest, const TBitmap& source, const TRect& sourceRect);
    void CopyRect(const TRect& rect, const TBitmap& source) { CopyRect({rect.Left, rect.Top}, source, rect); }
    // The same copy in place, but logging only what it changed: one rectangle round each
    // separate patch of pixels that differed, none when nothing did.
    void CopyChanges(const TRect& rect, const TBitmap& source);
    // The same, looking only within the given device rectangles of it: for a caller that
    // knows where else the two bitmaps are equal.
    void CopyChanges(const TRect& rect, const TBitmap& source, std::span<const TRect> within);
    // Blends a premultiplied image, whose pixels are device pixels, with its top-left corner
    // at the logical point (left, top).
    void Draw(int left, int top, const TImage& image);

private:
    enum class TCorners { Square, Round };

    void Fill(const TRect& device, TColor color);
    void Frame(const TRect& rect, TColor color, TPenMode mode, TCorners corners);
    void Span(int x0, int x1, int y, TColor color, TPenMode mode);
    void LogChange(const TRect& rect);
    void CopyChangedRuns(const TRect& part, const TBitmap& source);
    // rect in device pixels.
    template <typename TVisit>
    void ForEachVisiblePart(const TRect& rect, TVisit&& visit);

    TBitmap* FTarget;
    TScale FScale;
    std::optional<TRegion> FClip;
    std::vector<TRect>* FChangeLog = nullptr;
    std::uint64_t FDraws = 0;
    TChangedAreas FChangedAreas;
};
