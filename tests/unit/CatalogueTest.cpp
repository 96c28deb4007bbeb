// The catalogue: which language a run speaks, texts with their placeholders filled, and the
// menu laid out for the captions of a language.
#include "texts/Catalogue.h"
#include "lightbar/Layout.h"
#include "lightbar/Session.h"
#include "tests/support/Languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the code behind a language index, so that a failed expectation prints "de" and not a
// number. The index is not checked here: it must lie within LanguageCodes.
std::string CodeOf(int language)
{
    return std::string(LanguageCodes[std::size_t(language)]);
}

TEST(LanguageChoiceTest, CommandLineThenSettingsFileThenTheDesktopsFirstShippedLanguage)
{
    // Two fallbacks are kept apart. An empty list, "C" or "POSIX" gives ja, while a desktop naming
    // real languages of which none is shipped gives en. "FR_fr.UTF-8@euro" gives fr, so case,
    // region, encoding and modifier do not matter. "C" in the settings file is passed over as
    // "klingon" is: with "pt" behind it the answer is en, not ja.
    const struct {
        const char* CommandLine;
        const char* SettingsFile;
        std::vector<std::string> Desktop;
        const char* Chosen;
    } cases[] = {
        {"", "", {"C"}, "ja"}, // nothing set: the program as it was drawn
        {"", "", {}, "ja"},
        {"", "", {"POSIX"}, "ja"},
        {"", "", {"C.UTF-8"}, "ja"},
        {"", "", {"de-DE", "de-Latn-DE", "de"}, "de"},
        {"", "", {"pt-BR", "pt", "nl-NL", "nl"}, "nl"}, // the first one shipped
        {"", "", {"pt-BR", "pt"}, "en"},                // some language, none shipped
        {"", "", {"en-US"}, "en"},
        {"", "", {"FR_fr.UTF-8@euro"}, "fr"},
        {"", "", {"ja-JP"}, "ja"},
        {"", "es", {"de-DE"}, "es"},   // the settings file wins over the desktop
        {"nl", "es", {"de-DE"}, "nl"}, // the command line over both
        {"", "klingon", {"de"}, "de"}, // a key naming no language is passed over
        {"", "C", {"pt"}, "en"},
        {"fr", "", {"C"}, "fr"},
    };
    for (const auto& c : cases) {
        // The desktop list may be empty, and front() on an empty vector is undefined, hence the
        // check.
        SCOPED_TRACE(std::string(c.CommandLine) + " / " + c.SettingsFile + " / "
                     + (c.Desktop.empty() ? "(none)" : c.Desktop.front()));
        EXPECT_EQ(CodeOf(ChooseLanguage(c.CommandLine, c.SettingsFile, c.Desktop)), c.Chosen);
    }
}

TEST(LanguageChoiceTest, TheSettingsFilesLanguageKeyIsReadAndTheFileLeftAsItWas)
{
    const std::string file = ::testing::TempDir() + "language-key.ini";
    // The key stands in a second section and has spaces around its equals sign; both must be read
    // through.
    const std::string text = "[Pref]\nColor=2\n[Session]\nLanguage = de\n";
    FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs(text.c_str(), out);
    // Closing flushes the text to disk, which must happen before ChooseRunLanguage opens the file.
    std::fclose(out);
    const std::vector<std::string> desktop{"fr-FR"};
    EXPECT_EQ(CodeOf(ChooseRunLanguage(TCommandLine{}, file, desktop)), "de");
    TCommandLine line;
    line.Language = "es";
    EXPECT_EQ(CodeOf(ChooseRunLanguage(line, file, desktop)), "es");
    // A file that cannot be found counts as one without the key, so the desktop's fr-FR decides.
    EXPECT_EQ(CodeOf(ChooseRunLanguage(TCommandLine{}, file + ".missing", desktop)), "fr");
}

TEST(CatalogueTest, PlaceholdersAreFilledOnceEachAndValuesAreNotReadAgain)
{
    TLanguageScope english("en");
    // The value holds a placeholder of its own name. It must come out as it went in; filling the
    // result again would put the path inside itself.
    EXPECT_EQ(Text(TText::ErrorCannotWrite, {{"file", "/tmp/{file}.ini"}}), "Cannot write to /tmp/{file}.ini");
    // A value whose name the text lacks is ignored, and a placeholder given no value stays
    // visible.
    EXPECT_EQ(Text(TText::ErrorCannotRead, {{"other", "x"}}), "Cannot read {name}");
    EXPECT_EQ(Text(TText::MenuExit), "Exit");
}

TEST(CatalogueTest, TheDesignLanguageIsInUseUntilAnotherIsChosenAndItsTextsAreTheDesignedOnes)
{
    // Needs the design language in use on entry, so a test that chooses another must do it through
    // a TLanguageScope, which puts the old one back.
    EXPECT_TRUE(UsesDesignedLayout());
    EXPECT_EQ(CurrentLanguageCode(), "ja");
    const std::vector<std::string> menu{"終了", "開始", "停止", "速度", "設定", "全てON", "バージョン情報"};
    // Counts up from MenuExit, so these seven TText values must stay consecutive and in this
    // order.
    for (std::size_t i = 0; i < menu.size(); ++i)
        EXPECT_EQ(Text(TText(int(TText::MenuExit) + int(i))), menu[i]);
    {
        TLanguageScope german("de");
        EXPECT_FALSE(UsesDesignedLayout());
        EXPECT_EQ(Text(TText::SettingsCancel), "Abbrechen");
    }
    // The scope has closed, so the design language is back.
    EXPECT_EQ(Text(TText::SettingsCancel), "キャンセル");
}

TEST(CatalogueTest, TheCommandLineTakesAShippedLanguageAndSaysTheMistakeInTheLanguageInUse)
{
    const std::vector<std::string_view> german{"--language", "de-DE"};
    EXPECT_EQ(ParseCommandLine(german).Language, "de-DE");
    for (const std::vector<std::string_view>& wrong :
         {std::vector<std::string_view>{"--language"}, std::vector<std::string_view>{"--language", "xx"}}) {
        // Parsed before the English scope opens: the line holds the mistake as a TText, and
        // CommandLineError words it in the language in use when it is called.
        const TCommandLine line = ParseCommandLine(wrong);
        EXPECT_EQ(line.Error, TText::UsageLanguageNeedsCode);
        TLanguageScope english("en");
        EXPECT_EQ(CommandLineError(line), "--language needs one of ja, en, de, nl, fr, es");
    }
    TLanguageScope german2("de");
    // The option's name and the list of codes must survive translation; the opening word shows
    // that the text is German.
    EXPECT_NE(UsageText().find("--language CODE"), std::string::npos);
    EXPECT_NE(UsageText().find("ja, en, de, nl, fr, es"), std::string::npos);
    EXPECT_TRUE(UsageText().starts_with("Aufruf"));
}

TEST(CatalogueTest, PseudoTextsAreLongerAndKeepPlaceholdersAndMnemonics)
{
    EXPECT_EQ(PseudoText("&OK").find("&"), 0u);
    const std::string write = PseudoText("Cannot write to {file}");
    EXPECT_NE(write.find("{file}"), std::string::npos);
    // The text has 22 characters, so at least 22 * 14 / 10 = 30 are wanted. size() counts bytes,
    // so a letter that takes two counts twice.
    EXPECT_GE(write.size(), std::string("Cannot write to {file}").size() * 14 / 10);
}

TEST(MenuLayoutTest, DesignedWidthsUnlessACaptionNeedsMoreAndTheRowTheMenuAndTheGaugeFollow)
{
    const TMenuLayout designed = LayOutMenu({});
    // The lefts are 44 apart: a button of 40 and a gap of 4. The sixth button is 88 wide and ends
    // at 324, which leaves 26 to the menu's right edge at 350.
    const int lefts[] = {16, 60, 104, 148, 192, 236};
    for (int i = 0; i < MenuButtonCount; ++i)
        EXPECT_EQ(designed.Buttons[std::size_t(i)], RectAt(lefts[i], 8, i == 5 ? 88 : 40, 20)) << i;
    EXPECT_EQ(designed.Menu, (TRect{0, 0, 350, 36}));
    EXPECT_EQ(designed.Gauge, (TRect{104, 30, 157, 167}));
    EXPECT_EQ(GaugeSegmentRect(designed.Gauge, 0), (TRect{110, 146, 140, 156}));

    // Captions of 32 (fits 40 with its margins), 60, 100, 20, 80 and 90 pixels.
    const TMenuLayout fitted = LayOutMenu({32, 60, 100, 20, 80, 90});
    // A caption takes 8 pixels of margin, and the designed width is the least: 60 gives 68, 20
    // would give 28 and stays 40, and 90 gives 98, past the last button's 88.
    const int widths[] = {40, 68, 108, 40, 88, 98};
    int left = 16;
    for (int i = 0; i < MenuButtonCount; ++i) {
        EXPECT_EQ(fitted.Buttons[std::size_t(i)], RectAt(left, 8, widths[i], 20)) << i;
        left += widths[i] + MenuButtonGap;
    }
    EXPECT_EQ(fitted.Menu, (TRect{0, 0, fitted.Buttons[5].Right + 26, 36}));
    // The gauge hangs under the third button, so it moves right when the first two grow, but keeps
    // its size.
    EXPECT_EQ(fitted.Gauge.Left, fitted.Buttons[2].Left);
    EXPECT_EQ(fitted.Gauge.Width(), designed.Gauge.Width());
    EXPECT_EQ(fitted.Gauge.Height(), designed.Gauge.Height());
}

} // namespace
