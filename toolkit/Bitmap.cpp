#include "toolkit/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <utility>

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        Allocate();
        if (PixelCount() > 0)
            std::memcpy(FBits, other.FBits, PixelCount() * sizeof(std::uint32_t));
    }
    return *this;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept
{
    if (this != &other) {
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
        FOwnPixels = std::move(other.FOwnPixels);
        FBits = std::exchange(other.FBits, nullptr);
    }
    return *this;
}

void TBitmap::SetSize(int width, int height, TColor fill)
{
    SetSize(width, height, fill, {});
}

void TBitmap::SetSize(int width, int height, TColor fill, std::span<std::uint32_t> lent)
{
    FWidth = std::max(width, 0);
    FHeight = std::max(height, 0);
    const std::size_t count = PixelCount();
    if (count > 0 && lent.size() >= count) {
        // Lent pixels stand in for its own, which would only be a second copy.
        FOwnPixels.reset();
        FBits = lent.data();
        std::fill_n(FBits, count, fill);
        return;
    }
    Allocate();
    // New storage comes zeroed, so black needs no writing: the pages of a screen's black
    // expanse are then never given memory until something is drawn there.
    if (fill != 0)
        std::fill_n(FBits, count, fill);
}

void TBitmap::Allocate()
{
    const std::size_t bytes = PixelCount() * sizeof(std::uint32_t);
    FOwnPixels.reset();
    if (bytes > 0)
        FOwnPixels = {static_cast<std::uint32_t*>(AllocatePixelStorage(bytes)), TPixelRelease{bytes}};
    FBits = FOwnPixels.get();
}
