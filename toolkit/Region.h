#pragma once

#include "toolkit/Geometry.h"

#include <array>
#include <span>

// A small set of disjoint rectangles, kept inline so that building one on every
// timer tick allocates nothing.
class TRegion {
public:
    static constexpr int Capacity = 16;

    TRegion() = default;
    explicit TRegion(const TRect& rect) { Add(rect); }

    // Removes every pixel of hole; throws TException if the pieces outgrow Capacity.
    void Subtract(const TRect& hole);

    bool IsEmpty() const { return FCount == 0; }
    std::span<const TRect> Rects() const { return {FRects.data(), std::size_t(FCount)}; }

private:
    void Add(const TRect& rect);

    std::array<TRect, Capacity> FRects{};
    int FCount = 0;
};
