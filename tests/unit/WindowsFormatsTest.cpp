// The artwork in the Windows build's file formats, read back byte by byte.
#include "tools/artgen/WindowsFormats.h"
#include "artwork/Artwork.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Fields are little-endian: the loop starts at the highest byte, so the byte at offset ends up
// lowest. The bytes 02 00 read with size 2 give 2.
std::uint32_t WordAt(const TByteString& bytes, std::size_t offset, int size = 4)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes.at(offset + std::size_t(i));
    return value;
}

// Rows are bottom-up and 4 bytes each for 32 pixels; the most significant bit is the leftmost pixel.
bool BitAt(const TByteString& bytes, std::size_t rowsStart, int x, int y)
{
    // Pixel (10, 0) is in the last stored row, 31 * 4 = 124 bytes in, in byte 1 of that row under
    // the mask 0x80 >> 2 = 0x20.
    return (bytes.at(rowsStart + std::size_t(31 - y) * 4 + std::size_t(x / 8)) & (0x80 >> (x % 8))) != 0;
}

TEST(WindowsFormatsTest, PremultipliedPixelsSurviveTheStraightAlphaRoundTripAsTheLoaderRoundsThem)
{
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{0xFF123456, 0xFF123456}, {0x00000000, 0x00000000},
                                                             {0x80808080, 0x80808080}, {0x01010101, 0x01010101},
                                                             {0x40102030, 0x40102030}, {0x7F7F0000, 0x7F7F0000}};
    for (const auto& [pixel, expected] : cases)
        EXPECT_EQ(PremultipliedPixel(StraightPixel(pixel)), expected) << std::hex << pixel;
    // 0x40 * 255 / 0x80 is 127.5 and must become 0x80: the half goes up, where cutting it off
    // would give 0x7F.
    EXPECT_EQ(StraightPixel(0x80400000), 0x80800000u);
}

TEST(WindowsFormatsTest, CursorHasItsHotSpotAndMasksInTheDirectory)
{
    const TImage image = MakeCursorImage(1);
    const TByteString cursor = EncodeMonochromeCursor(image, CursorHotSpot);
    EXPECT_EQ(WordAt(cursor, 2, 2), 2u); // a cursor, not an icon
    EXPECT_EQ(WordAt(cursor, 4, 2), 1u);
    // A cursor's directory entry keeps the hot spot's x and y at 10 and 12, where an icon's has
    // planes and bit depth.
    EXPECT_EQ(WordAt(cursor, 10, 2), 7u);
    EXPECT_EQ(WordAt(cursor, 12, 2), 20u);
    const std::size_t header = WordAt(cursor, 18);
    // A 40-byte header, two palette colours of 4 bytes, then two bitmaps of 32 rows of 4 bytes.
    // The bit checks below rely on these sizes.
    ASSERT_EQ(cursor.size(), header + 40 + 8 + 2 * 128);
    EXPECT_EQ(WordAt(cursor, header + 8), 64u); // twice the height: colour rows and mask
    const std::size_t colourRows = header + 40 + 8;
    const std::size_t maskRows = colourRows + 128;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const std::uint32_t pixel = image.Pixel(x, y);
            ASSERT_EQ(BitAt(cursor, maskRows, x, y), pixel >> 24 == 0) << x << ", " << y;
            // Only opaque white sets the colour bit. A transparent pixel thus has mask 1 and
            // colour 0, which leaves the screen unchanged; colour 1 would invert it.
            ASSERT_EQ(BitAt(cursor, colourRows, x, y), pixel == 0xFFFFFFFF) << x << ", " << y;
        }
    }
}

TEST(WindowsFormatsTest, IconHoldsEverySizeUncompressedWithAlpha)
{
    std::vector<TImage> images;
    for (const int size : IconSizes)
        images.push_back(MakeIconImage(size));
    const TByteString icon = EncodeIcon(images);
    EXPECT_EQ(WordAt(icon, 2, 2), 1u);
    ASSERT_EQ(WordAt(icon, 4, 2), std::size(IconSizes));
    std::size_t expectedOffset = 6 + 16 * std::size(IconSizes);
    for (std::size_t i = 0; i < std::size(IconSizes); ++i) {
        const std::size_t entry = 6 + 16 * i;
        const int size = IconSizes[i];
        // The width field is one byte, which cannot hold 256, so the format writes 0 for it.
        EXPECT_EQ(icon.at(entry), size == 256 ? 0 : size);
        EXPECT_EQ(WordAt(icon, entry + 6, 2), 32u);
        EXPECT_EQ(WordAt(icon, entry + 12), expectedOffset);
        EXPECT_EQ(WordAt(icon, expectedOffset + 4), std::uint32_t(size));
        // The top-left pixel is the last row's first: transparent in every size.
        EXPECT_EQ(WordAt(icon, expectedOffset + 40 + std::size_t(size) * std::size_t(size - 1) * 4) >> 24, 0u);
        // Adding up the entries' byte counts demands that the images follow each other without
        // gaps and that nothing trails the last one.
        expectedOffset += WordAt(icon, entry + 8);
    }
    EXPECT_EQ(icon.size(), expectedOffset);
}

} // namespace
