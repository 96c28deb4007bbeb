#include "toolkit/Bitmap.h"

#include <algorithm>
#include <utility>

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) {
        FWidth = other.FWidth;
        FHeight = other.FHeight;
        FPixels.assign(other.FBits, other.FBits + other.PixelCount());
        FBits = FPixels.data();
    }
    return *this;
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept
{
    if (this != &other) {
        FWidth = std::exchange(other.FWidth, 0);
        FHeight = std::exchange(other.FHeight, 0);
        FPixels = std::move(other.FPixels);
        other.FPixels.clear();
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
        FPixels = {};
        FBits = lent.data();
        std::fill_n(FBits, count, fill);
        return;
    }
    FPixels.assign(count, fill);
    FBits = FPixels.data();
}
