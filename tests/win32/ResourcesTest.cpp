// The pictures the program carries and draws, loaded as the program loads them (the test
// carries the program's resources).
#include "winhost/Resources.h"

#include "lightbar/Layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// At 1 and at every scale drawn ahead, the main window's pictures come from the resources,
// under the names the resource script gives them, each of its scale's size.
TEST(ResourcesTest, TheMainWindowsPicturesOfEveryShippedScaleAreCompiledIn)
{
    std::vector<double> scales{1.0};
    for (const TShippedScale& shipped : ShippedArtworkScales)
        scales.push_back(shipped.Scale);
    for (const double scale : scales) {
        TArtwork artwork;
        ASSERT_NO_THROW(artwork = LoadArtwork(scale)) << "scale " << scale;
        EXPECT_TRUE(IsCompleteAt(artwork, TScale(scale))) << "scale " << scale;
    }
}

// A dialog on a HiDPI monitor gets pictures of its own resolution: the lamp of 40 and the
// icon of 48 logical pixels, in device pixels at the scale.
TEST(ResourcesTest, DialogPicturesAreOfTheirLogicalSizeAtTheScale)
{
    for (const double scale : {1.0, 1.5}) {
        const TScale device(scale);
        for (int color = 0; color < LampColorCount; ++color) {
            const TImage lamp = LoadDialogLampPicture(color, scale);
            EXPECT_EQ(lamp.Width, device.ToDevice(LampSize)) << "scale " << scale << ", colour " << color;
            EXPECT_EQ(lamp.Height, device.ToDevice(LampSize)) << "scale " << scale << ", colour " << color;
        }
        const TImage icon = LoadDialogIconPicture(scale);
        EXPECT_EQ(icon.Width, device.ToDevice(48)) << "scale " << scale;
        EXPECT_EQ(icon.Height, device.ToDevice(48)) << "scale " << scale;
    }
}

} // namespace
