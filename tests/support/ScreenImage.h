#pragma once

#include <cstdint>
#include <vector>

namespace TestSupport {

struct TScreenSize {
    int Width = 1920;
    int Height = 1080;
};

struct TScreenPoint {
    int X = 0;
    int Y = 0;
};

struct TScreenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// Pixels read back from the screen, each 0xRRGGBB.
struct TScreenImage {
    TScreenRect Area;
    std::vector<std::uint32_t> Pixels; // row after row

    std::uint32_t At(int x, int y) const { return Pixels[(y - Area.Y) * Area.Width + (x - Area.X)]; }
};

} // namespace TestSupport
