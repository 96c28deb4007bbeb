#pragma once

#include "toolkit/Bitmap.h"
#include "toolkit/ChangedAreas.h"
#include "toolkit/Image.h"
#include "toolkit/Region.h"

#include <optional>
#include <vector>

enum class TPenMode { Copy, Xor };

// Draws into a TBitmap. Every call is clipped to the bitmap and to the clip region,
// if one is set, so no position or size can write outside the pixels.
// A canvas can log the rectangles it changed, which is how the screen surface
// tells its host what to present.
class TCanvas {
public:
    explicit TCanvas(TBitmap& target) : FTarget(&target) {}

    TBitmap& Target() { return *FTarget; }

    void SetClipRegion(const TRegion& region) { FClip = region; }
    void ClearClipRegion() { FClip.reset(); }

    void LogChanges(std::vector<TRect>* log) { FChangeLog = log; }

    void FillRect(const TRect& rect, TColor color);
    // A 1-pixel outline along the inside of rect; each pixel is written once, so a
    // frame drawn twice with TPenMode::Xor leaves no trace.
    void FrameRect(const TRect& rect, TColor color, TPenMode mode = TPenMode::Copy);
    // FrameRect with 3x3 corner ellipses: the four corner pixels are left out.
    void RoundFrameRect(const TRect& rect, TColor color, TPenMode mode = TPenMode::Copy);
    // Outline in penColor, interior in brushColor.
    void Rectangle(const TRect& rect, TColor penColor, TColor brushColor);
    // Copies sourceRect of source to the same-sized rectangle at dest.
    void CopyRect(TPoint dest, const TBitmap& source, const TRect& sourceRect);
    void CopyRect(const TRect& rect, const TBitmap& source) { CopyRect({rect.Left, rect.Top}, source, rect); }
    // The same copy in place, but logging only what it changed: one rectangle round each
    // separate patch of pixels that differed, none when nothing did.
    void CopyChanges(const TRect& rect, const TBitmap& source);
    // Blends a premultiplied image with its top-left corner at (x, y).
    void Draw(int x, int y, const TImage& image);

private:
    enum class TCorners { Square, Round };

    void Frame(const TRect& rect, TColor color, TPenMode mode, TCorners corners);
    void Span(int x0, int x1, int y, TColor color, TPenMode mode);
    void LogChange(const TRect& rect);
    void CopyChangedRuns(const TRect& part, const TBitmap& source);
    template <typename TVisit>
    void ForEachVisiblePart(const TRect& rect, TVisit&& visit);

    TBitmap* FTarget;
    std::optional<TRegion> FClip;
    std::vector<TRect>* FChangeLog = nullptr;
    TChangedAreas FChangedAreas;
};
