/*
 * Puts a Vislamp.ini, a folder of that name or nothing into the test's directory, creates the form
 * over it and checks what the form shows and writes back. The starting contents go in before
 * Create(), because the form takes its settings from there at that point. The parameterised cases
 * cover reading, most of the others closing: FormClose saves, and when the save is refused it asks
 * through Host, whose recorded questions, timer state and repaint requests are then compared.
 */
#include "FormFixture.h"

#include "toolkit/Exception.h"
#include "toolkit/FileStore.h"

namespace {

struct TSettingsCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* Name;
    const char* File; // nullptr: no file at all
    // The top expected after fitting: Pos itself from 36 to 1030, otherwise 515.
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
    EXPECT_EQ(IdleBarTopOnScreen(), c.BarTop);
    const TControlState state = Form->ControlState();
    EXPECT_EQ(state.Color, c.Color);
    EXPECT_EQ(state.LampCount, c.Count);
    EXPECT_EQ(state.SpeedLevel, c.SpeedLevel);
    // The sweep steps at that level's pace, along the row laid out for that count and place.
    namespace Layout = TestSupport::Layout;
    const Layout::TLampRow row = c.Count == 5 ? Layout::FiveLampRow(c.BarTop) : Layout::FullRow(c.BarTop);
    Form->ToggleRun();
    // The first lamp stays lit for two periods, so the first step still shows lamp 0 and the
    // second shows lamp 1.
    for (const int lamp : {0, 1}) {
        // The level indexes the table directly, with no offset: level 6 gives 9 ticks.
        EXPECT_EQ(TicksToNextStep(), SpeedPeriods[std::size_t(c.SpeedLevel)] / TickMilliseconds);
        Form->FormPaint();
        EXPECT_EQ(LitLampsOnScreen(Form->Screen(), row), std::vector<int>{lamp});
    }
}

// A value out of range or unreadable gives the default, not the nearest limit: Pos=1031 gives 515
// and not 1030, Rate=11 gives 6 and not 10.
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

// A new file's text with the platform's line ends (LF on Linux, CRLF on Windows) where '|' stands.
std::string WithNativeLineEnds(std::string text)
{
    // Each search starts again from the front, which ends only because a line end never contains
    // the bar itself.
    for (std::size_t bar = text.find('|'); bar != std::string::npos; bar = text.find('|'))
        text.replace(bar, 1, NativeLineEnding());
    return text;
}

TEST_F(FormTest, FirstCloseWritesTheDefaults)
{
    Create();
    EXPECT_TRUE(Form->FormClose());
    EXPECT_EQ(Dir.Read("Vislamp.ini"), WithNativeLineEnds("[Pref]|Pos=515|Color=1|Num=38|Rate=6|"));
    EXPECT_TRUE(Host.Questions.empty());
}

// A folder in the settings file's place: every save is refused.
class RefusedSaveTest : public FormTest {
protected:
    void SetUp() override
    {
        // Left empty, so that a test can delete it with a plain remove and let the next save
        // through.
        std::filesystem::create_directory(Dir.File("Vislamp.ini"));
        Create();
    }

    std::string Question() const
    {
        return Dir.File("Vislamp.ini") + " に書き込めません\n\n" + std::string(Text(TText::QuitWithoutSaving));
    }
};

TEST_F(RefusedSaveTest, TheDefaultAnswerKeepsTheWindowAndWhatTheUserSet)
{
    Form->FormKeyDown(TKey::Up, {});
    Form->ToggleRun();
    // Counted after the start, so that only a repaint asked for by the refused close can raise it.
    const int repaints = Host.RepaintRequests;
    EXPECT_FALSE(Form->FormClose());
    EXPECT_EQ(Host.Questions, std::vector<std::string>{Question()});
    EXPECT_EQ(Host.Timer, TTimerState::Disabled);
    EXPECT_GT(Host.RepaintRequests, repaints);

    // Once the file can be written, the next close saves what was set before, without a question.
    std::filesystem::remove(Dir.File("Vislamp.ini"));
    EXPECT_TRUE(Form->FormClose());
    EXPECT_EQ(Host.Questions.size(), 1u);
    EXPECT_EQ(Dir.Read("Vislamp.ini"), WithNativeLineEnds("[Pref]|Pos=515|Color=1|Num=38|Rate=7|"));
}

TEST_F(RefusedSaveTest, EveryRefusedCloseAsksAgainAndYesClosesWithoutWriting)
{
    EXPECT_FALSE(Form->FormClose());
    Host.Answer = true;
    EXPECT_TRUE(Form->FormClose());
    EXPECT_EQ(Host.Questions, (std::vector<std::string>{Question(), Question()}));
    EXPECT_TRUE(std::filesystem::is_directory(Dir.File("Vislamp.ini")));
    // The folder is the sole entry, so the refused saves left no other file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

// Keys already present keep their spelling and place; missing ones join the end of their own
// section, before its blank line and with the file's CRLF, and the last line still lacks a line
// end.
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

// No settings file exists here yet, so a writable directory is enough to be chosen.
TEST_F(FormTest, ExecutableDirectoryWinsWhenWritable)
{
    Create();
    EXPECT_EQ(Form->SettingsFileName(), Dir.File("Vislamp.ini"));
}

} // namespace
