#pragma once

#include "toolkit/Color.h"
#include "toolkit/Geometry.h"
#include "toolkit/PixelStorage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename TPixel>
struct TPixelAllocator {
    using value_type = TPixel;

    TPixelAllocator() = default;
    template <typename TOther>
    TPixelAllocator(const TPixelAllocator<TOther>&)
    {}

    TPixel* allocate(std::size_t count) { return static_cast<TPixel*>(AllocatePixelStorage(count * sizeof(TPixel))); }
    void deallocate(TPixel* pixels, std::size_t count) { FreePixelStorage(pixels, count * sizeof(TPixel)); }

    template <typename TOther>
    bool operator==(const TPixelAllocator<TOther>&) const
    {
        return true;
    }
};

// A 32-bit raster, one std::uint32_t per pixel, rows top to bottom without padding.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TColor fill = Black) { SetSize(width, height, fill); }

    // Negative sizes count as zero; every pixel becomes fill.
    void SetSize(int width, int height, TColor fill = Black);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect Bounds() const { return {0, 0, FWidth, FHeight}; }

    TColor Pixel(int x, int y) const { return ColorOf(Row(y)[x]); }
    void SetPixel(int x, int y, TColor color) { Row(y)[x] = color; }

    std::uint32_t* Row(int y) { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }
    const std::uint32_t* Row(int y) const { return FPixels.data() + std::size_t(y) * std::size_t(FWidth); }
    std::uint32_t* Bits() { return FPixels.data(); }
    const std::uint32_t* Bits() const { return FPixels.data(); }

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint32_t, TPixelAllocator<std::uint32_t>> FPixels;
};
