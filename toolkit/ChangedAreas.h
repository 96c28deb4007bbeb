#pragma once

#include "toolkit/Geometry.h"

#include <cstddef>
#include <vector>

// Gathers changed pixels, given as runs on rows from top to bottom, into rectangles:
// a run joins every rectangle it overlaps on the row above, so each separate patch of
// change (a lamp that went out, one that lit) becomes a rectangle of its own.
class TChangedAreas {
public:
    // More patches than this make one rectangle round all of them, which bounds the
    // work per run and the number of rectangles a host presents.
    static constexpr std::size_t MaxAreas = 32;

    // Allocates once, on the first use, and never after.
    void Clear()
    {
        FAreas.clear();
        FAreas.reserve(MaxAreas + 1);
    }
    bool IsEmpty() const { return FAreas.empty(); }
    // The run [left, right) on row y; rows come in increasing order.
    void AddRun(int y, int left, int right);
    // Appends the rectangles to log and clears them.
    void MoveTo(std::vector<TRect>& log);

private:
    void Absorb(std::size_t into, std::size_t from);
    void MergeAll();

    std::vector<TRect> FAreas; // capacity kept, so that collecting allocates nothing
};
