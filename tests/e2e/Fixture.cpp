#include "Fixture.h"

#include "Wait.h"

#include <cstdio>
#include <iostream>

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

TVislampFixture::TVislampFixture(TScreenSize size, TRunAs runAs)
    : FXvfb(size)
    , FRun(FXvfb, runAs)
{
    // Rest the pointer where nothing reacts to it: off the menu, the close box and the default bar.
    FXvfb.MovePointer(size.Width / 2, size.Height * 3 / 4);
}

void TVislampFixture::TearDown()
{
    if (HasFailure()) {
        std::cerr << FRun.Logs();
    }
}

TScreenImage TVislampFixture::WaitForUniform(TScreenRect area, std::uint32_t colour) const
{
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
