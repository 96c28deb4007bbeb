/*
 * Checks the generated pictures (lamps, close box, gauge segments, cursors and icons) by sampling
 * single pixels and comparing them with colours and geometry worked out by hand. Most tests make
 * an image, split its pixels into channels through At, and compare them with an opaque colour,
 * with OpaqueBlack or with Clear. Pixels on a curved or slanted edge are partly covered, so they
 * are tested against ranges, while flat areas must match exactly. Parameterised suites repeat the
 * checks for several lamps, cursors and icon sizes, and the last suite builds the whole window
 * artwork at several scales. Sizes are asserted before pixels where the loops depend on them.
 */
#include "artwork/Artwork.h"

#include "toolkit/Bitmap.h"
#include "toolkit/Canvas.h"
#include "toolkit/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The channels are ints so that differences can go below zero without wrapping and a failure
// message prints numbers rather than characters.
struct TRgba {
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    int Alpha = 0;

    friend bool operator==(const TRgba&, const TRgba&) = default;
    friend std::ostream& operator<<(std::ostream& out, const TRgba& c)
    {
        return out << "(" << c.Red << ", " << c.Green << ", " << c.Blue << " @ " << c.Alpha << ")";
    }
};

TRgba At(const TImage& image, int x, int y)
{
    // A pixel is one 32-bit word with alpha in the top byte, then red, green and blue: 0xFFFF8000
    // becomes (255, 128, 0 @ 255). The colour bytes are returned as stored, not divided by alpha.
    const std::uint32_t pixel = image.Pixel(x, y);
    return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF), int(pixel >> 24)};
}

TRgba Opaque(TColor color)
{
    return {RedOf(color), GreenOf(color), BlueOf(color), 255};
}

constexpr TRgba OpaqueBlack{0, 0, 0, 255};
// Clear needs zero colour as well as zero alpha, so a comparison with it also catches colour left
// behind in a transparent pixel.
constexpr TRgba Clear{0, 0, 0, 0};

// Lamp discs: radius 18 about the corner shared by pixels 19 and 20.
struct TLitLamp {
    int Index;
    TColor Rim;
};

// The parameter pairs a lamp's image index with the colour its disc should approach at the rim.
class LitLampTest : public testing::TestWithParam<TLitLamp> {};

TEST_P(LitLampTest, FadesFromWhiteCentreToRimColour)
{
    const TImage lamp = MakeLampImage(GetParam().Index);
    const TColor rim = GetParam().Rim;
    // The disc's centre is the corner between these two pixels, so neither is exactly white. Their
    // middles lie about 0.71 pixels out, which by the fade formula below gives a weight of about
    // 0.003, less than one step of 255; the bound of 253 leaves room for that.
    for (const int corner : {19, 20}) {
        const TRgba centre = At(lamp, corner, corner);
        EXPECT_GE(std::min({centre.Red, centre.Green, centre.Blue}), 253) << centre;
    }
    // Pixel (3, 19) is fully inside the disc, about 16.5 pixels out: weight (16.5/18)^1.8.
    const double weight = std::pow(std::hypot(16.5, 0.5) / 18.0, 1.8);
    // The weight comes to about 0.856. For the rim (255, 128, 0) that predicts roughly (255, 146,
    // 37), and the tolerance of 3 absorbs rounding and the way the pixel is sampled.
    const TRgba edge = At(lamp, 3, 19);
    EXPECT_NEAR(edge.Red, 255 + (RedOf(rim) - 255) * weight, 3.0) << edge;
    EXPECT_NEAR(edge.Green, 255 + (GreenOf(rim) - 255) * weight, 3.0) << edge;
    EXPECT_NEAR(edge.Blue, 255 + (BlueOf(rim) - 255) * weight, 3.0) << edge;
}

TEST_P(LitLampTest, ChannelsAtFullInTheRimStayFullAcrossTheDisc)
{
    const TImage lamp = MakeLampImage(GetParam().Index);
    const TColor rim = GetParam().Rim;
    // These columns lie wholly inside the disc: the farthest pixel corner is about 16 from the
    // centre, against a radius of 18. Edge pixels are left out because partial coverage darkens
    // every channel.
    for (int x = 4; x <= 35; ++x) {
        const TRgba pixel = At(lamp, x, 19);
        // Each line reads as an implication: if the rim has this channel at 255, the pixel must
        // have it too. White also has 255 there, so a blend of the two cannot drop below it.
        EXPECT_TRUE(RedOf(rim) < 255 || pixel.Red == 255) << "column " << x;
        EXPECT_TRUE(GreenOf(rim) < 255 || pixel.Green == 255) << "column " << x;
        EXPECT_TRUE(BlueOf(rim) < 255 || pixel.Blue == 255) << "column " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Colours, LitLampTest,
                         testing::Values(TLitLamp{1, Rgb(255, 128, 0)}, TLitLamp{3, Rgb(102, 255, 102)},
                                         TLitLamp{5, Rgb(86, 255, 255)}));

TEST(LampImageTest, GreenLampKeepsRedEqualToBlue)
{
    const TImage lamp = MakeLampImage(3);
    // The full width can be tested, margin and edge included: white, the rim (102, 255, 102) and
    // black each have equal red and blue, so any mix of them does too.
    for (int x = 0; x < LampSize; ++x)
        EXPECT_EQ(At(lamp, x, 20).Red, At(lamp, x, 20).Blue) << "column " << x;
}

TEST(LampImageTest, DimLampsAreFlatDiscs)
{
    const TColor dimColors[] = {Rgb(125, 18, 0), Rgb(0, 125, 0), Rgb(0, 0, 125)};
    // A lamp colour added to the artwork without an expected value here stops the build, rather
    // than letting the loop read past the array.
    static_assert(std::size(dimColors) == LampColorCount);
    for (int color = 0; color < LampColorCount; ++color) {
        const TImage lamp = MakeLampImage(DimLampImage(color));
        EXPECT_EQ(At(lamp, 20, 20), Opaque(dimColors[color]));
        EXPECT_EQ(At(lamp, 4, 20), Opaque(dimColors[color]));
        // Pixel (2, 15) is only partly covered, so its colour fades toward black.
        const TRgba edge = At(lamp, 2, 15);
        // The full colours add up to 143, 125 and 125, so a sum below 125 shows fading for each of
        // the three. The middle of this pixel is about 18.07 from the disc's centre, just beyond
        // the radius, while its nearest corner is about 17.5 away, so some coverage must remain.
        EXPECT_LT(edge.Red + edge.Green + edge.Blue, 125);
        EXPECT_GT(edge.Red + edge.Green + edge.Blue, 0);
    }
}

TEST(LampImageTest, EveryLampIsOpaqueWithABlackMargin)
{
    for (int index = 0; index < LampImageCount; ++index) {
        const TImage lamp = MakeLampImage(index);
        ASSERT_EQ(lamp.Width, LampSize);
        ASSERT_EQ(lamp.Height, LampSize);
        EXPECT_TRUE(lamp.IsOpaque()) << "lamp " << index;
        // A radius of 18 about coordinate 20 spans 2 to 38, which fills pixels 2 to 37. That
        // leaves two black pixels on each side: 0 and 1, 38 and 39.
        for (int along = 0; along < LampSize; ++along)
            for (const int border : {0, 1, 38, 39}) {
                EXPECT_EQ(At(lamp, along, border), OpaqueBlack) << "lamp " << index;
                EXPECT_EQ(At(lamp, border, along), OpaqueBlack) << "lamp " << index;
            }
    }
}

TEST(LampImageTest, DiscReachesColumnsAndRowsTwoAndThirtySeven)
{
    const TImage lamp = MakeLampImage(1);
    // One point for each side, taken next to the disc's axis where it reaches farthest. Together
    // with the black margin test this fixes the disc's extent from both directions: a smaller disc
    // fails here, a larger one there.
    for (const TPoint point : {TPoint{2, 19}, TPoint{37, 20}, TPoint{19, 2}, TPoint{20, 37}})
        EXPECT_NE(At(lamp, point.X, point.Y), OpaqueBlack) << point.X << ", " << point.Y;
}

TEST(LampImageTest, UnlitLampIsSolidBlack)
{
    const TImage lamp = MakeLampImage(0);
    // ASSERT rather than EXPECT, so a wrong image reports its first bad pixel and not one failure
    // for each pixel.
    for (const std::uint32_t pixel : lamp.Pixels)
        ASSERT_EQ(pixel, 0xFF000000u);
}

TEST(DialogLampTest, MatchesTheLitLampWithAlphaForCoverage)
{
    for (int color = 0; color < LampColorCount; ++color) {
        const TImage picture = MakeDialogLampImage(color);
        const TImage lamp = MakeLampImage(LitLampImage(color));
        // The loop below indexes both pixel arrays with one counter, so their sizes must agree
        // first.
        ASSERT_EQ(picture.Pixels.size(), lamp.Pixels.size());
        // Forcing alpha to 255 must give the window's lamp exactly. That works because the colour
        // bytes are already scaled by coverage, which is the same as laying the disc over black:
        // an edge pixel keeps its darkened colour and differs in alpha alone.
        for (std::size_t i = 0; i < lamp.Pixels.size(); ++i)
            ASSERT_EQ(picture.Pixels[i] | 0xFF000000u, lamp.Pixels[i]) << "pixel " << i;
        EXPECT_EQ(At(picture, 0, 0), Clear);
        EXPECT_EQ(At(picture, 20, 20).Alpha, 255);
        const int edgeAlpha = At(picture, 2, 15).Alpha;
        EXPECT_GT(edgeAlpha, 0);
        EXPECT_LT(edgeAlpha, 255);
    }
}

TEST(ArtworkIndexTest, OutOfRangeIndicesThrow)
{
    // The makers differ in type and argument, so each call is wrapped and made inside
    // EXPECT_THROW. The values sit just outside the accepted ranges: lamps end at 6, dialog lamps
    // at 2 and gauge segments at 1, while cursors are numbered 1 and 2, so 0 is refused too. Icons
    // are asked for by side length, and 64 is not one of the sizes offered.
    const std::function<TImage()> makers[] = {
        [] { return MakeLampImage(-1); },      [] { return MakeLampImage(7); },
        [] { return MakeDialogLampImage(3); }, [] { return MakeGaugeSegmentImage(2); },
        [] { return MakeCursorImage(0); },     [] { return MakeCursorImage(3); },
        [] { return MakeIconImage(64); },
    };
    for (const auto& make : makers)
        EXPECT_THROW(make(), TException);
}

TEST(CloseBoxTest, GreyCrossOnDarkRedWithinColumnsFourToTwenty)
{
    const TImage box = MakeCloseBoxImage();
    ASSERT_EQ(box.Width, CloseBoxSize);
    EXPECT_TRUE(box.IsOpaque());
    const TRgba red = Opaque(Rgb(97, 0, 0));
    const TRgba grey = Opaque(Rgb(99, 99, 99));
    // The middle and the four ends of the cross. The points in the next loop lie between its arms
    // or in the corners of the box, where the background must show.
    for (const TPoint point : {TPoint{12, 12}, TPoint{4, 4}, TPoint{20, 20}, TPoint{20, 4}, TPoint{4, 20}})
        EXPECT_EQ(At(box, point.X, point.Y), grey) << point.X << ", " << point.Y;
    for (const TPoint point : {TPoint{12, 4}, TPoint{4, 12}, TPoint{12, 20}, TPoint{0, 0}, TPoint{23, 23}})
        EXPECT_EQ(At(box, point.X, point.Y), red) << point.X << ", " << point.Y;
    // Columns and rows 3 and 21 are the first ones beyond the cross, so a stroke that is one pixel
    // too long, or a blurred end, fails here.
    for (int along = 0; along < CloseBoxSize; ++along)
        for (const int outside : {0, 3, 21, 23}) {
            EXPECT_EQ(At(box, along, outside), red);
            EXPECT_EQ(At(box, outside, along), red);
        }
}

TEST(CloseBoxTest, StrokeEdgesBlendRedIntoGrey)
{
    // Pixel (8, 6) lies beside the stroke through (7, 7) and is covered in part.
    const TRgba blended = At(MakeCloseBoxImage(), 8, 6);
    // Green is the channel to measure: it runs from 0 in the background to 99 in the cross, while
    // red hardly moves, from 97 to 99. A value strictly between the ends means partial coverage.
    EXPECT_GT(blended.Green, 0);
    EXPECT_LT(blended.Green, 99);
}

TEST(GaugeSegmentTest, NothingOutsideTheSegmentFrame)
{
    // Both the unlit and the lit segment must keep to columns 5 to 34 and rows 1 to 10. The rest
    // is fully transparent, so what lies beneath shows through there.
    for (int index = 0; index < 2; ++index) {
        const TImage segment = MakeGaugeSegmentImage(index);
        ASSERT_EQ(segment.Width, GaugeSegmentImageSize.Width);
        ASSERT_EQ(segment.Height, GaugeSegmentImageSize.Height);
        for (int y = 0; y < GaugeSegmentImageSize.Height; ++y)
            for (int x = 0; x < GaugeSegmentImageSize.Width; ++x)
                if (x < 5 || x > 34 || y < 1 || y > 10) {
                    ASSERT_EQ(At(segment, x, y), Clear) << index << ": " << x << ", " << y;
                }
    }
}

TEST(GaugeSegmentTest, UnlitSegmentIsAGreyOutline)
{
    const TImage segment = MakeGaugeSegmentImage(0);
    const TRgba grey = Opaque(Rgb(66, 66, 66));
    for (const TPoint point : {TPoint{5, 1}, TPoint{34, 10}, TPoint{20, 1}, TPoint{5, 6}, TPoint{34, 6}})
        EXPECT_EQ(At(segment, point.X, point.Y), grey) << point.X << ", " << point.Y;
    // (6, 2) is diagonally next to the outline's corner at (5, 1), so a clear pixel there shows
    // that the outline is one pixel thick. The second point checks that the middle is hollow.
    EXPECT_EQ(At(segment, 6, 2), Clear);
    EXPECT_EQ(At(segment, 20, 6), Clear);
}

TEST(GaugeSegmentTest, LitSegmentShowsItsColoursOverThePanel)
{
    const TColor panel = Rgb(113, 111, 100);
    // The lit segment is drawn on a bitmap filled with the panel colour and judged by the result,
    // so the expected values are those after blending, not the image's own pixels.
    TBitmap bitmap(GaugeSegmentImageSize.Width, GaugeSegmentImageSize.Height, panel);
    TCanvas(bitmap).Draw(0, 0, MakeGaugeSegmentImage(1));
    const TColor frame = Rgb(128, 197, 193);
    const TColor core = Rgb(184, 255, 255);
    // The points mark where frame and core meet: (7, 5) is still frame and (8, 3) is core, so the
    // frame is three columns wide at the left; (20, 2) is frame, so it is two rows high at the
    // top. (32, 9) and (31, 8) mark the same change at the opposite corner.
    for (const TPoint point : {TPoint{5, 1}, TPoint{7, 5}, TPoint{34, 10}, TPoint{20, 2}, TPoint{32, 9}})
        EXPECT_EQ(bitmap.Pixel(point.X, point.Y), frame) << point.X << ", " << point.Y;
    for (const TPoint point : {TPoint{8, 3}, TPoint{31, 8}, TPoint{20, 5}})
        EXPECT_EQ(bitmap.Pixel(point.X, point.Y), core) << point.X << ", " << point.Y;
    // One point just outside each side of the frame, where the panel must be unchanged.
    for (const TPoint point : {TPoint{4, 5}, TPoint{35, 5}, TPoint{20, 0}, TPoint{20, 11}})
        EXPECT_EQ(bitmap.Pixel(point.X, point.Y), panel) << point.X << ", " << point.Y;
}

struct TCursorCase {
    int Index;
    int TopRow; // the highest fingertip's outline
};

// The two cases share all the tests; they differ only in image index and in the row where the hand
// starts.
class CursorTest : public testing::TestWithParam<TCursorCase> {};

TEST_P(CursorTest, HotSpotIsInTheWhitePalm)
{
    const TImage cursor = MakeCursorImage(GetParam().Index);
    ASSERT_EQ(cursor.Width, CursorImageSize);
    ASSERT_EQ(cursor.Height, CursorImageSize);
    EXPECT_EQ(cursor.Pixel(CursorHotSpot.X, CursorHotSpot.Y), 0xFFFFFFFFu);
}

TEST_P(CursorTest, WhiteHandHasAnUnbrokenBlackOutline)
{
    const TImage cursor = MakeCursorImage(GetParam().Index);
    for (int y = 0; y < CursorImageSize; ++y)
        for (int x = 0; x < CursorImageSize; ++x) {
            const std::uint32_t pixel = cursor.Pixel(x, y);
            // Three pixel values are allowed, so the cursor has no half-transparent or grey edge
            // pixels.
            ASSERT_TRUE(pixel == 0 || pixel == 0xFF000000u || pixel == 0xFFFFFFFFu) << x << ", " << y;
            if (pixel != 0xFFFFFFFFu)
                continue;
            // A white pixel on the border of the cell would have no room for its outline. The
            // check also keeps the four neighbour reads below inside the image.
            ASSERT_TRUE(x > 0 && y > 0 && x + 1 < CursorImageSize && y + 1 < CursorImageSize);
            // Neighbours across an edge are tested, not diagonal ones, so an outline that steps
            // diagonally round the hand still counts as unbroken.
            for (const TPoint next : {TPoint{x - 1, y}, TPoint{x + 1, y}, TPoint{x, y - 1}, TPoint{x, y + 1}})
                EXPECT_NE(cursor.Pixel(next.X, next.Y), 0u) << "white pixel " << x << ", " << y << " touches the clear";
        }
}

TEST_P(CursorTest, HandLiesInTheTopLeftPartOfTheCell)
{
    const TImage cursor = MakeCursorImage(GetParam().Index);
    // Starts one past the last row, so an entirely clear cursor leaves a value that matches
    // neither expected row and fails.
    int top = CursorImageSize;
    for (int y = 0; y < CursorImageSize; ++y)
        for (int x = 0; x < CursorImageSize; ++x)
            if (cursor.Pixel(x, y) != 0) {
                top = std::min(top, y);
                EXPECT_LE(x, 18);
                EXPECT_LE(y, 25);
            }
    EXPECT_EQ(top, GetParam().TopRow);
}

// Cursor 1 has a fingertip in the top row; cursor 2 starts six rows lower.
INSTANTIATE_TEST_SUITE_P(OpenAndGrabbing, CursorTest, testing::Values(TCursorCase{1, 0}, TCursorCase{2, 6}));

// The parameter is the icon's side in pixels.
class IconTest : public testing::TestWithParam<int> {};

TEST_P(IconTest, IsSymmetricAboutTheVerticalCentreLine)
{
    const TImage icon = MakeIconImage(GetParam());
    ASSERT_EQ(icon.Width, GetParam());
    ASSERT_EQ(icon.Height, GetParam());
    // Half the width is enough, since each pixel is compared with its mirror: at 16 pixels, column
    // 0 with 15 and column 7 with 8. The match must be exact, edge pixels included.
    for (int y = 0; y < icon.Height; ++y)
        for (int x = 0; x < icon.Width / 2; ++x)
            ASSERT_EQ(icon.Pixel(x, y), icon.Pixel(icon.Width - 1 - x, y)) << x << ", " << y;
}

TEST_P(IconTest, BadgeColoursSitWhereTheDesignPutsThem)
{
    const int size = GetParam();
    const TImage icon = MakeIconImage(size);
    // Points of the 256-pixel design, scaled to this size.
    const auto at = [&](int x, int y) { return At(icon, x * size / 256, y * size / 256); };
    EXPECT_EQ(at(128, 60), Opaque(Rgb(255, 255, 184)));
    // At 16 pixels the band is about one pixel wide and shares it with the cream.
    const TRgba band = at(12, 103);
    // The full band colour (10, 80, 255) has blue 245 above red, while the cream has blue below
    // red. Asking for a lead of 100 accepts a band mixed with its neighbour but not the cream by
    // itself.
    EXPECT_GT(band.Blue, band.Red + 100) << band;
    EXPECT_GE(band.Alpha, 128) << band;
    EXPECT_EQ(at(128, 180), Opaque(Rgb(255, 109, 177)));
    EXPECT_EQ(at(0, 0), Clear);
    // This point is above the dip between the two lobes, so it is clear although it lies on the
    // centre line.
    EXPECT_EQ(at(128, 2), Clear);
    EXPECT_EQ(at(16, 250), Clear);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, IconTest, testing::ValuesIn(IconSizes));

// Rows and columns in which at least half a pixel is covered.
struct TExtent {
    // Both stay -1 when no line qualifies, so an empty result cannot be mistaken for row or column
    // 0.
    int First = -1;
    int Last = -1;
};

TExtent CoveredRange(const TImage& icon, const std::function<bool(TRgba)>& counts, bool alongRows)
{
    TExtent extent;
    // The width bounds both directions, so the icon must be square. Lines are visited in rising
    // order: the first hit sets First once, and each later hit moves Last.
    for (int line = 0; line < icon.Width; ++line)
        for (int across = 0; across < icon.Width; ++across) {
            const TRgba pixel = alongRows ? At(icon, across, line) : At(icon, line, across);
            if (!counts(pixel))
                continue;
            if (extent.First < 0)
                extent.First = line;
            extent.Last = line;
        }
    return extent;
}

TEST(IconTest, LargeIconMeetsItsMeasurements)
{
    const TImage icon = MakeIconImage(256);
    const auto covered = [](TRgba pixel) { return pixel.Alpha >= 128; };
    // An exact match leaves out blended edge pixels, so the pink extents describe the solid area,
    // while the covered extents include pixels at half coverage or more.
    const auto pink = [](TRgba pixel) { return pixel == TRgba{255, 109, 177, 255}; };
    const TExtent columns = CoveredRange(icon, covered, false);
    const TExtent pinkColumns = CoveredRange(icon, pink, false);
    const TExtent pinkRows = CoveredRange(icon, pink, true);
    // Both pairs of columns add up to 255 (3 + 252 and 38 + 217), as a symmetric 256-pixel icon
    // requires.
    EXPECT_EQ(columns.First, 3);
    EXPECT_EQ(columns.Last, 252);
    EXPECT_EQ(pinkColumns.First, 38);
    EXPECT_EQ(pinkColumns.Last, 217);
    EXPECT_EQ(pinkRows.First, 91);
    EXPECT_EQ(At(icon, 10, 103), Opaque(Rgb(10, 80, 255)));
    EXPECT_EQ(At(icon, 93, 20), Opaque(Rgb(10, 80, 255)));
    const auto blue = [](TRgba pixel) { return pixel.Blue > pixel.Red + 100; };
    int bandAtTop = 0;
    int bandAtSide = 0;
    // Counts band pixels while walking inward from the edge, down column 93 and right along row
    // 103. A blended pixel at either side of the band may fall on either side of the threshold,
    // hence 15 or 16.
    for (int along = 0; along < 60; ++along) {
        bandAtTop += blue(At(icon, 93, along)) ? 1 : 0;
        bandAtSide += blue(At(icon, along, 103)) ? 1 : 0;
    }
    EXPECT_GE(bandAtTop, 15);
    EXPECT_LE(bandAtTop, 16);
    EXPECT_GE(bandAtSide, 15);
    EXPECT_LE(bandAtSide, 16);
    // The top edge at the centre column, below the lobes' top at row 13.
    int dip = 0;
    // Stops at the first row that is at least half covered, so the result is the row number of the
    // top edge at the centre.
    while (At(icon, 128, dip).Alpha < 128)
        ++dip;
    EXPECT_EQ(dip, 13 + 7);
}

// True when every aligned block of side x side pixels is one colour: a picture enlarged
// from a smaller one, not drawn at its own resolution.
bool IsMadeOfBlocks(const TImage& image, int side)
{
    // Blocks are compared with their own top-left pixel, and a strip at the right or bottom
    // narrower than a block is skipped. With a side of 1 the answer would be true for any image.
    for (int y = 0; y + side <= image.Height; y += side)
        for (int x = 0; x + side <= image.Width; x += side)
            for (int dy = 0; dy < side; ++dy)
                for (int dx = 0; dx < side; ++dx)
                    if (image.Pixel(x + dx, y + dy) != image.Pixel(x, y))
                        return false;
    return true;
}

class ScaledArtworkTest : public testing::TestWithParam<double> {};

// The same design at the screen's resolution: sizes by the window's rule, lamps opaque with a
// black margin and a white centre, the close box red at its corners, the gauge outline a
// line wide.
TEST_P(ScaledArtworkTest, TheDesignIsDrawnAtTheScalesResolution)
{
    const TScale scale(GetParam());
    const TArtwork artwork = MakeWindowArtwork(scale.Factor());
    // The rest of the test works out positions from the scale, so it relies on each picture having
    // the size that belongs to that scale.
    ASSERT_TRUE(IsCompleteAt(artwork, scale));
    const int lamp = scale.ToDevice(LampSize);
    for (int index = 0; index < LampImageCount; ++index) {
        const TImage& image = artwork.Lamps.Image(index);
        EXPECT_TRUE(image.IsOpaque()) << "lamp " << index;
        // Just the outermost ring is tested here, not the two-pixel margin of the unscaled lamp.
        for (int along = 0; along < lamp; ++along)
            for (const int border : {0, lamp - 1}) {
                EXPECT_EQ(At(image, along, border), OpaqueBlack) << "lamp " << index;
                EXPECT_EQ(At(image, border, along), OpaqueBlack) << "lamp " << index;
            }
    }
    for (int color = 0; color < LampColorCount; ++color) {
        const TRgba centre = At(artwork.Lamps.Image(LitLampImage(color)), lamp / 2, lamp / 2);
        EXPECT_GE(std::min({centre.Red, centre.Green, centre.Blue}), 250) << centre;
        const int whole = int(scale.Factor());
        // Enlargement by whole blocks is possible at whole factors only: 2.0 and 3.0 are checked,
        // while 1.25, 1.5 and 1.75 are skipped because the conversion to int changes them.
        if (whole == scale.Factor()) {
            EXPECT_FALSE(IsMadeOfBlocks(artwork.Lamps.Image(LitLampImage(color)), whole));
        }
    }
    const TImage& box = artwork.CloseBox.Image(0);
    EXPECT_EQ(At(box, 0, 0), Opaque(Rgb(97, 0, 0)));
    EXPECT_EQ(At(box, box.Width / 2, box.Height / 2), Opaque(Rgb(99, 99, 99)));

    const TImage& unlit = artwork.Gauge.Image(0);
    const TPoint corner = scale.ToDevice(TPoint{5, 1});
    const TRgba outline = Opaque(Rgb(66, 66, 66));
    // Walks diagonally inward from the outline's outer corner and takes one step beyond its
    // thickness. At scale 2 the corner is (10, 2): (10, 2) and (11, 3) must be grey and (12, 4)
    // clear, so an outline too thin or too thick fails.
    for (int step = 0; step <= scale.LineWidth(); ++step) {
        const TRgba pixel = At(unlit, corner.X + step, corner.Y + step);
        EXPECT_EQ(pixel, step < scale.LineWidth() ? outline : Clear) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScaledArtworkTest, testing::Values(1.25, 1.5, 1.75, 2.0, 3.0));

} // namespace
