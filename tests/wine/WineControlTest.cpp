// The control window of the Windows program under Wine, on one screen with the bar: it opens
// where the settings file keeps it, its Start button starts the bar, its live view follows the
// bar, and the bar's shortcuts work from it.
#include "WineFixture.h"

#include "tests/support/Pixels.h"

#include <X11/keysym.h>

#include <fstream>
#include <iterator>
#include <set>

namespace E2e {

using namespace TestSupport;
namespace {

    constexpr const char* ControlCaption = "Vislamp control";
    // Above the bar's row, so that both show at once.
    constexpr TScreenRect KeptPlace{20, 40, 520, 400};
    constexpr std::uint32_t UnlitCell = 0x282838;
    constexpr std::uint32_t GreenRim = 0x66FF66;

    // The view as found on the screen: its corner and its cells' middle row.
    struct TViewCells {
        int Left = 0;
        int Top = 0;
        int Y = 0;
    };

    // The view is black with a row of cells, all but the lit one a dark grey: the cells' middle
    // row is the middle of the rows that hold the grey, the view's corner 6 pixels above them
    // and where the black ends left of the first cell.
    std::optional<TViewCells> FindView(const TScreenImage& image)
    {
        int first = -1;
        int last = -1;
        int firstCell = 0;
        for (int y = image.Area.Y; y < image.Area.Y + image.Area.Height; ++y)
            for (int x = image.Area.X; x < image.Area.X + image.Area.Width; ++x)
                if (image.At(x, y) == UnlitCell) {
                    if (first < 0)
                        firstCell = x;
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        if (first < 0)
            return std::nullopt;
        TViewCells view{firstCell, first - 6, (first + last) / 2};
        while (view.Left > image.Area.X && image.At(view.Left - 1, view.Y) == Black)
            --view.Left;
        return view;
    }

    // The cells along the view's middle row: how many, and which one is lit (-1: none).
    struct TViewRow {
        int Cells = 0;
        int Lit = -1;
    };
    TViewRow ReadView(const TScreenImage& image, const TViewCells& view)
    {
        TViewRow row;
        bool inCell = false;
        for (int x = view.Left; x < image.Area.X + image.Area.Width; ++x) {
            const std::uint32_t pixel = image.At(x, view.Y);
            const bool cell = pixel == UnlitCell || pixel == GreenRim;
            if (cell && !inCell) {
                if (pixel == GreenRim)
                    row.Lit = row.Cells;
                ++row.Cells;
            }
            inCell = cell;
        }
        return row;
    }

    class TWineControlTest : public TWineFixture {
    protected:
        void KeepPlace()
        {
            std::ofstream(SettingsBesideExe(), std::ios::binary)
                << "[Control]\r\nLeft=" << KeptPlace.X << "\r\nTop=" << KeptPlace.Y << "\r\nWidth=" << KeptPlace.Width
                << "\r\nHeight=" << KeptPlace.Height << "\r\n";
        }

        // Samples the screen until the bar and the view have shown the same lit lamp at `wanted`
        // different lamps, each in one grab of both; the lamps matched.
        std::set<int> MatchesBetweenBarAndView(const TViewCells& view, std::size_t wanted)
        {
            std::set<int> matched;
            const Layout::TLampRow row = Layout::FullRow();
            const TScreenRect both{0, KeptPlace.Y, FXvfb.Size().Width, row.CentreY() + 1 - KeptPlace.Y};
            WaitForScreen(
                both,
                [&](const TScreenImage& image) {
                    const std::vector<int> bar = LitLamps(image, row);
                    if (bar.size() == 1 && ReadView(image, view).Lit == bar.front())
                        matched.insert(bar.front());
                    return matched.size() >= wanted;
                },
                60s);
            return matched;
        }
    };

    TEST_F(TWineControlTest, StartsTheBarAndItsViewFollowsIt)
    {
        KeepPlace();
        const pid_t pid = StartShown({"--control", "--language", "en"});
        const auto control = WaitForWindowTitled(ControlCaption);
        ASSERT_TRUE(control);
        EXPECT_EQ(control->Geometry.X, KeptPlace.X);
        EXPECT_EQ(control->Geometry.Y, KeptPlace.Y);

        std::optional<TViewCells> view;
        ASSERT_TRUE(WaitForScreen(control->Geometry, [&](const TScreenImage& image) {
            view = FindView(image);
            return view && ReadView(image, *view).Cells == Layout::FullRowLampCount;
        })) << "the view never showed the bar's 38 lamps";

        // Start/Stop stands under the view, 8 pixels below it and from its left edge.
        const int buttonX = view->Left + 20;
        const int buttonY = view->Top + 40 + 8 + 13;
        FXvfb.MovePointer(buttonX, buttonY);
        FXvfb.Click(TButton::Left);
        EXPECT_GE(MatchesBetweenBarAndView(*view, 4).size(), 4u) << "the view did not follow the bar";

        // The same button stops the bar; Ctrl+S in this window starts it again.
        FXvfb.Click(TButton::Left);
        const Layout::TLampRow row = Layout::FullRow();
        const TScreenRect bar{0, row.CentreY(), FXvfb.Size().Width, 1};
        EXPECT_TRUE(WaitForScreen(bar, [&](const TScreenImage& image) { return LitLamps(image, row).empty(); }, 30s))
            << "Start/Stop did not stop the bar";
        FXvfb.TypeKey(XK_s, TModifier::Control);
        EXPECT_FALSE(MatchesBetweenBarAndView(*view, 1).empty()) << "Ctrl+S in the control window did not start the bar";

        // Ctrl+Q from here too; the window's place is written back.
        FXvfb.TypeKey(XK_q, TModifier::Control);
        EXPECT_EQ(WaitForExit(pid), 0);
        std::ifstream file(SettingsBesideExe(), std::ios::binary);
        const std::string settings{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_NE(settings.find("[Control]\r\nLeft=20\r\nTop=40\r\nWidth=520\r\nHeight=400\r\n"), std::string::npos)
            << settings;
    }

} // namespace
} // namespace E2e
