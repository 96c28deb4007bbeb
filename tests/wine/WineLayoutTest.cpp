// Every language's texts fit where the Windows program shows them, at 96 and 144 DPI: the
// checker (tests/win32/layout-check) shows the menu, both dialogs and the usage box in each
// shipped language and the pseudo-language on this display, and writes down what does not fit.
#include "WineFixture.h"

#include <fstream>
#include <iterator>

namespace E2e {
namespace {

    namespace fs = std::filesystem;

    class TWineLayoutTest : public TWineFixture, public ::testing::WithParamInterface<int> {};

    TEST_P(TWineLayoutTest, EveryLanguagesTextsFitTheirPlaces)
    {
        if (GetParam() != 96) {
            UsePrefixAtDpi(GetParam());
        }
        fs::create_directories(ScratchDir());
        const fs::path checker = ScratchDir() / "layout_check.exe";
        fs::copy_file(VISLAMP_LAYOUT_CHECK, checker);
        const fs::path report = ScratchDir() / "report.txt";
        // Wine takes a path of the Unix file system on its drive Z:.
        const std::optional<int> status = WaitForExit(StartOther({checker.string(), "Z:" + report.string()}), 100s);
        ASSERT_TRUE(status.has_value()) << "the checker never ended";
        std::ifstream file(report);
        const std::string said{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        EXPECT_NE(said.find("checked at " + std::to_string(GetParam()) + " DPI"), std::string::npos) << said;
        EXPECT_EQ(*status, 0) << said;
    }

    INSTANTIATE_TEST_SUITE_P(Dpi, TWineLayoutTest, ::testing::Values(96, 144),
                             [](const ::testing::TestParamInfo<int>& param) {
                                 return "At" + std::to_string(param.param);
                             });

} // namespace
} // namespace E2e
