// The main window on a HiDPI screen: bitmaps and pictures in device pixels, the layout, the
// pointer and the settings file in logical ones.
#include "FormFixture.h"

#include "toolkit/Exception.h"
#include "toolkit/SettingsLocation.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The lit pixels of one lamp, cut out of a bitmap by their own bounding box.
struct TPatch {
    TRect Box;
    std::vector<std::uint32_t> Pixels;

    friend bool operator==(const TPatch&, const TPatch&) = default;
};

TPatch NonBlackPatch(const TBitmap& bitmap, const TRect& area)
{
    const TRect box = InkedBounds(bitmap, area);
    TPatch patch{box.Translated(-box.Left, -box.Top), {}};
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x)
            patch.Pixels.push_back(bitmap.Pixel(x, y));
    return patch;
}

class HiDpiFormTest : public FormTest, public ::testing::WithParamInterface<double> {
protected:
    // A screen whose lamp positions and gaps round every way at fractional scales.
    void CreateScaled()
    {
        Host.Scale = GetParam();
        Create({800, 600});
    }
    TRect Device(const TRect& logical) const { return TScale(GetParam()).ToDevice(logical); }

    // Each lit lamp of the row the screen shows, cut out by its own pixels.
    std::vector<TPatch> LitLampPatches() const
    {
        const TBitmap& screen = Form->Screen();
        const TRect rows = Device({0, 275 + 3, 800, 275 + 47});
        const int centre = Device({0, 275 + 25, 0, 0}).Top;
        std::vector<TPatch> patches;
        for (int x = 0; x < screen.Width(); ++x) {
            if (screen.Pixel(x, centre) == Black)
                continue;
            const int first = x;
            while (x < screen.Width() && screen.Pixel(x, centre) != Black)
                ++x;
            patches.push_back(NonBlackPatch(screen, {first - 4, rows.Top, x + 4, rows.Bottom}));
        }
        return patches;
    }
};

TEST_P(HiDpiFormTest, BitmapsAreInDevicePixelsAndTheLayoutInLogicalOnes)
{
    CreateScaled();
    const TScale scale(GetParam());
    EXPECT_EQ(Form->Screen().Width(), scale.ToDevice(800));
    EXPECT_EQ(Form->Screen().Height(), scale.ToDevice(600));
    EXPECT_EQ(Form->ControlState().MaxLampCount, 16);
    EXPECT_EQ(IdleBarOnScreen(), Device({0, (600 - 50) / 2, 800, (600 - 50) / 2 + 50}));

    // The pointer's logical position hits the logical rectangles; what they show lands at
    // the matching device pixels.
    MoveTo(790, 5);
    Form->FormPaint();
    const TRect closeBox = Device({776, 0, 800, 24});
    EXPECT_EQ(InkedBounds(Form->Screen(), Device({700, 0, 800, 100})), closeBox);
    EXPECT_EQ(Form->Screen().Pixel(closeBox.Left, closeBox.Top), Rgb(97, 0, 0));
    EXPECT_EQ(Form->Screen().Pixel(closeBox.Left - 1, closeBox.Top), Black);
}

// Whatever the rounding of its position, each lamp of the row is the same picture, pixel
// for pixel: it never changes shape as it moves.
TEST_P(HiDpiFormTest, ALampHasTheSamePixelsAtEveryPositionOfTheRow)
{
    CreateScaled();
    ASSERT_TRUE(Form->ChangeLampCount(7));
    // Lit by the sweep, one after the other, and all at once.
    std::vector<TPatch> patches;
    ASSERT_TRUE(Form->StartSet());
    for (int step = 0; step < 8; ++step) {
        TicksToNextStep();
        Form->FormPaint();
        const std::vector<TPatch> lit = LitLampPatches();
        ASSERT_EQ(lit.size(), 1u) << "step " << step;
        patches.push_back(lit[0]);
    }
    ASSERT_TRUE(Form->StopSet());
    Form->FormPaint();
    Form->ShowAllLamps();
    const std::vector<TPatch> allOn = LitLampPatches();
    EXPECT_EQ(allOn.size(), 7u);
    patches.insert(patches.end(), allOn.begin(), allOn.end());
    ASSERT_FALSE(patches.front().Pixels.empty());
    for (std::size_t lamp = 1; lamp < patches.size(); ++lamp)
        EXPECT_TRUE(patches[lamp] == patches.front()) << "patch " << lamp << " differs from the first";
}

// The frames drawn on the screen are a line wide on the device, and the drag frame, drawn
// and undone by XOR, leaves the screen as it was when it returns.
TEST_P(HiDpiFormTest, FramesAreScaleThickAndADragLeavesNoTrace)
{
    CreateScaled();
    Form->FormPaint();
    const TRect bar = Device({0, 275, 800, 325});
    const int line = TScale(GetParam()).LineWidth();
    for (int y = bar.Top; y < bar.Top + line + 1; ++y)
        EXPECT_EQ(Form->Screen().Pixel(bar.Left + 100, y), y < bar.Top + line ? Yellow : Black) << "row " << y;

    const int grab = 275 + 20;
    Host.Pointer = {400, grab};
    Form->FormMouseDown(TMouseButton::Left, {}, 400, grab);
    const TBitmap before = Form->Screen();
    for (const int y : {grab + 7, grab + 30, grab + 31, grab - 3, grab})
        MoveTo(400, y);
    EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + std::size_t(before.Width()) * std::size_t(before.Height()),
                           Form->Screen().Bits()));
}

INSTANTIATE_TEST_SUITE_P(Scales, HiDpiFormTest, ::testing::Values(1.25, 1.5, 1.75, 2.0, 3.0));

// A scale the window cannot draw at is taken as 1; pictures of the wrong size for the scale
// are an error rather than pictures drawn out of place.
TEST_F(FormTest, AnUnusableScaleCountsAsOneAndArtworkOfTheWrongSizeIsAnError)
{
    for (const double unusable : {0.0, -2.0, std::nan(""), 1e9}) {
        Host.Scale = unusable;
        Create({400, 300});
        EXPECT_EQ(Form->Screen().Width(), 400) << unusable;
    }

    class TOneScaleHost : public TFakeHost {
        TArtwork ArtworkAt(double) override { return TestArtwork(); }
    } host;
    host.Scale = 2.0;
    TVislampForm form(host, TestArtwork(), SettingsFileName(Dir.Path()));
    EXPECT_THROW(form.FormCreate(), TException);
}

} // namespace
