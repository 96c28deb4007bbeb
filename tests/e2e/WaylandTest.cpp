// On a Wayland compositor with a panel (weston's desktop shell, shown in a window of the test's
// X server so that XTest input reaches it): the window is full screen over the whole output,
// panel included, and where an X server is at hand too it goes there instead, unless the user
// chose the platform.
#include "DesktopProcess.h"
#include "Fixture.h"

#include <algorithm>

namespace E2e {
namespace {

    using namespace Layout;

    // The output fills the X server's screen, so that the X pointer never leaves weston's window:
    // weston follows it by relative motion, which an exit and entry elsewhere would skew.
    constexpr int OutputWidth = 1280;
    constexpr int OutputHeight = 720;
    // weston's panel is 32 pixels tall, along the top.
    constexpr int PanelHeight = 32;
    constexpr const char* Socket = "wayland-vislamp";

    class TWaylandTest : public TVislampFixture {
    protected:
        TWaylandTest() : TVislampFixture({OutputWidth, OutputHeight}) {}

        void SetUp() override
        {
            const std::filesystem::path home = FRun.RuntimeDir().parent_path() / "home";
            FCompositor.emplace(
                TChildLaunch{{"weston", "--backend=x11-backend.so", "--use-pixman", "--no-config", "--idle-time=0",
                              "--socket=" + std::string(Socket), "--width=" + std::to_string(OutputWidth),
                              "--height=" + std::to_string(OutputHeight)},
                             {"PATH=/usr/local/bin:/usr/bin:/bin", "DISPLAY=" + FXvfb.DisplayName(),
                              "HOME=" + home.string(), "XDG_RUNTIME_DIR=" + FRun.RuntimeDir().string()},
                             (FRun.RuntimeDir().parent_path() / "weston-log.txt").string()});
            const auto output = FXvfb.WaitForTopLevel(
                [](const TTopLevel& window) { return window.Viewable && window.Title.starts_with("Weston"); }, 10s);
            ASSERT_TRUE(output) << "weston showed no output window (is it installed?)";
            FOutput = output->Geometry;
            ASSERT_EQ(FOutput.Width, OutputWidth);
            ASSERT_EQ(FOutput.Height, OutputHeight);
            // The panel is up once its strip is neither the X root's white nor the program's black.
            ASSERT_TRUE(WaitForScreen(
                At(OutputWidth / 2, PanelHeight / 2, 1, 1),
                [](const TScreenImage& image) {
                    return image.Pixels.front() != 0xFFFFFF && image.Pixels.front() != Black;
                },
                10s))
                << "weston's panel never showed";

            // weston draws its pointer into the output, at the corner until the pointer first moves.
            const TScreenPoint rest = RestingPointer({OutputWidth, OutputHeight});
            FXvfb.GlidePointer(rest.X - 40, rest.Y - 40, rest.X, rest.Y);

            FRun.Environment().push_back("WAYLAND_DISPLAY=" + std::string(Socket));
            FRun.Environment().push_back("XDG_SESSION_TYPE=wayland");
            FRun.Unset() = {"QT_QPA_PLATFORM", "DISPLAY"};
        }

        // A rectangle of the output, in the X server's coordinates.
        TScreenRect At(int x, int y, int width, int height) const
        {
            return {FOutput.X + x, FOutput.Y + y, width, height};
        }

        bool OutputShowsTheProgram() const { return IsUniform(FXvfb.Grab(At(0, 0, OutputWidth, PanelHeight)), Black); }

        std::optional<TDesktopProcess> FCompositor;
        TScreenRect FOutput;
    };

    TEST_F(TWaylandTest, WindowCoversTheWholeOutputAndItsPanel)
    {
        FRun.Start();
        EXPECT_TRUE(IsUniform(WaitForUniform(At(0, 0, OutputWidth, PanelHeight), Black), Black)) << "over the panel";
        // The idle bar's frame spans the output's width, centred on its height: the window's
        // surface is exactly the output (a smaller one would be centred on weston's black).
        const int barTop = (OutputHeight - BarHeight) / 2;
        EXPECT_TRUE(IsUniform(WaitForUniform(At(0, barTop, OutputWidth, 1), Yellow), Yellow)) << "the bar's top edge";
        EXPECT_TRUE(IsUniform(FXvfb.Grab(At(0, barTop - 1, OutputWidth, 1)), Black)) << "above the bar";
        EXPECT_TRUE(IsUniform(FXvfb.Grab(At(0, OutputHeight - PanelHeight, OutputWidth, PanelHeight)), Black))
            << "along the bottom";

        // The menu at the output's top-left corner. (weston follows the X pointer by relative
        // motion and falls behind a fast glide by some pixels: too many for a target as small as
        // the close box, but the bar's edge above already shows where the output ends.)
        const TScreenPoint rest = RestingPointer({OutputWidth, OutputHeight});
        FXvfb.GlidePointer(rest.X, rest.Y, FOutput.X + 20, FOutput.Y + 18);
        EXPECT_TRUE(WaitForScreen(
            At(MenuButton(0).X, MenuButton(0).Y, MenuButton(0).Width, MenuButton(0).Height),
            [](const TScreenImage& caption) { return std::ranges::count(caption.Pixels, CaptionWhite) > 10; }))
            << "no menu at the output's top-left corner";
    }

    struct TPlatformCase {
        const char* Name;
        std::vector<std::string> Environment;
        std::vector<std::string> Arguments;
        bool OnTheXServer;
    };

    void PrintTo(const TPlatformCase& param, std::ostream* stream)
    {
        *stream << param.Name;
    }

    class TPlatformChoiceTest : public TWaylandTest, public ::testing::WithParamInterface<TPlatformCase> {};

    TEST_P(TPlatformChoiceTest, AnXServerAtHandIsPreferredUnlessThePlatformIsChosen)
    {
        FRun.Environment().insert(FRun.Environment().end(), GetParam().Environment.begin(),
                                  GetParam().Environment.end());
        FRun.Unset() = {"QT_QPA_PLATFORM"};
        const pid_t pid = FRun.Start(GetParam().Arguments);
        if (GetParam().OnTheXServer) {
            EXPECT_TRUE(FRun.WaitForMainWindow(pid)) << "no window on the X server";
        } else {
            EXPECT_TRUE(WaitUntil([&] { return OutputShowsTheProgram(); }, 10s)) << "nothing on the compositor";
            EXPECT_FALSE(FRun.WaitForMainWindow(pid, 0s));
        }
    }

    INSTANTIATE_TEST_SUITE_P(
        Sessions, TPlatformChoiceTest,
        ::testing::Values(TPlatformCase{"XwaylandAtHand", {}, {}, true},
                          TPlatformCase{"WaylandChosenByTheEnvironment", {"QT_QPA_PLATFORM=wayland"}, {}, false},
                          TPlatformCase{"WaylandChosenByTheCommandLine", {}, {"-platform", "wayland"}, false}),
        [](const ::testing::TestParamInfo<TPlatformCase>& session) { return std::string(session.param.Name); });

} // namespace
} // namespace E2e
