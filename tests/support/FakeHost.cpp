/*
 * Stands in for text output, artwork and screen memory with results that tests can predict.
 * Measuring and drawing share one box size, so a drawn caption fills exactly the area measured for
 * it.
 */
#include "tests/support/FakeHost.h"

#include "tests/support/TestArtwork.h"
#include "toolkit/Canvas.h"

namespace {

// Counts the UTF-8 bytes that don't continue a character: "é" has two bytes but counts once.
int CodePoints(const std::string& text)
{
    int count = 0;
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

} // namespace

TSize TFakeHost::MeasureText(const std::string& text)
{
    return {CodePoints(text) * GlyphWidth, GlyphHeight};
}

void TFakeHost::DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color)
{
    const TSize size = MeasureText(text);
    TCanvas(target, TScale(Scale)).FillRect(RectAt(topLeft.X, topLeft.Y, size.Width, size.Height), color);
}

TArtwork TFakeHost::ArtworkAt(double scale)
{
    return TestArtwork(scale);
}

// The span points into LentScreenPixels, so the next call may invalidate it.
std::span<std::uint32_t> TFakeHost::ScreenPixels(TSize size)
{
    if (!LendsScreenPixels)
        return {};
    // Not black, so that a surface that skipped filling it would show.
    LentScreenPixels.assign(std::size_t(size.Width) * std::size_t(size.Height), 0x00ABCDEF);
    return LentScreenPixels;
}
