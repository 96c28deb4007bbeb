/*
 * Reads the program's picture off a virtual X server and holds the fixture behind the end-to-end
 * tests. The fixture's waits poll fresh grabs of the screen until a condition holds or a timeout
 * passes. A test goes through StartShown or WaitUntilShown before it sends input that needs a
 * running event loop. The bar view functions work from a single pixel row and count the cells it
 * crosses.
 */
#include "Fixture.h"

#include "tests/support/SweepWatch.h"

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace E2e {

::testing::AssertionResult IsUniform(const TScreenImage& image, std::uint32_t colour)
{
    for (int y = image.Area.Y; y < image.Area.Y + image.Area.Height; ++y) {
        for (int x = image.Area.X; x < image.Area.X + image.Area.Width; ++x) {
            if (image.At(x, y) != colour) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel (%d, %d) is %06X, not %06X", x, y, image.At(x, y), colour);
                return ::testing::AssertionFailure() << text;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

// Counts runs of cell colour: gap, unlit, gap, lit, gap, unlit gives cells 0, 1 and 2 with {1}
// lit, returned only when `cells` is 3. Another count gives nullopt, so a view not yet drawn is
// not mistaken for one with no lamp lit.
std::optional<std::vector<int>> BarViewLitLamps(const TXvfb& xvfb, int y, int left, int right, int cells)
{
    const TScreenImage line = xvfb.Row(y, left, right);
    int cell = -1;
    std::vector<int> lit;
    std::uint32_t previous = 0;
    for (const std::uint32_t pixel : line.Pixels) {
        const bool isCell = pixel == BarViewLit || pixel == BarViewUnlit;
        if (isCell && pixel != previous) {
            ++cell;
            if (pixel == BarViewLit)
                lit.push_back(cell);
        }
        // Zero after a gap lets the next cell start a new run even when it has the same colour as
        // the last.
        previous = isCell ? pixel : 0;
    }
    return cell + 1 == cells ? std::optional<std::vector<int>>(lit) : std::nullopt;
}

std::optional<int> BarViewLitLamp(const TXvfb& xvfb, int y, int left, int right, int cells)
{
    const std::optional<std::vector<int>> lit = BarViewLitLamps(xvfb, y, left, right, cells);
    if (!lit)
        return std::nullopt;
    // With several cells lit this is the rightmost.
    return lit->empty() ? -1 : lit->back();
}

// FXvfb is declared before FRun, so the server exists by the time the run is built on it.
TVislampFixture::TVislampFixture(TScreenSize size, TRunAs runAs) : FXvfb(size), FRun(FXvfb, runAs)
{
    const TScreenPoint rest = Layout::RestingPointer(size);
    FXvfb.MovePointer(rest.X, rest.Y);
}

void TVislampFixture::TearDown()
{
    if (HasFailure()) {
        std::cerr << FRun.Logs();
    }
}

pid_t TVislampFixture::StartShown(const std::vector<std::string>& arguments)
{
    const pid_t pid = FRun.Start(arguments);
    WaitUntilShown(pid);
    return pid;
}

void TVislampFixture::WaitUntilShown(pid_t pid) const
{
    if (!FRun.WaitForMainWindow(pid)) {
        throw std::runtime_error("the main window was never mapped");
    }
    // The root is white and the window draws nothing until its event loop runs, so the
    // first black pixel above the highest bar and right of the menu is the first paint.
    const TScreenRect probe{FXvfb.Size().Width / 2, 20, 1, 1};
    if (!WaitForScreen(probe, [](const TScreenImage& image) { return image.Pixels.front() == Black; })) {
        throw std::runtime_error("the main window never painted");
    }
}

bool TVislampFixture::WaitForScreen(TScreenRect area, const std::function<bool(const TScreenImage&)>& condition,
                                    std::chrono::milliseconds timeout) const
{
    return WaitUntil([&] { return condition(FXvfb.Grab(area)); }, timeout);
}

std::vector<int> TVislampFixture::LitLampsNow(const Layout::TLampRow& row) const
{
    return LitLamps(FXvfb.Row(row.CentreY(), 0, FXvfb.Size().Width), row);
}

std::vector<std::vector<int>> TVislampFixture::WatchSweep(const Layout::TLampRow& row, int lastLamp,
                                                          const std::function<void(const TScreenImage&)>& inspect) const
{
    // Unqualified, the name would find this member and not the library's function.
    return TestSupport::WatchSweep(FXvfb, row, lastLamp, 5s, inspect);
}

TScreenImage TVislampFixture::WaitForUniform(TScreenRect area, std::uint32_t colour) const
{
    // Kept outside the lambda so that the last grab survives a timeout and the caller can name its
    // wrong pixel.
    TScreenImage image;
    WaitUntil(
        [&] {
            image = FXvfb.Grab(area);
            return IsUniform(image, colour);
        },
        5s);
    return image;
}

} // namespace E2e
