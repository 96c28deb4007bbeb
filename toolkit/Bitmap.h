#pragma once

#include "toolkit/Color.h"
#include "toolkit/Geometry.h"
#include "toolkit/PixelStorage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>

// Returns pixels to AllocatePixelStorage.
struct TPixelRelease {
    std::size_t Bytes = 0;
    void operator()(std::uint32_t* pixels) const { FreePixelStorage(pixels, Bytes); }
};

// A 32-bit raster, one std::uint32_t per pixel, rows top to bottom without padding. Its
// pixels are its own, or memory lent to it that the lender keeps for as long as it is used
// (pixels shared with a display server, say). A copy always has pixels of its own.
class TBitmap {
public:
    TBitmap() = default;
    TBitmap(int width, int height, TColor fill = Black) { SetSize(width, height, fill); }
    TBitmap(const TBitmap& other) { *this = other; }
    TBitmap& operator=(const TBitmap& other);
    TBitmap(TBitmap&& other) noexcept { *this = std::move(other); }
    TBitmap& operator=(TBitmap&& other) noexcept;

    // Negative sizes count as zero; every pixel becomes fill.
    void SetSize(int width, int height, TColor fill = Black);
    // The same in the lent pixels when there are enough of them, else in pixels of its own.
    void SetSize(int width, int height, TColor fill, std::span<std::uint32_t> lent);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    TRect Bounds() const { return {0, 0, FWidth, FHeight}; }

    TColor Pixel(int x, int y) const { return ColorOf(Row(y)[x]); }
    void SetPixel(int x, int y, TColor color) { Row(y)[x] = color; }

    std::uint32_t* Row(int y) { return FBits + std::size_t(y) * std::size_t(FWidth); }
    const std::uint32_t* Row(int y) const { return FBits + std::size_t(y) * std::size_t(FWidth); }
    std::uint32_t* Bits() { return FBits; }
    const std::uint32_t* Bits() const { return FBits; }

private:
    std::size_t PixelCount() const { return std::size_t(FWidth) * std::size_t(FHeight); }

    int FWidth = 0;
    int FHeight = 0;
    void Allocate();

    std::unique_ptr<std::uint32_t[], TPixelRelease> FOwnPixels;
    std::uint32_t* FBits = nullptr; // FOwnPixels or the lent ones
};
