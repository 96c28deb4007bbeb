/*
 * Tests drawing on bitmaps through TCanvas, along with the rectangles, regions, image lists and
 * lent pixel memory that go with it. Small bitmaps are turned into text by Picture and compared
 * with the expected rows, and FromPicture builds bitmaps from the same notation. Three things
 * recur: drawing is clipped to the bitmap and the clip region, the change log names the device
 * rectangles that were touched, and XOR drawing undoes itself. The later suites repeat this at
 * fractional and whole scales, where the caller gives logical coordinates and the results are read
 * in device pixels.
 */
#include "toolkit/Canvas.h"
#include "toolkit/Exception.h"
#include "toolkit/ImageList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr TColor Red = Rgb(255, 0, 0);

// Draws a 10x10 bitmap as rows of characters: '.' black, 'y' yellow, 'r' red, '?' other.
std::string Picture(const TBitmap& bitmap)
{
    // Works for any size. Each row ends in a newline, so bitmaps of different shapes give
    // different text, but two unlike colours outside the three named ones both print as '?'.
    std::string rows;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor c = bitmap.Pixel(x, y);
            rows += c == Black ? '.' : c == Yellow ? 'y' : c == Red ? 'r' : '?';
        }
        rows += '\n';
    }
    return rows;
}

TEST(RectTest, IsHalfOpen)
{
    // The numbers are left, top, right and bottom, and the last two lie outside: columns 2 to 4
    // and rows 3 to 6, which makes the width 5 - 2 = 3. A rectangle starting at column 5 therefore
    // touches this one without sharing a pixel.
    const TRect rect{2, 3, 5, 7};
    EXPECT_TRUE(rect.Contains({2, 3}));
    EXPECT_TRUE(rect.Contains({4, 6}));
    EXPECT_FALSE(rect.Contains({5, 3}));
    EXPECT_FALSE(rect.Contains({2, 7}));
    EXPECT_EQ(rect.Width(), 3);
    EXPECT_TRUE(rect.Intersected({5, 0, 9, 9}).IsEmpty());
}

TEST(CanvasTest, FrameAndRoundFrameOutlineTheInsideOfTheRect)
{
    TBitmap bitmap(6, 4);
    TCanvas canvas(bitmap);
    // The right and bottom lines fall in column 5 and row 3, inside the half-open rectangle, so a
    // frame with the bitmap's own bounds shows on all four sides.
    canvas.FrameRect({0, 0, 6, 4}, Yellow);
    EXPECT_EQ(Picture(bitmap), "yyyyyy\ny....y\ny....y\nyyyyyy\n");
    // Setting the same size again clears the bitmap to black; otherwise the first frame's corners
    // would still show in the second picture. The canvas goes on drawing in the resized bitmap.
    bitmap.SetSize(6, 4);
    canvas.RoundFrameRect({0, 0, 6, 4}, Yellow);
    EXPECT_EQ(Picture(bitmap), ".yyyy.\ny....y\ny....y\n.yyyy.\n");
}

TEST(CanvasTest, XorFramesDrawnTwiceLeaveNoTrace)
{
    TBitmap bitmap(10, 10);
    TCanvas canvas(bitmap);
    canvas.FillRect({2, 2, 8, 8}, Red);
    const std::string before = Picture(bitmap);
    // The one-pixel-wide and one-pixel-high frames matter most: their opposite sides fall on the
    // same pixels, and XORing those twice in one call would cancel the line. The last frame sticks
    // out of the bitmap on three sides.
    const TRect frames[] = {{1, 1, 9, 9}, {3, 3, 4, 9}, {0, 5, 10, 6}, {4, 4, 7, 7}, {-3, -3, 9, 20}};
    for (const TRect& frame : frames) {
        for (auto draw : {&TCanvas::FrameRect, &TCanvas::RoundFrameRect}) {
            (canvas.*draw)(frame, Yellow, TPenMode::Xor);
            // Checked after the first drawing, because a frame that draws nothing would also pass
            // the restore check that follows.
            EXPECT_NE(Picture(bitmap), before);
            (canvas.*draw)(frame, Yellow, TPenMode::Xor);
            EXPECT_EQ(Picture(bitmap), before);
        }
    }
}

TEST(CanvasTest, RectangleHasPenOutlineAndBrushInside)
{
    TBitmap bitmap(4, 4, Red);
    // The rectangle is three rows high, so the fourth row keeps the red the bitmap was created
    // with. The pen colour comes before the brush colour.
    TCanvas(bitmap).Rectangle({0, 0, 4, 3}, Yellow, Black);
    EXPECT_EQ(Picture(bitmap), "yyyy\ny..y\nyyyy\nrrrr\n");
}

TEST(CanvasTest, EveryCallStaysInsideTheBitmap)
{
    TBitmap bitmap(4, 4);
    TCanvas canvas(bitmap);
    canvas.FillRect({-100, -100, 100, 2}, Red);
    // This frame's lines run along row and column -1 and 4, just outside a 4x4 bitmap, so nothing
    // of it may show.
    canvas.FrameRect({-1, -1, 5, 5}, Yellow);
    TBitmap source(8, 8, Yellow);
    // The copy would start two columns left of the bitmap and run past the bottom; row 3 is what
    // remains, filled yellow.
    canvas.CopyRect({-2, 3}, source, {0, 0, 8, 8});
    TImage image{3, 3, std::vector<std::uint32_t>(9, 0xFF00FF00u)};
    // The image covers columns 3 to 5 and rows -2 to 0, so a single pixel lands, at (3, 0): the
    // '?' in the expected picture. The next call lies far outside and must change nothing.
    canvas.Draw(3, -2, image);
    canvas.Draw(-1000000, 1000000, image);
    EXPECT_EQ(Picture(bitmap), "rrr?\nrrrr\n....\nyyyy\n");
}

TEST(CanvasTest, CopyRectClipsTheSourceAndMovesTheDestinationWithIt)
{
    TBitmap source(4, 4, Red);
    TBitmap target(6, 6);
    // The source holds just 2x2 of the requested 4x4 pixels from (2, 2) on, so a 2x2 square
    // arrives at (3, 3).
    TCanvas(target).CopyRect({3, 3}, source, {2, 2, 6, 6});
    EXPECT_EQ(Picture(target), "......\n......\n......\n...rr.\n...rr.\n......\n");
    TBitmap other(6, 6);
    // Here the clipped part is at the top left. The first existing source pixel is two columns and
    // two rows into the request, so it must land at (2, 2) and not at the destination's own corner
    // (0, 0).
    TCanvas(other).CopyRect({0, 0}, source, {-2, -2, 2, 2});
    EXPECT_EQ(Picture(other), "......\n......\n..rr..\n..rr..\n......\n......\n");
}

TEST(CanvasTest, ClipRegionKeepsDrawingOutOfTheHole)
{
    TBitmap bitmap(6, 3);
    TCanvas canvas(bitmap);
    TRegion region({0, 0, 6, 3});
    // The hole reaches below the region, which is harmless: rows 1 and 2 of columns 2 and 3 are
    // taken out.
    region.Subtract({2, 1, 4, 9});
    canvas.SetClipRegion(region);
    canvas.FillRect(bitmap.Bounds(), Red);
    EXPECT_EQ(Picture(bitmap), "rrrrrr\nrr..rr\nrr..rr\n");
    // After clearing, the whole bitmap can be drawn on again, the former hole included.
    canvas.ClearClipRegion();
    canvas.FillRect(bitmap.Bounds(), Yellow);
    EXPECT_EQ(Picture(bitmap), "yyyyyy\nyyyyyy\nyyyyyy\n");
}

TEST(CanvasTest, ImagesBlendWithPremultipliedAlpha)
{
    TBitmap bitmap(3, 1, Rgb(100, 100, 100));
    // opaque red, transparent, half-transparent white (premultiplied 128)
    TImage image{3, 1, {0xFFFF0000u, 0x00000000u, 0x80808080u}};
    TCanvas(bitmap).Draw(0, 0, image);
    EXPECT_EQ(bitmap.Pixel(0, 0), Red);
    EXPECT_EQ(bitmap.Pixel(1, 0), Rgb(100, 100, 100));
    // The colour is added as stored because it is already multiplied by alpha. 100 * 127 / 255 is
    // 49.8, which has to be rounded to 50; cutting it off would give 177.
    EXPECT_EQ(bitmap.Pixel(2, 0), Rgb(178, 178, 178)); // 128 + 100 * 127 / 255
}

TEST(CanvasTest, LogsTheChangedRectanglesClippedToTheBitmap)
{
    TBitmap bitmap(10, 10);
    TCanvas canvas(bitmap);
    std::vector<TRect> log;
    canvas.LogChanges(&log);
    // Logged as {0, 2, 3, 4}, since the part left of column 0 is cut off. The frame after it is
    // logged as one bounding rectangle rather than four lines, and the last fill misses the bitmap
    // and adds no entry.
    canvas.FillRect({-5, 2, 3, 4}, Red);
    canvas.FrameRect({1, 1, 4, 4}, Yellow, TPenMode::Xor);
    canvas.FillRect({20, 20, 30, 30}, Red);
    EXPECT_EQ(log, (std::vector<TRect>{{0, 2, 3, 4}, {1, 1, 4, 4}}));
}

TEST(BitmapTest, DrawsInLentPixelsWhenThereAreEnoughAndCopiesKeepTheirOwn)
{
    std::vector<std::uint32_t> lent(12, 0x123456);
    TBitmap bitmap;
    // 4x4 needs 16 pixels and 12 are lent, so the bitmap must fall back on memory of its own. At
    // 4x3 the loan is exactly large enough and is filled with the given colour.
    bitmap.SetSize(4, 4, Black, lent);
    EXPECT_NE(bitmap.Bits(), lent.data()) << "12 pixels cannot hold 4x4";
    bitmap.SetSize(4, 3, White, lent);
    ASSERT_EQ(bitmap.Bits(), lent.data());
    EXPECT_EQ(lent, std::vector<std::uint32_t>(12, White));

    TBitmap copy = bitmap;
    // In a bitmap four pixels wide, (1, 1) is element 5. That element staying white in the lent
    // memory shows that the copy does not share it.
    copy.SetPixel(1, 1, Black);
    EXPECT_NE(copy.Bits(), lent.data());
    EXPECT_EQ(lent[5], White);
    // Moving, unlike copying, keeps the bitmap on the lent pixels, so that memory must outlive the
    // bitmap moved to as well.
    const TBitmap moved = std::move(bitmap);
    EXPECT_EQ(moved.Bits(), lent.data());
    EXPECT_EQ(moved.Pixel(3, 2), White);
}

TEST(RegionTest, SubtractSplitsIntoDisjointPieces)
{
    TRegion region({0, 0, 100, 50});
    region.Subtract({40, 10, 60, 20});
    int area = 0;
    for (const TRect& rect : region.Rects()) {
        // Adding up the areas catches overlapping pieces, which would be counted twice: 5000 - 200
        // = 4800 must remain.
        area += rect.Width() * rect.Height();
        EXPECT_FALSE(rect.Intersects({40, 10, 60, 20}));
    }
    EXPECT_EQ(area, 100 * 50 - 20 * 10);
    // A rectangle larger than the region removes everything and must leave no empty pieces behind.
    region.Subtract({-10, -10, 200, 200});
    EXPECT_TRUE(region.IsEmpty());
}

TEST(ImageListTest, RefusesImagesOfAnotherSize)
{
    TImageList list(2, 2);
    list.Add({2, 2, std::vector<std::uint32_t>(4, 0xFF000000u)});
    // The list takes its image size from the constructor. A refused image must leave the list as
    // it was, which the count confirms.
    EXPECT_THROW(list.Add({3, 2, std::vector<std::uint32_t>(6, 0)}), TException);
    EXPECT_EQ(list.Count(), 1);
}

} // namespace

namespace {

// The inverse of Picture: '.' black, 'y' yellow, 'r' red.
TBitmap FromPicture(const std::vector<std::string>& rows)
{
    // The first row sets the width, so there must be at least one row and none may be shorter than
    // the first. A character other than 'y' or 'r' gives black.
    TBitmap bitmap(int(rows.front().size()), int(rows.size()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            const char c = rows[std::size_t(y)][std::size_t(x)];
            bitmap.SetPixel(x, y, c == 'y' ? Yellow : c == 'r' ? Red : Black);
        }
    }
    return bitmap;
}

// Target and Source are pictures of equal size. Copied is used at the same position in both, and
// Logged lists the expected rectangles in the order they are reported.
struct TCopyChangesCase {
    const char* Name;
    std::vector<std::string> Target;
    std::vector<std::string> Source;
    TRect Copied;
    std::vector<TRect> Logged;
};

class CopyChangesTest : public ::testing::TestWithParam<TCopyChangesCase> {};

TEST(CanvasTest, CopyChangesWithinPartsLooksNowhereElseAndCountsOnlyAChange)
{
    TBitmap target = FromPicture({"r.....r", "r.....r", "......."});
    const TBitmap source = FromPicture({"......y", ".......", "y......"});
    std::vector<TRect> log;
    TCanvas canvas(target);
    canvas.LogChanges(&log);
    const std::uint64_t before = canvas.Draws();

    // Both bitmaps are black in columns 2 and 3, so nothing is copied there and the draw count
    // must stay put, although the bitmaps differ elsewhere.
    const TRect unchanged{2, 0, 4, 3};
    canvas.CopyChanges({0, 0, 7, 3}, source, std::span<const TRect>(&unchanged, 1));
    EXPECT_EQ(canvas.Draws(), before);

    // Overlapping parts, in any order; the second finds its part already copied.
    const TRect parts[] = {{5, 0, 7, 3}, {2, 1, 7, 3}, {6, 0, 9, 9}};
    // The copy ends at row 2, so the yellow at (0, 2) is not taken, and the red in column 0 stays
    // because no part covers it. Pixels (6, 0) and (6, 1) do change and form the single patch {6,
    // 0, 7, 2}. The third part reaches beyond the bitmap and must be cut to fit.
    canvas.CopyChanges({0, 0, 7, 2}, source, parts);
    EXPECT_EQ(Picture(target), Picture(FromPicture({"r.....y", "r......", "......."})));
    EXPECT_EQ(log, (std::vector<TRect>{{6, 0, 7, 2}}));
    EXPECT_EQ(canvas.Draws(), before + 1);
}

TEST_P(CopyChangesTest, CopiesTheRectAndLogsOneRectangleRoundEachChangedPatch)
{
    const TCopyChangesCase& c = GetParam();
    TBitmap target = FromPicture(c.Target);
    const TBitmap source = FromPicture(c.Source);
    TBitmap expected = target;
    // A plain copy gives the pixels to expect, so CopyChanges may differ from it in what it logs
    // but not in the picture it leaves.
    TCanvas(expected).CopyRect(c.Copied, source);
    std::vector<TRect> log;
    TCanvas canvas(target);
    canvas.LogChanges(&log);

    canvas.CopyChanges(c.Copied, source);

    EXPECT_EQ(Picture(target), Picture(expected));
    EXPECT_EQ(log, c.Logged);
}

// The cases fix what counts as one patch. Changed pixels belong together when they share an edge,
// not just a corner. A patch is logged by its bounding box, so the ring includes its unchanged
// middle. Two arms that look separate in the upper rows must be joined once a lower row connects
// them. Erasing counts as a change too: in TwoCellsApart the first patch is the red square that
// turns black.
INSTANTIATE_TEST_SUITE_P(
    Patches, CopyChangesTest,
    ::testing::Values(
        TCopyChangesCase{"NothingChanged", {"....", ".rr.", "...."}, {"....", ".rr.", "...."}, {0, 0, 4, 3}, {}},
        TCopyChangesCase{"TwoCellsApart",
                         {"........", ".rr.....", ".rr.....", "........"},
                         {"........", "......yy", ".....yy.", "........"},
                         {0, 0, 8, 4},
                         {{1, 1, 3, 3}, {5, 1, 8, 3}}},
        TCopyChangesCase{"ARingIsOnePatch",
                         {".....", ".....", ".....", "....."},
                         {".yyy.", ".y.y.", ".yyy.", "....."},
                         {0, 0, 5, 4},
                         {{1, 0, 4, 3}}},
        TCopyChangesCase{"ArmsThatMeetBelowAreOnePatch",
                         {".....", ".....", ".....", "....."},
                         {"y...y", "y...y", "yyyyy", "....."},
                         {0, 0, 5, 4},
                         {{0, 0, 5, 3}}},
        TCopyChangesCase{"OutsideTheRectNothingIsCopied",
                         {"......", "......", "......"},
                         {"rr..rr", "rr..rr", "......"},
                         {2, 0, 5, 3},
                         {{4, 0, 5, 2}}},
        TCopyChangesCase{"DiagonalNeighboursAreApart",
                         {"....", "....", "...."},
                         {"r...", ".r..", "...."},
                         {0, 0, 4, 3},
                         {{0, 0, 1, 1}, {1, 1, 2, 2}}}),
    [](const ::testing::TestParamInfo<TCopyChangesCase>& param) { return std::string(param.param.Name); });

TEST(CanvasTest, CopyChangesMakesOneRectangleOfTooManyPatches)
{
    TBitmap target(200, 3);
    TBitmap source(200, 3);
    // Sets every second pixel of row 1, from column 1 to 199, which makes 100 patches that do not
    // touch. That is meant to exceed the limit on logged areas.
    for (int x = 1; x < 200; x += 2)
        source.SetPixel(x, 1, Red);
    std::vector<TRect> log;
    TCanvas canvas(target);
    canvas.LogChanges(&log);
    canvas.CopyChanges(target.Bounds(), source);
    ASSERT_FALSE(log.empty());
    EXPECT_LE(log.size(), TChangedAreas::MaxAreas);
    TRect all = log.front();
    // How the patches are merged is left open. The test asks that the log stay within the limit
    // and that its rectangles together span exactly the changed columns and row.
    for (const TRect& rect : log)
        all = {std::min(all.Left, rect.Left), std::min(all.Top, rect.Top), std::max(all.Right, rect.Right),
               std::max(all.Bottom, rect.Bottom)};
    EXPECT_EQ(all, (TRect{1, 1, 200, 2}));
    // Compares all 200 * 3 = 600 pixels, since merging log entries must not lose any copied pixel.
    EXPECT_EQ(std::equal(source.Bits(), source.Bits() + 600, target.Bits()), true);
}

} // namespace

namespace {

// At scale 2 every edge lands on an even device pixel and every line is two pixels wide; the
// round frame leaves out a line-wide square at each corner.
TEST(CanvasAtScaleTest, FramesAreALineWideOnTheDevice)
{
    // The bitmap is sized in device pixels while the canvas takes logical ones: the 5x4 frame
    // fills all of 10x8.
    TBitmap bitmap(10, 8);
    TCanvas canvas(bitmap, TScale(2.0));
    canvas.FrameRect({0, 0, 5, 4}, Yellow);
    EXPECT_EQ(Picture(bitmap),
              "yyyyyyyyyy\n"
              "yyyyyyyyyy\n"
              "yy......yy\n"
              "yy......yy\n"
              "yy......yy\n"
              "yy......yy\n"
              "yyyyyyyyyy\n"
              "yyyyyyyyyy\n");
    bitmap.SetSize(10, 8);
    canvas.RoundFrameRect({0, 0, 5, 4}, Yellow);
    EXPECT_EQ(Picture(bitmap),
              "..yyyyyy..\n"
              "..yyyyyy..\n"
              "yy......yy\n"
              "yy......yy\n"
              "yy......yy\n"
              "yy......yy\n"
              "..yyyyyy..\n"
              "..yyyyyy..\n");
}

// Yellow pixels in a row of the picture from x on, before the first that is not.
int YellowRun(const TBitmap& bitmap, int x, int y, int dx, int dy)
{
    // The step (dx, dy) sets the direction, so the same helper measures a line from any side. The
    // run ends at the bitmap's edge, and a start that is outside or not yellow gives 0.
    int run = 0;
    for (; x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height() && bitmap.Pixel(x, y) == Yellow;
         x += dx, y += dy)
        ++run;
    return run;
}

// The parameter is the scale factor between logical and device pixels.
class CanvasScaleTest : public ::testing::TestWithParam<double> {};

// Frames at positions whose edges round differently: equally thick on every side, and gone
// again when drawn twice in XOR, so no hover or drag frame leaves a trace at any scale.
TEST_P(CanvasScaleTest, FramesAreEquallyThickEverywhereAndXorTwiceLeavesNothing)
{
    const TScale scale(GetParam());
    const TRect frames[] = {{1, 1, 9, 9}, {3, 2, 8, 7}, {2, 3, 5, 9}, {0, 5, 10, 6}, {4, 4, 7, 7}, {-3, -3, 9, 20}};
    for (const TRect& frame : frames) {
        TBitmap bitmap(scale.ToDevice(12), scale.ToDevice(12));
        TCanvas canvas(bitmap, scale);
        canvas.FrameRect(frame, Yellow);
        const TRect device = scale.ToDevice(frame);
        // Thickness is measured at the middle of each side, away from the corners, where the
        // crossing line would lengthen the run.
        const int middleX = (device.Left + device.Right) / 2;
        const int middleY = (device.Top + device.Bottom) / 2;
        // Leaves out the frame that starts above the bitmap, whose top line is not visible, and
        // the one that is a single logical pixel high, whose opposite lines meet and would be
        // measured as one.
        if (frame.Top >= 0 && frame.Height() >= 3 && frame.Width() >= 3) {
            EXPECT_EQ(YellowRun(bitmap, middleX, device.Top, 0, 1), scale.LineWidth());
            // Right and bottom are exclusive, so the walk inward starts one pixel before them.
            EXPECT_EQ(YellowRun(bitmap, middleX, device.Bottom - 1, 0, -1), scale.LineWidth());
            EXPECT_EQ(YellowRun(bitmap, device.Left, middleY, 1, 0), scale.LineWidth());
            EXPECT_EQ(YellowRun(bitmap, device.Right - 1, middleY, -1, 0), scale.LineWidth());
        }

        TBitmap base(bitmap.Width(), bitmap.Height());
        // With a red square on black, the XOR frames cross two colours, and both must come back.
        TCanvas(base, scale).FillRect({2, 2, 8, 8}, Red);
        for (auto draw : {&TCanvas::FrameRect, &TCanvas::RoundFrameRect}) {
            // A fresh copy for each kind of frame, so a trace left by one cannot affect the other.
            TBitmap drawn = base;
            TCanvas xorCanvas(drawn, scale);
            (xorCanvas.*draw)(frame, Yellow, TPenMode::Xor);
            EXPECT_NE(Picture(drawn), Picture(base));
            (xorCanvas.*draw)(frame, Yellow, TPenMode::Xor);
            EXPECT_EQ(Picture(drawn), Picture(base)) << "frame " << frame.Left << "," << frame.Top;
        }
    }
}

// A picture keeps its own size and pixels wherever it lands; the rectangle logged is the one
// changed on the device.
TEST_P(CanvasScaleTest, ImagesLandOnWholeDevicePixelsAndChangesAreLoggedThere)
{
    const TScale scale(GetParam());
    const int side = scale.ToDevice(4);
    TImage image{side, side, std::vector<std::uint32_t>(std::size_t(side * side), 0xFFFF0000u)};
    TBitmap bitmap(scale.ToDevice(40), scale.ToDevice(8));
    TCanvas canvas(bitmap, scale);
    std::vector<TRect> log;
    canvas.LogChanges(&log);
    // Steps through 1, 6, 11 and so on up to 31, so that at fractional scales the left edge is
    // rounded from different fractions. The last image ends at logical column 35, well inside the
    // 40.
    for (int x = 1; x < 36; x += 5) {
        // Without this the log would still hold the earlier images, and the comparison with a
        // single rectangle would fail.
        log.clear();
        canvas.Draw(x, 3, image);
        const TRect expected = RectAt(scale.ToDevice(x), scale.ToDevice(3), side, side);
        EXPECT_EQ(log, std::vector<TRect>{expected}) << "at " << x;
        EXPECT_EQ(bitmap.Pixel(expected.Left, expected.Top), Red);
        EXPECT_EQ(bitmap.Pixel(expected.Right - 1, expected.Bottom - 1), Red);
        // The pixel diagonally beyond the last corner is below all the images in this loop, so it
        // is still black whatever was drawn before.
        EXPECT_EQ(bitmap.Pixel(expected.Right, expected.Bottom), Black);
    }
}

// The clip region is given in logical pixels and keeps the device pixels of its hole untouched.
TEST_P(CanvasScaleTest, ClipRegionIsMappedToTheDevice)
{
    const TScale scale(GetParam());
    TBitmap bitmap(scale.ToDevice(6), scale.ToDevice(3));
    TCanvas canvas(bitmap, scale);
    TRegion region({0, 0, 6, 3});
    region.Subtract({2, 1, 5, 9});
    canvas.SetClipRegion(region);
    canvas.FillRect({0, 0, 6, 3}, Red);
    // The hole was cut down to row 9 but the region ends at row 3, so the expected rectangle stops
    // there. At scale 2 it becomes {4, 2, 10, 6}: columns 4 to 9 and rows 2 to 5 stay black.
    const TRect hole = scale.ToDevice(TRect{2, 1, 5, 3});
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ASSERT_EQ(bitmap.Pixel(x, y), hole.Contains({x, y}) ? Black : Red) << x << ", " << y;
}

// A host whose pointer comes in device pixels hits what was drawn under it: every device
// pixel of a logical pixel, also left of and above the origin, maps back to that pixel.
TEST_P(CanvasScaleTest, EveryDevicePixelMapsBackToTheLogicalPixelThatHoldsIt)
{
    const TScale scale(GetParam());
    for (int logical = -40; logical < 40; ++logical)
        for (int device = scale.ToDevice(logical); device < scale.ToDevice(logical + 1); ++device)
            ASSERT_EQ(scale.ToLogical(device), logical) << "device pixel " << device;
    EXPECT_EQ(scale.ToLogical(TPoint{scale.ToDevice(7), scale.ToDevice(-3)}), (TPoint{7, -3}));
}

// Scale 1.0 is included, so the same rules are checked where logical and device pixels coincide.
INSTANTIATE_TEST_SUITE_P(Scales, CanvasScaleTest, ::testing::Values(1.0, 1.25, 1.5, 1.75, 2.0, 3.0));

} // namespace
