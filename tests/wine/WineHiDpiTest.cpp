// The Windows program on a HiDPI monitor under Wine (the prefix's DPI): the layout in logical
// (96-DPI) pixels, everything drawn at the monitor's own resolution, the dialogs with it.
#include "WineFixture.h"

#include "tests/support/Pixels.h"

#include <X11/keysym.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace E2e {

using namespace TestSupport;
namespace {

    // Scale is Dpi / 96, the factor from logical to device pixels: 144 / 96 = 1.5.
    struct TDpiCase {
        const char* Name;
        int Dpi;
        double Scale;
    };

    class TWineHiDpiTest : public TWineFixture, public ::testing::WithParamInterface<TDpiCase> {
    protected:
        // Rounds halves up: at 1.5, logical 5 is 7.5 and becomes 8.
        int Device(int logical) const { return static_cast<int>(std::floor(logical * GetParam().Scale + 0.5)); }
        TScreenRect Device(TScreenRect logical) const
        {
            // Rounds the edges and takes the size as their difference, so that rectangles which
            // touch in logical pixels still touch on the screen. At 1.5, X 5 with width 5 has
            // edges 8 and 15 and is 7 wide, whereas rounding the width alone would give 8.
            return {Device(logical.X), Device(logical.Y), Device(logical.X + logical.Width) - Device(logical.X),
                    Device(logical.Y + logical.Height) - Device(logical.Y)};
        }
        int Logical(int device) const { return static_cast<int>(std::lround(device / GetParam().Scale)); }

        // Ctrl+Q until the program has gone. Wine without a window manager gives the keyboard back
        // to the main window after a dialog only when it is clicked: where nothing reacts.
        bool Quit(pid_t pid)
        {
            return WaitUntil(
                [&] {
                    const TScreenPoint resting = Layout::RestingPointer({FXvfb.Size().Width, FXvfb.Size().Height});
                    FXvfb.MovePointer(resting.X, resting.Y);
                    FXvfb.Click(TButton::Left);
                    FXvfb.TypeKey(XK_q, TModifier::Control);
                    // Any exit status ends the loop, not only 0. The two seconds give the program
                    // time to close before the next click and key.
                    return WaitForExit(pid, 2s).has_value();
                },
                60s);
        }
    };

    std::string ReadFile(const std::filesystem::path& path)
    {
        // Binary mode keeps the line ends as they are, which the comparison with \r\n relies on. A
        // file that cannot be opened reads as an empty string, so the comparison fails.
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The main window: captions inside their buttons, as many lamps as fit in logical pixels
    // (25 on a 1920-pixel monitor at 150 %), each the same picture wherever it lands, nothing
    // doubled from 1x; the settings dialog scaled; the settings file in logical pixels.
    TEST_P(TWineHiDpiTest, LaidOutAsAt96DpiAndDrawnAtTheMonitorsResolution)
    {
        // Must come before the start: a process already running would keep the old prefix and its
        // DPI.
        UsePrefixAtDpi(GetParam().Dpi);
        const pid_t pid = StartShown();
        const int height = Logical(FXvfb.Size().Height);
        const int barTop = (height - Layout::BarHeight) / 2;

        // The pointer has to come over the menu for its captions to appear, so the wait below
        // looks for the first caption pixel.
        FXvfb.GlidePointer(400, 300, Device(8), Device(20));
        const TScreenRect menu = Device(TScreenRect{0, 0, 350, 36});
        ASSERT_TRUE(WaitForScreen(menu, [](const TScreenImage& image) { return Contains(image, Layout::CaptionWhite); }));
        const TScreenImage captions = FXvfb.Grab(menu);
        std::vector<int> inked(Layout::MenuButtonCount);
        for (int y = menu.Y; y < menu.Y + menu.Height; ++y) {
            for (int x = menu.X; x < menu.X + menu.Width; ++x) {
                if (captions.At(x, y) != Layout::CaptionWhite) {
                    continue;
                }
                // Stays -1 when no button holds the pixel, and the assertion below then stops the
                // test at the first stray one.
                int inside = -1;
                for (int button = 0; button < Layout::MenuButtonCount; ++button) {
                    const TScreenRect rect = Device(Layout::MenuButton(button));
                    if (x >= rect.X && x < rect.X + rect.Width && y >= rect.Y && y < rect.Y + rect.Height) {
                        inside = button;
                    }
                }
                ASSERT_GE(inside, 0) << "caption pixel outside every button at " << x << ", " << y;
                ++inked[static_cast<std::size_t>(inside)];
            }
        }
        // The loop above would also accept a button without any caption, so each button must have
        // at least one caption pixel.
        for (int button = 0; button < Layout::MenuButtonCount; ++button) {
            EXPECT_GT(inked[static_cast<std::size_t>(button)], 0) << "no caption in button " << button;
        }

        const TScreenRect allOn = Device(Layout::MenuButton(4));
        FXvfb.MovePointer(allOn.X + allOn.Width / 2, allOn.Y + allOn.Height / 2);
        FXvfb.Click(TButton::Left);
        // Lamps are 40 wide and 50 apart, so n of them need 50n - 10 pixels; hence the added 10. A
        // 1920-pixel screen at 150 % is 1280 logical pixels: 1290 / 50 gives 25 lamps, and the row
        // starts at (1290 - 1250) / 2 = 20. At 200 % it is 960, which gives 19 lamps starting at
        // 10.
        const int count = (Logical(FXvfb.Size().Width) + 10) / 50;
        const int rowLeft = (Logical(FXvfb.Size().Width) + 10 - 50 * count) / 2;
        const int lampTop = barTop + 5;
        const int centreY = Device(lampTop + 20);
        const auto lampLit = [&](const TScreenImage& image, int lamp) {
            // At takes screen coordinates, not offsets into the grabbed area: the image is a
            // single row high, yet it is asked for centreY.
            return IsLampCentreLit(image.At(Device(rowLeft + 50 * lamp + 20), centreY));
        };
        ASSERT_TRUE(WaitForScreen({0, centreY, FXvfb.Size().Width, 1}, [&](const TScreenImage& image) {
            for (int lamp = 0; lamp < count; ++lamp) {
                if (!lampLit(image, lamp)) {
                    return false;
                }
            }
            return true;
        })) << "All ON never showed " << count << " lamps";

        // One grab serves all lamps, so they are compared as they stood at the same moment.
        const TScreenImage bar =
            FXvfb.Grab({0, Device(barTop), FXvfb.Size().Width, Device(barTop + 50) - Device(barTop)});
        TPatch first;
        for (int lamp = 0; lamp < count; ++lamp) {
            const int left = rowLeft + 50 * lamp;
            // The box reaches 2 logical pixels beyond the lamp on each side, to take in anything
            // drawn slightly outside it. It ends at left + 42, short of the next lamp at left +
            // 50.
            const TPatch patch = PatchOf(bar, Device(TScreenRect{left - 2, lampTop - 2, 44, 44}), Black);
            if (lamp == 0) {
                first = patch;
                // Checked on the first lamp because the others are only compared with it: without
                // this, equally wrong or empty pictures would pass. The bounds are 51 to 60 device
                // pixels at 150 % and 68 to 80 at 200 %, so a picture left at its 1x size fails.
                ASSERT_GE(first.Width, Device(34));
                ASSERT_LE(first.Width, Device(40));
                continue;
            }
            EXPECT_TRUE(patch == first) << "lamp " << lamp << " differs from lamp 0";
        }
        // Only a factor of exactly 2 turns every 1x pixel into an even 2x2 block, so doubling is
        // looked for at 200 % alone.
        if (GetParam().Scale == 2.0) {
            EXPECT_FALSE(IsDoubled(FXvfb.Grab(Device(TScreenRect{rowLeft, lampTop, 40, 40})),
                                   [](std::uint32_t pixel) { return pixel != Black; }));
            EXPECT_FALSE(IsDoubled(captions, [](std::uint32_t pixel) { return pixel == Layout::CaptionWhite; }));
        }

        // The settings dialog at the monitor's scale, its lamp pictures drawn for it: each disc
        // is 36 logical pixels across, in device pixels of its own. Ctrl+O waits for the menu
        // to hide, as the pointer leaves it.
        const TScreenPoint rest = Layout::RestingPointer({FXvfb.Size().Width, FXvfb.Size().Height});
        FXvfb.MovePointer(rest.X, rest.Y);
        ASSERT_TRUE(WaitForScreen(menu, [](const TScreenImage& image) { return !Contains(image, Layout::CaptionWhite); }));
        FXvfb.TypeKey(XK_o, TModifier::Control);
        const auto dialog = WaitForCentredDialog("設定");
        ASSERT_TRUE(dialog) << "the settings dialog never showed centred";
        // The client area is 259x146 logical pixels, which is 389x219 at 150 % and 518x292 at 200
        // %. What the window has beyond that is frame: equal borders at the sides and below, and
        // the caption on top.
        const int clientWidth = Device(259);
        const int clientHeight = Device(146);
        const int border = (dialog->Geometry.Width - clientWidth) / 2;
        ASSERT_GE(border, 0) << "the dialog is narrower than its client area at this scale";
        const int clientX = dialog->Geometry.X + border;
        const int clientY = dialog->Geometry.Y + dialog->Geometry.Height - clientHeight - border;
        for (const int left : {36, 120, 204}) {
            const TScreenRect place = Device(TScreenRect{left, 27, 40, 40});
            // The place is relative to the client area, so the client origin is added to get
            // screen coordinates.
            const TScreenRect onScreen{clientX + place.X, clientY + place.Y, place.Width, place.Height};
            // The corner is the dialog's face, once painted: the disc leaves it transparent.
            TPatch disc;
            // Stores each measurement in disc, so that a failure message can give the last size
            // seen. Within 2 device pixels, 52 to 56 passes at 150 % and 70 to 74 at 200 %. A
            // black corner means that the dialog has not painted yet.
            const auto drawnAtScale = [&](const TScreenImage& image) {
                disc = PatchOf(image, onScreen, image.Pixels.front());
                return image.Pixels.front() != Black && std::abs(disc.Width - Device(36)) <= 2
                    && std::abs(disc.Height - Device(36)) <= 2;
            };
            EXPECT_TRUE(WaitForScreen(onScreen, drawnAtScale)) << "the picture at " << left << " is " << disc.Width
                                                               << "x" << disc.Height << ", not about "
                                                               << Device(36) << " across";
            const TScreenImage image = FXvfb.Grab(onScreen);
            if (GetParam().Scale == 2.0) {
                // The dialog's face colour is taken from the corner pixel rather than assumed, and
                // everything that differs from it counts as the picture.
                const std::uint32_t face = image.Pixels.front();
                EXPECT_FALSE(IsDoubled(image, [face](std::uint32_t pixel) { return pixel != face; }));
            }
        }

        // Cancelled, and the settings file in logical pixels.
        FXvfb.MovePointer(clientX + Device(134 + 37), clientY + Device(115 + 11));
        FXvfb.Click(TButton::Left);
        // The zero timeout makes each round a single look. With the default one, a look made after
        // the dialog had gone would itself wait a full minute.
        ASSERT_TRUE(WaitUntil([this] { return !WaitForWindowTitled("設定", 0ms); }, 60s));
        // The file is read only after the process has ended, so nothing can still be writing it.
        ASSERT_TRUE(Quit(pid)) << "Ctrl+Q never ended the program";
        std::ostringstream expected;
        // Pos is the bar's top in logical pixels, so a value saved in device pixels would differ
        // by the scale. Num is the count worked out above, such as 25 at 150 % on a 1920-pixel
        // screen.
        expected << "[Pref]\r\nPos=" << barTop << "\r\nColor=1\r\nNum=" << count << "\r\nRate=6\r\n";
        EXPECT_EQ(ReadFile(SettingsBesideExe()), expected.str());
    }

    INSTANTIATE_TEST_SUITE_P(Dpi, TWineHiDpiTest,
                             ::testing::Values(TDpiCase{"OneHundredFortyFour", 144, 1.5},
                                               TDpiCase{"OneHundredNinetyTwo", 192, 2.0}),
                             [](const ::testing::TestParamInfo<TDpiCase>& param) {
                                 // The name becomes the last part of the test's name, where
                                 // googletest accepts only letters, digits and underscores, so
                                 // "150 %" could not be used.
                                 return std::string(param.param.Name);
                             });

} // namespace
} // namespace E2e
