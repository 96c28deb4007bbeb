/*
 * Answers questions about captured screen images: which lamps are lit, whether a colour occurs,
 * what a picture looks like apart from its position, and whether it was doubled. Coordinates are
 * those of the screen, as TScreenImage::At expects, so an area or lamp row asked about must lie
 * within the image.
 */
#include "tests/support/Pixels.h"

#include <algorithm>
#include <iterator>

namespace TestSupport {

std::vector<int> LitLamps(const TScreenImage& image, const Layout::TLampRow& row)
{
    std::vector<int> lit;
    for (int lamp = 0; lamp < static_cast<int>(row.Lefts.size()); ++lamp) {
        if (IsLampCentreLit(image.At(row.CentreX(lamp), row.CentreY()))) {
            lit.push_back(lamp);
        }
    }
    return lit;
}

bool Contains(const TScreenImage& image, std::uint32_t colour)
{
    return std::ranges::find(image.Pixels, colour) != image.Pixels.end();
}

TPatch PatchOf(const TScreenImage& image, TScreenRect area, std::uint32_t background)
{
    // The box starts inside out, so the first differing pixel sets all four edges; right and
    // bottom are exclusive. Ink at x 12 and 15 gives left 12, right 16 and width 4. Without ink
    // the sizes clamp to 0 and the copying loops don't run.
    int left = area.X + area.Width, top = area.Y + area.Height, right = area.X, bottom = area.Y;
    for (int y = area.Y; y < area.Y + area.Height; ++y) {
        for (int x = area.X; x < area.X + area.Width; ++x) {
            if (image.At(x, y) != background) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
    }
    TPatch patch{std::max(right - left, 0), std::max(bottom - top, 0), {}};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            patch.Pixels.push_back(image.At(x, y));
        }
    }
    return patch;
}

bool IsDoubled(const TScreenImage& image, const std::function<bool(std::uint32_t)>& inked)
{
    // Rounds up to an even screen coordinate (5 becomes 6, 4 stays), since blocks align to the
    // screen and not to the image. Blocks cut by an edge are skipped.
    const int firstX = (image.Area.X + 1) & ~1;
    const int firstY = (image.Area.Y + 1) & ~1;
    bool anyInk = false;
    for (int y = firstY; y + 1 < image.Area.Y + image.Area.Height; y += 2) {
        for (int x = firstX; x + 1 < image.Area.X + image.Area.Width; x += 2) {
            const std::uint32_t block[] = {image.At(x, y), image.At(x + 1, y), image.At(x, y + 1),
                                           image.At(x + 1, y + 1)};
            if (std::none_of(std::begin(block), std::end(block), inked)) {
                continue;
            }
            anyInk = true;
            if (std::count(std::begin(block), std::end(block), block[0]) != 4) {
                return false;
            }
        }
    }
    // An image without ink gives false, so a blank capture can't pass as doubled.
    return anyInk;
}

} // namespace TestSupport
