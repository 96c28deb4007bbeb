#pragma once

#include "tests/support/Layout.h"
#include "tests/support/ScreenImage.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace TestSupport {

inline constexpr std::uint32_t Black = 0x000000;
// The frames round the idle bar and round the menu button under the pointer.
inline constexpr std::uint32_t Yellow = 0xFFFF00;

constexpr int Red(std::uint32_t pixel)
{
    return static_cast<int>(pixel >> 16 & 0xFF);
}
constexpr int Green(std::uint32_t pixel)
{
    return static_cast<int>(pixel >> 8 & 0xFF);
}
constexpr int Blue(std::uint32_t pixel)
{
    return static_cast<int>(pixel & 0xFF);
}

// A lit lamp is white at its centre whatever its colour; an unlit one is black.
constexpr bool IsLampCentreLit(std::uint32_t pixel)
{
    return Red(pixel) > 200 && Green(pixel) > 200 && Blue(pixel) > 200;
}

// The lamps of the row whose centres are lit in an image that holds the row's centre line.
std::vector<int> LitLamps(const TScreenImage& image, const Layout::TLampRow& row);

// True when some pixel of the image has this colour.
bool Contains(const TScreenImage& image, std::uint32_t colour);

// The pixels of an area that differ from its background, cut out by their own bounding box:
// a picture's own pixels, comparable wherever it landed.
struct TPatch {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels; // row after row
    bool operator==(const TPatch&) const = default;
};
TPatch PatchOf(const TScreenImage& image, TScreenRect area, std::uint32_t background);

// True when every aligned 2x2 block of the image that holds an inked pixel is one colour:
// a picture doubled from 1x, not drawn at 2x.
bool IsDoubled(const TScreenImage& image, const std::function<bool(std::uint32_t)>& inked);

} // namespace TestSupport
