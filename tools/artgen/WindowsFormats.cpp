/*
 * Encodes images as cursor, icon and raw pixel files, building each in memory as little-endian
 * bytes. Cursors and icons share a layout: a directory header, one entry per image with its size
 * and offset, then the images as bottom-up bitmaps with a mask. Because the entries come before
 * the images they describe, sizes must be known or computed first. The raw format has no directory
 * and keeps the rows in the image's own order.
 */
#include "tools/artgen/WindowsFormats.h"

#include "toolkit/Exception.h"

namespace {

constexpr std::uint16_t IconResourceType = 1;
constexpr std::uint16_t CursorResourceType = 2;
constexpr std::uint32_t DirectoryHeaderBytes = 6;
constexpr std::uint32_t DirectoryEntryBytes = 16;
constexpr std::uint32_t BitmapInfoHeaderBytes = 40;

// Low byte first: 0x1234 is stored as 34 12.
void AppendWord(TByteString& bytes, std::uint16_t value)
{
    bytes.push_back(std::uint8_t(value));
    bytes.push_back(std::uint8_t(value >> 8));
}

void AppendDoubleWord(TByteString& bytes, std::uint32_t value)
{
    AppendWord(bytes, std::uint16_t(value));
    AppendWord(bytes, std::uint16_t(value >> 16));
}

void AppendDirectoryHeader(TByteString& bytes, std::uint16_t type, std::size_t count)
{
    // The reserved word, which is zero in both formats.
    AppendWord(bytes, 0);
    AppendWord(bytes, type);
    AppendWord(bytes, std::uint16_t(count));
}

// Icon and cursor images are DIBs of twice the height: the colour rows, then the AND mask.
void AppendBitmapInfoHeader(TByteString& bytes, const TImage& image, std::uint16_t bitCount, std::uint32_t imageBytes)
{
    AppendDoubleWord(bytes, BitmapInfoHeaderBytes);
    AppendDoubleWord(bytes, std::uint32_t(image.Width));
    AppendDoubleWord(bytes, std::uint32_t(image.Height * 2));
    AppendWord(bytes, 1);
    AppendWord(bytes, bitCount);
    AppendDoubleWord(bytes, 0); // BI_RGB
    AppendDoubleWord(bytes, imageBytes);
    for (int unused = 0; unused < 4; ++unused)
        AppendDoubleWord(bytes, 0);
}

// Rounds up to whole 32-bit words: width 32 takes 4 bytes, width 33 takes 8.
std::size_t MaskRowBytes(int width)
{
    return std::size_t((width + 31) / 32 * 4);
}

// One bit per pixel, rows bottom-up and padded to 32 bits; a set bit where keep() says so.
template <typename TKeep>
void AppendBitRows(TByteString& bytes, const TImage& image, TKeep keep)
{
    for (int y = image.Height - 1; y >= 0; --y) {
        TByteString row(MaskRowBytes(image.Width), 0);
        for (int x = 0; x < image.Width; ++x)
            if (keep(image.Pixel(x, y)))
                row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
}

bool IsTransparent(std::uint32_t pixel)
{
    return (pixel >> 24) < 128;
}

bool IsWhite(std::uint32_t pixel)
{
    // Looking at the blue byte is enough, as opaque pixels are expected to be black or white.
    return !IsTransparent(pixel) && (pixel & 0xFF) >= 128;
}

TByteString IconImage(const TImage& image)
{
    TByteString bytes;
    const std::uint32_t colourBytes = std::uint32_t(image.Width * image.Height * 4);
    const std::uint32_t maskBytes = std::uint32_t(MaskRowBytes(image.Width) * std::size_t(image.Height));
    AppendBitmapInfoHeader(bytes, image, 32, colourBytes + maskBytes);
    for (int y = image.Height - 1; y >= 0; --y)
        for (int x = 0; x < image.Width; ++x)
            AppendDoubleWord(bytes, StraightPixel(image.Pixel(x, y)));
    // Only fully transparent pixels are masked out; partly transparent ones rely on their alpha.
    AppendBitRows(bytes, image, [](std::uint32_t pixel) { return (pixel >> 24) == 0; });
    return bytes;
}

// The directory has one byte for each dimension, so 256 is stored as 0. This is used for heights
// as well as widths.
std::uint8_t DirectorySize(int size)
{
    if (size <= 0 || size > 256)
        throw TException("icon and cursor images are 1 to 256 pixels wide");
    return std::uint8_t(size == 256 ? 0 : size);
}

} // namespace

std::uint32_t StraightPixel(std::uint32_t premultiplied)
{
    const std::uint32_t alpha = premultiplied >> 24;
    std::uint32_t straight = alpha << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::uint32_t channel = (premultiplied >> shift) & 0xFF;
        // Divides by alpha with rounding to nearest. Each channel must be at most alpha, or its
        // quotient would spill into the next channel's bits.
        straight |= (alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha) << shift;
    }
    return straight;
}

std::uint32_t PremultipliedPixel(std::uint32_t straight)
{
    // Multiplies by alpha / 255 with rounding, as the Linux build's image loader does.
    const std::uint32_t alpha = straight >> 24;
    // Red and blue are multiplied together in one word, 16 bits apart. A product is at most 255 *
    // 255 = 65025, and still below 65536 after the rounding terms, so blue does not carry into
    // red.
    std::uint32_t redBlue = (straight & 0xFF00FF) * alpha;
    // Adding the product's own high byte and 0x80 before the shift divides by 255 without a
    // division. Channel 128 at alpha 128: 16384 + 64 + 128 = 16576, and shifted by 8 that is 64.
    redBlue = ((redBlue + ((redBlue >> 8) & 0xFF00FF) + 0x800080) >> 8) & 0xFF00FF;
    std::uint32_t green = ((straight >> 8) & 0xFF) * alpha;
    // The quotient is left in bits 8 to 15, where green belongs, so there is no shift back.
    green = (green + ((green >> 8) & 0xFF) + 0x80) & 0xFF00;
    return (alpha << 24) | green | redBlue;
}

TByteString EncodeMonochromeCursor(const TImage& image, TPoint hotSpot)
{
    // Two bit planes of equal size, colour and mask: 32x32 pixels take 4 * 32 * 2 = 256 bytes.
    const std::uint32_t imageBytes = std::uint32_t(MaskRowBytes(image.Width) * std::size_t(image.Height) * 2);
    TByteString bytes;
    AppendDirectoryHeader(bytes, CursorResourceType, 1);
    bytes.push_back(DirectorySize(image.Width));
    bytes.push_back(DirectorySize(image.Height));
    bytes.push_back(2); // colours
    bytes.push_back(0);
    // In a cursor's entry the hot spot takes the two words that hold planes and bits per pixel in
    // an icon's.
    AppendWord(bytes, std::uint16_t(hotSpot.X));
    AppendWord(bytes, std::uint16_t(hotSpot.Y));
    // The header, the two palette entries of 4 bytes each, and both planes: 40 + 8 + 256 = 304
    // bytes for a 32x32 image.
    AppendDoubleWord(bytes, BitmapInfoHeaderBytes + 8 + imageBytes);
    AppendDoubleWord(bytes, DirectoryHeaderBytes + DirectoryEntryBytes);
    AppendBitmapInfoHeader(bytes, image, 1, imageBytes);
    AppendDoubleWord(bytes, 0x000000); // colour 0 black
    AppendDoubleWord(bytes, 0xFFFFFF); // colour 1 white
    // The colour plane comes first, then the mask. A transparent pixel must be 0 in the first and
    // 1 in the second; with 1 in both, Windows would invert the screen there, which is why IsWhite
    // rejects transparent pixels.
    AppendBitRows(bytes, image, IsWhite);
    AppendBitRows(bytes, image, IsTransparent);
    return bytes;
}

TByteString EncodeIcon(const std::vector<TImage>& images)
{
    TByteString bytes;
    AppendDirectoryHeader(bytes, IconResourceType, images.size());
    // The first image follows the whole directory: with two images it starts at 6 + 2 * 16 = 38.
    std::uint32_t offset = DirectoryHeaderBytes + DirectoryEntryBytes * std::uint32_t(images.size());
    std::vector<TByteString> bodies;
    for (const TImage& image : images) {
        // Encoded before its entry is written, because the entry needs the byte count; the bodies
        // are appended once all entries are in place.
        bodies.push_back(IconImage(image));
        bytes.push_back(DirectorySize(image.Width));
        bytes.push_back(DirectorySize(image.Height));
        bytes.push_back(0); // no palette
        bytes.push_back(0);
        AppendWord(bytes, 1);  // planes
        AppendWord(bytes, 32); // bits per pixel
        AppendDoubleWord(bytes, std::uint32_t(bodies.back().size()));
        AppendDoubleWord(bytes, offset);
        offset += std::uint32_t(bodies.back().size());
    }
    for (const TByteString& body : bodies)
        bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

TByteString EncodeRawImage(const TImage& image)
{
    TByteString bytes;
    AppendDoubleWord(bytes, std::uint32_t(image.Width));
    AppendDoubleWord(bytes, std::uint32_t(image.Height));
    for (const std::uint32_t pixel : image.Pixels)
        AppendDoubleWord(bytes, PremultipliedPixel(StraightPixel(pixel)));
    return bytes;
}
