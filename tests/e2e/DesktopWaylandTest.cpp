// The program on the Wayland compositors Debian ships, natively (Qt's Wayland platform), each
// compositor nested in the test's X server: the window must be opaque black over the whole
// output with the bar across its middle. Compositors that honour the alpha byte showed the
// desktop through the black, or nothing of the program at all.
#include "Desktops.h"
#include "Fixture.h"

#include <string>

namespace E2e {
namespace {

    using namespace Layout;

    class TDesktopWaylandTest : public TVislampFixture, public ::testing::WithParamInterface<TCompositorTraits> {
    protected:
        TDesktopWaylandTest() : TVislampFixture(TNestedCompositor::OutputSize) {}

        void SetUp() override
        {
            FCompositor.emplace(GetParam().Compositor, FXvfb, FRun.RuntimeDir().parent_path());
            const std::string failure = FCompositor->Start();
            ASSERT_TRUE(failure.empty()) << GetParam().Name << ": " << failure;
            // Nested compositors draw their own pointer into the output, at its corner until it moves.
            const TScreenPoint rest = RestingPointer(TNestedCompositor::OutputSize);
            FXvfb.GlidePointer(rest.X - 40, rest.Y - 40, rest.X, rest.Y);
            FRun.Environment().push_back("WAYLAND_DISPLAY=" + FCompositor->Socket());
            FRun.Environment().push_back("QT_QPA_PLATFORM=wayland");
            FRun.Environment().push_back("XDG_SESSION_TYPE=wayland");
            FRun.Unset() = {"QT_QPA_PLATFORM", "DISPLAY"};
        }

        // A rectangle of the output, in the X server's coordinates.
        TScreenRect At(int x, int y, int width, int height) const
        {
            const TScreenRect output = FCompositor->Output();
            return {output.X + x, output.Y + y, width, height};
        }

        // Black everywhere but the bar, whose idle frame spans the output's width at its middle.
        ::testing::AssertionResult CoversTheOutput() const
        {
            constexpr int width = TNestedCompositor::OutputSize.Width;
            constexpr int height = TNestedCompositor::OutputSize.Height;
            const int barTop = (height - BarHeight) / 2;
            const struct {
                TScreenRect Area;
                std::uint32_t Colour;
                const char* Name;
            } parts[] = {{At(0, barTop, width, 1), Yellow, "the bar's top edge"},
                         {At(0, 0, width, 40), Black, "along the top"},
                         {At(0, 40, 4, barTop - 40), Black, "the left edge"},
                         {At(width - 4, 40, 4, barTop - 40), Black, "the right edge"},
                         {At(0, height - 40, width, 40), Black, "along the bottom"}};
            for (const auto& part : parts) {
                if (auto uniform = IsUniform(FXvfb.Grab(part.Area), part.Colour); !uniform) {
                    return uniform << " (" << part.Name << ")";
                }
            }
            return ::testing::AssertionSuccess();
        }

        std::optional<TNestedCompositor> FCompositor;
    };

    TEST_P(TDesktopWaylandTest, WindowIsOpaqueAndCoversTheOutput)
    {
        FRun.Start();
        EXPECT_TRUE(WaitUntilSteady([&] { return static_cast<bool>(CoversTheOutput()); }, 1s, 20s))
            << CoversTheOutput().message() << "\n" << FRun.Logs();
    }

    INSTANTIATE_TEST_SUITE_P(Compositors, TDesktopWaylandTest, ::testing::ValuesIn(AllCompositors()),
                             [](const ::testing::TestParamInfo<TCompositorTraits>& compositor) {
                                 return std::string(compositor.param.Name);
                             });

} // namespace
} // namespace E2e
