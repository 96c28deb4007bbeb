#pragma once

#include <cstdint>
#include <vector>

// An image-list entry: 0xAARRGGBB with premultiplied colour, so drawing is
// dst = src + dst * (255 - alpha) / 255.
struct TImage {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Pixels;

    std::uint32_t Pixel(int x, int y) const { return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    bool IsOpaque() const;
};
