// The program on a HiDPI screen (Qt's device pixel ratio set by QT_SCALE_FACTOR): the layout
// in logical pixels, everything drawn at the screen's own resolution.
#include "Fixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace E2e {
namespace {

    // Factor goes to Qt as text and Scale into the test's own arithmetic, so both must state the
    // same number.
    struct TScaleCase {
        const char* Name;
        const char* Factor;
        double Scale;
    };

    class HiDpiTest : public TVislampFixture, public ::testing::WithParamInterface<TScaleCase> {
    protected:
        // Rounds halves up: at 1.25, logical 1 is device 1 (1.25) and logical 2 is device 3 (2.5).
        int Device(int logical) const { return static_cast<int>(std::floor(logical * GetParam().Scale + 0.5)); }
    };

    // All ON shows every lamp at once, still: each is the same picture wherever its position
    // rounds to, at 2 it is not made of doubled pixels, and neither are the captions; the idle
    // frame is a line of the device's width.
    TEST_P(HiDpiTest, LampsFramesAndCaptionsAreDrawnAtTheScreensResolution)
    {
        const double scale = GetParam().Scale;
        FRun.Environment().push_back(std::string("QT_SCALE_FACTOR=") + GetParam().Factor);
        StartShown();
        // Back to logical pixels, in which the layout is worked out; Device() then turns each
        // position into a screen pixel.
        const int width = static_cast<int>(std::lround(FXvfb.Size().Width / scale));
        const int height = static_cast<int>(std::lround(FXvfb.Size().Height / scale));
        const int barTop = (height - 50) / 2;

        const int frameX = FXvfb.Size().Width / 2;
        // The frame is 2 pixels thick at 2 and 1 pixel at 1.25. The column read is one pixel
        // longer, to see black right below it.
        const int line = std::max(1, Device(1));
        ASSERT_TRUE(WaitForScreen({frameX, Device(barTop), 1, 1},
                                  [](const TScreenImage& image) { return image.Pixels.front() == Yellow; }));
        const TScreenImage edge = FXvfb.Column(frameX, Device(barTop), Device(barTop) + line + 1);
        for (int y = 0; y <= line; ++y) {
            EXPECT_EQ(edge.At(frameX, Device(barTop) + y), y < line ? Yellow : Black) << "row " << y;
        }

        const TScreenRect menu{0, 0, Device(350), Device(36)};
        // 20 pixels into the fifth 44-pixel step: logical 212, so device 424 at 2 and 265 at 1.25.
        FXvfb.MovePointer(Device(16 + 44 * 4 + 20), Device(18)); // All ON
        ASSERT_TRUE(
            WaitForScreen(menu, [](const TScreenImage& image) { return Contains(image, Layout::CaptionWhite); }));
        FXvfb.Click(TButton::Left);

        // Lamps are 40 wide and 10 apart, with no gap after the last, hence the added 10. A
        // logical width of 960 gives 970 / 50 = 19 lamps and a left margin of (970 - 950) / 2 =
        // 10.
        const int count = (width + 10) / 50;
        const int rowLeft = (width + 10 - 50 * count) / 2;
        const int lampTop = barTop + 5;
        const int centreY = Device(lampTop + 20);
        // All lamps must be lit in the same image, which a sweep passing over them one by one
        // would not satisfy.
        ASSERT_TRUE(WaitForScreen({0, centreY, FXvfb.Size().Width, 1}, [&](const TScreenImage& image) {
            for (int lamp = 0; lamp < count; ++lamp) {
                if (!IsLampCentreLit(image.At(Device(rowLeft + 50 * lamp + 20), centreY))) {
                    return false;
                }
            }
            return true;
        })) << "All ON never showed every lamp";

        // The height is the difference of two rounded edges, not Device(50): at 1.25 a bar from
        // 243 to 293 covers 304 to 366, which is 62 pixels and not 63.
        const TScreenImage bar =
            FXvfb.Grab({0, Device(barTop), FXvfb.Size().Width, Device(barTop + 50) - Device(barTop)});
        TPatch first;
        for (int lamp = 0; lamp < count; ++lamp) {
            const int left = rowLeft + 50 * lamp;
            // Two logical pixels of margin take in a lamp's rounded edges and stay clear of its
            // neighbours, 10 away.
            const TScreenRect cell{Device(left - 2), Device(lampTop - 2), Device(left + 42) - Device(left - 2),
                                   Device(lampTop + 42) - Device(lampTop - 2)};
            const TPatch patch = PatchOf(bar, cell, Black);
            if (lamp == 0) {
                first = patch;
                // Without a least width, patches that were all empty would compare equal and pass.
                ASSERT_GE(first.Width, Device(34));
                continue;
            }
            EXPECT_TRUE(patch == first) << "lamp " << lamp << " differs from lamp 0";
        }

        // Only a whole factor of 2 could show up as doubled pixels. Positions are even there, so
        // the grabs start on the edge of such a pair.
        if (scale == 2.0) {
            const int left = Device(rowLeft);
            const TScreenImage lamp = FXvfb.Grab({left, Device(lampTop), Device(40), Device(40)});
            EXPECT_FALSE(IsDoubled(lamp, [](std::uint32_t pixel) { return pixel != Black; }));
            const TScreenImage captions = FXvfb.Grab(menu);
            EXPECT_FALSE(IsDoubled(captions, [](std::uint32_t pixel) { return pixel == Layout::CaptionWhite; }));
        }
    }

    INSTANTIATE_TEST_SUITE_P(Scales, HiDpiTest,
                             ::testing::Values(TScaleCase{"Two", "2", 2.0}, TScaleCase{"OneAndAQuarter", "1.25", 1.25}),
                             [](const ::testing::TestParamInfo<TScaleCase>& param) {
                                 return std::string(param.param.Name);
                             });

} // namespace
} // namespace E2e
