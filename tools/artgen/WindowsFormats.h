#pragma once

#include "toolkit/Geometry.h"
#include "toolkit/Image.h"

#include <cstdint>
#include <vector>

// The artwork in the file formats the Windows build's resource script takes. Every
// encoder depends only on the pixels, so the files regenerate byte for byte.

using TByteString = std::vector<std::uint8_t>;

// A PNG stores straight alpha; the Linux build premultiplies it again when it loads
// the file, with rounding. These give the pixels that round trip ends with, so the
// Windows build shows exactly the same pixels.
std::uint32_t StraightPixel(std::uint32_t premultiplied);
std::uint32_t PremultipliedPixel(std::uint32_t straight);

// A .cur file with one 32x32 monochrome image: opaque black, opaque white, or
// transparent (any alpha below 128) pixels.
TByteString EncodeMonochromeCursor(const TImage& image, TPoint hotSpot);

// An .ico file with one uncompressed 32-bit image with alpha per size, in the given order.
TByteString EncodeIcon(const std::vector<TImage>& images);

// The host's own raw image: width and height as little-endian 32-bit words, then the
// premultiplied 0xAARRGGBB pixels, row after row, little-endian, as the PNG would load.
TByteString EncodeRawImage(const TImage& image);
