/*
 * Turns an image into the bytes of a PNG file, writes them to disk, and joins images into one
 * strip. EncodePng builds the whole file in memory: the signature, then the header, data and end
 * chunks in that order. The pixels go through Scanlines, which undoes the premultiplication and
 * lays out the rows, and then through Compress. WritePng encodes before it opens the file, so a
 * failure to compress leaves an existing file untouched.
 */
#include "tools/artgen/PngWriter.h"

#include "toolkit/Exception.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <string_view>

namespace {

using TBytes = std::vector<std::uint8_t>;

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t BitDepth = 8;
constexpr std::uint8_t ColorTypeRgba = 6;
constexpr std::uint8_t NoFilter = 0;

void AppendBigEndian(TBytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

void AppendChunk(TBytes& png, std::string_view type, const TBytes& data)
{
    // The length counts the data alone, without the type or the checksum.
    AppendBigEndian(png, std::uint32_t(data.size()));
    // An offset rather than a pointer, since the inserts below can move the buffer.
    const std::size_t typeStart = png.size();
    png.insert(png.end(), type.begin(), type.end());
    png.insert(png.end(), data.begin(), data.end());
    // The checksum covers the chunk type and its data.
    const uLong checksum = crc32(0L, png.data() + typeStart, uInt(png.size() - typeStart));
    AppendBigEndian(png, std::uint32_t(checksum));
}

TBytes Header(const TImage& image)
{
    TBytes header;
    AppendBigEndian(header, std::uint32_t(image.Width));
    AppendBigEndian(header, std::uint32_t(image.Height));
    header.insert(header.end(), {BitDepth, ColorTypeRgba, 0, 0, 0}); // deflate, adaptive filters, no interlace
    return header;
}

// Adding alpha / 2 rounds to nearest: channel 64 at alpha 128 gives 16384 / 128 = 128. The channel
// must not exceed alpha, or the result no longer fits a byte. Alpha 0 has no colour to recover and
// would divide by zero.
std::uint8_t Unpremultiply(std::uint32_t channel, std::uint32_t alpha)
{
    return std::uint8_t(alpha == 0 ? 0 : (channel * 255 + alpha / 2) / alpha);
}

void AppendStraightPixel(TBytes& row, std::uint32_t pixel)
{
    const std::uint32_t alpha = pixel >> 24;
    // Goes from red at bit 16 down to blue at bit 0, as PNG wants R, G, B and then alpha.
    for (int shift = 16; shift >= 0; shift -= 8)
        row.push_back(Unpremultiply((pixel >> shift) & 0xFF, alpha));
    row.push_back(std::uint8_t(alpha));
}

TBytes Scanlines(const TImage& image)
{
    TBytes raw;
    // Four bytes a pixel, plus the filter byte that starts each row.
    raw.reserve(image.Pixels.size() * 4 + std::size_t(image.Height));
    for (int y = 0; y < image.Height; ++y) {
        raw.push_back(NoFilter);
        for (int x = 0; x < image.Width; ++x)
            AppendStraightPixel(raw, image.Pixel(x, y));
    }
    return raw;
}

TBytes Compress(const TBytes& raw)
{
    // The worst-case size; compress2 replaces it with the size really used, to which the buffer is
    // then cut.
    uLongf size = compressBound(uLong(raw.size()));
    TBytes compressed(size);
    if (compress2(compressed.data(), &size, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw TException("could not compress image data");
    compressed.resize(size);
    return compressed;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const TImage& image)
{
    TBytes png(PngSignature.begin(), PngSignature.end());
    AppendChunk(png, "IHDR", Header(image));
    AppendChunk(png, "IDAT", Compress(Scanlines(image)));
    AppendChunk(png, "IEND", {});
    return png;
}

void WritePng(const TImage& image, const std::filesystem::path& path)
{
    const TBytes png = EncodePng(image);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes the buffer, so the test has to come after it to notice a failure of the last
    // write.
    file.close();
    if (!file)
        throw TException("could not write " + path.string());
}

// The height comes from the first image, so the others must share it. An empty list gives a 0 by 0
// image.
TImage JoinHorizontally(const std::vector<TImage>& images)
{
    TImage joined{0, images.empty() ? 0 : images.front().Height, {}};
    for (const TImage& image : images)
        joined.Width += image.Width;
    joined.Pixels.resize(std::size_t(joined.Width) * std::size_t(joined.Height));
    int left = 0;
    for (const TImage& image : images) {
        for (int y = 0; y < image.Height; ++y)
            std::copy_n(image.Pixels.begin() + std::ptrdiff_t(y) * image.Width, image.Width,
                        joined.Pixels.begin() + std::ptrdiff_t(y) * joined.Width + left);
        left += image.Width;
    }
    return joined;
}
