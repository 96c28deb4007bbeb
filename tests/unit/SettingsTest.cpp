#include "FormFixture.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

namespace {

struct TSettingsCase {
    const char* Name;
    const char* File; // nullptr: no file at all
    int BarTop;
    int Color;
    int Count;
    int SpeedLevel;
};

class SettingsReadTest : public FormTest, public ::testing::WithParamInterface<TSettingsCase> {};

TEST_P(SettingsReadTest, ValuesAreReadAndFittedToTheScreen)
{
    const TSettingsCase& c = GetParam();
    if (c.File)
        Dir.Write("Vislamp.ini", c.File);
    Create();
    EXPECT_EQ(Form->FBarTop, c.BarTop);
    EXPECT_EQ(Form->FLampSettings.Color, c.Color);
    EXPECT_EQ(Form->FLampSettings.Count, c.Count);
    EXPECT_EQ(Form->FSpeedLevel, c.SpeedLevel);
    EXPECT_EQ(Form->FStepPeriod, SpeedPeriods[std::size_t(c.SpeedLevel)]);
    EXPECT_EQ(Form->FBarRect.Top, c.BarTop);
    EXPECT_EQ(Form->FLampGap, Form->ComputeLampGap());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsReadTest,
    ::testing::Values(
        TSettingsCase{"NoFile", nullptr, 515, 1, 38, 6}, TSettingsCase{"NoKeys", "[Pref]\n", 515, 1, 38, 6},
        TSettingsCase{"OtherSectionOnly", "[Other]\nPos=100\n", 515, 1, 38, 6},
        TSettingsCase{"AllGiven", "[Pref]\nPos=100\nColor=2\nNum=5\nRate=3\n", 100, 2, 5, 3},
        TSettingsCase{"NamesIgnoreCaseAndSpaces", "[ pref ]\r\n  pos = 200 \r\ncolor=0\r\n", 200, 0, 38, 6},
        TSettingsCase{"LowestTopKept", "[Pref]\nPos=36\n", 36, 1, 38, 6},
        TSettingsCase{"AboveMenuReplaced", "[Pref]\nPos=35\n", 515, 1, 38, 6},
        TSettingsCase{"LowestBottomKept", "[Pref]\nPos=1030\n", 1030, 1, 38, 6},
        TSettingsCase{"BelowScreenReplaced", "[Pref]\nPos=1031\n", 515, 1, 38, 6},
        TSettingsCase{"TooFewLampsGiveTheMaximum", "[Pref]\nNum=3\n", 515, 1, 38, 6},
        TSettingsCase{"TooManyLampsGiveTheMaximum", "[Pref]\nNum=39\n", 515, 1, 38, 6},
        TSettingsCase{"HexRate", "[Pref]\nRate=0x0A\n", 515, 1, 38, 10},
        TSettingsCase{"DollarHexRate", "[Pref]\nRate=$A\n", 515, 1, 38, 10},
        TSettingsCase{"RateZeroReplaced", "[Pref]\nRate=0\n", 515, 1, 38, 6},
        TSettingsCase{"RateElevenReplaced", "[Pref]\nRate=11\n", 515, 1, 38, 6},
        TSettingsCase{"ColorThreeReplaced", "[Pref]\nColor=3\n", 515, 1, 38, 6},
        TSettingsCase{"NegativeColorReplaced", "[Pref]\nColor=-1\n", 515, 1, 38, 6},
        TSettingsCase{"JunkAndEmptyGiveDefaults", "[Pref]\nPos=abc\nColor=\nNum=12x\nRate=six\n", 515, 1, 38, 6},
        TSettingsCase{"OverflowGivesDefaults", "[Pref]\nPos=99999999999\nNum=0x100000000\n", 515, 1, 38, 6}),
    [](const auto& testInfo) { return std::string(testInfo.param.Name); });

TEST_F(FormTest, FirstCloseWritesTheDefaults)
{
    Create();
    Form->FormClose();
    std::string expected = "[Pref]|Pos=515|Color=1|Num=38|Rate=6|";
    for (std::size_t bar = expected.find('|'); bar != std::string::npos; bar = expected.find('|'))
        expected.replace(bar, 1, NativeLineEnding()); // LF on Linux, CRLF on Windows
    EXPECT_EQ(Dir.Read("Vislamp.ini"), expected);
}

TEST_F(FormTest, CloseKeepsEverythingElseInTheFile)
{
    const std::string before =
        "; my notes\r\n[Other]\r\nKey=Value\r\n\r\n[PREF]\r\npos=100\r\nExtra = kept\r\n\r\n[Last]\r\nX=1";
    Dir.Write("Vislamp.ini", before);
    Create();
    Form->FormKeyDown(TKey::Up, {});
    Form->FormClose();
    EXPECT_EQ(Dir.Read("Vislamp.ini"),
              "; my notes\r\n[Other]\r\nKey=Value\r\n\r\n[PREF]\r\npos=100\r\nExtra = kept\r\n"
              "Color=1\r\nNum=38\r\nRate=7\r\n\r\n[Last]\r\nX=1");
}

TEST_F(FormTest, ExecutableDirectoryWinsWhenWritable)
{
    Create();
    EXPECT_EQ(Form->SettingsFileName(), Dir.File("Vislamp.ini"));
}

} // namespace
