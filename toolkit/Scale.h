#pragma once

#include "toolkit/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Device pixels per logical pixel (a screen's device pixel ratio: 2 on a "200 %" screen), and
// the one rule that turns a logical coordinate into a device one: times the factor, rounded to
// the nearest whole pixel, halves upward. Edges are mapped rather than sizes, so rectangles
// that share an edge in logical pixels share it on the device too, and none overlap there.
class TScale {
public:
    // The factors a window can be drawn at; anything else (zero, negative, not a number,
    // absurdly large) is taken as 1, which is what the screen had before it said otherwise.
    static constexpr double Smallest = 0.25;
    static constexpr double Largest = 8.0;

    constexpr TScale() = default;
    explicit constexpr TScale(double factor) : FFactor(factor >= Smallest && factor <= Largest ? factor : 1.0) {}

    constexpr double Factor() const { return FFactor; }

    int ToDevice(int logical) const
    {
        const double device = std::floor(logical * FFactor + 0.5);
        return int(
            std::clamp(device, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    TPoint ToDevice(TPoint logical) const { return {ToDevice(logical.X), ToDevice(logical.Y)}; }
    TSize ToDevice(TSize logical) const { return {ToDevice(logical.Width), ToDevice(logical.Height)}; }
    TRect ToDevice(const TRect& logical) const
    {
        return {ToDevice(logical.Left), ToDevice(logical.Top), ToDevice(logical.Right), ToDevice(logical.Bottom)};
    }

    // The logical pixel whose device pixels, by the rule above, hold the device pixel: for a host
    // whose pointer comes in device pixels. Logical pixel L holds device pixels ToDevice(L) up to
    // ToDevice(L + 1), so L is the one with L < (device + 0.5) / factor <= L + 1.
    int ToLogical(int device) const
    {
        const double logical = std::ceil((device + 0.5) / FFactor) - 1;
        return int(
            std::clamp(logical, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
    }
    TPoint ToLogical(TPoint device) const { return {ToLogical(device.X), ToLogical(device.Y)}; }

    // The device width of a 1-pixel line: the same wherever it lies, so a frame is equally
    // thick on every side and at every position, whatever the rounding of its edges.
    int LineWidth() const { return std::max(1, ToDevice(1)); }

    friend constexpr bool operator==(TScale, TScale) = default;

private:
    double FFactor = 1.0;
};
