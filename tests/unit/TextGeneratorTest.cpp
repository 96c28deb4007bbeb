// The catalogue's build check: the generator refuses a language that lacks a text, has it
// only as fuzzy, was translated from an older English text, carries an id the template does
// not know, or whose placeholders differ from the template's; the shipped catalogue passes.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

class TextGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"vislamp.pot", "ja.po", "en.po", "de.po"})
            Dir.Write(file, ReadWhole(std::string(VISLAMP_TEXTS "/") + file));
    }

    // The generator's exit status over the copy; what it said in Errors.
    int Generate()
    {
        const std::string command = std::string(VISLAMP_TEXTGEN) + " " + Dir.Path() + " " + Dir.File("vislamp.pot")
            + " ja=" + Dir.File("ja.po") + " en=" + Dir.File("en.po") + " de=" + Dir.File("de.po") + " 2>"
            + Dir.File("errors.txt");
        std::system(("mkdir -p " + Dir.File("texts")).c_str());
        const int status = std::system(command.c_str());
        Errors = Dir.Read("errors.txt");
        return status;
    }

    TTempDir Dir;
    std::string Errors;
};

TEST_F(TextGeneratorTest, TheShippedTextsPassAndMakeTheTable)
{
    ASSERT_EQ(Generate(), 0) << Errors;
    EXPECT_NE(Dir.Read("texts/TextIds.h").find("MenuExit,"), std::string::npos);
    EXPECT_NE(Dir.Read("TextTable.cpp").find("\"Abbrechen\""), std::string::npos);
}

// The Windows version record: a block of each language's texts under its language id, quotes
// written as a resource script writes them, and the list of the blocks, the first language first.
TEST_F(TextGeneratorTest, TheVersionRecordHasABlockPerLanguage)
{
    std::string po = Dir.Read("de.po");
    Replace(po, "msgstr \"Dies ist freie Software.\"", "msgstr \"Dies ist \\\"freie\\\" Software.\"");
    Dir.Write("de.po", po);
    ASSERT_EQ(Generate(), 0) << Errors;
    const std::string record = Dir.Read("version-record.rc");
    for (const char* expected :
         {"BLOCK \"041104B0\"\n  BEGIN\n    VALUE \"Comments\", \"これはフリーソフトです。\"\n",
          "BLOCK \"040704B0\"\n  BEGIN\n    VALUE \"Comments\", \"Dies ist \"\"freie\"\" Software.\"\n",
          "VALUE \"FileDescription\", \"Bewegt einen Leuchtpunkt",
          "VALUE \"LegalCopyright\", \"Copyright (C) 2026 die Vislamp-Entwickler\"\n    VislampVersionValues\n",
          "VALUE \"Translation\", 0x0411, 1200, 0x0409, 1200, 0x0407, 1200\n"})
        EXPECT_NE(record.find(expected), std::string::npos) << expected << "\nin\n" << record;
}

TEST_F(TextGeneratorTest, ALanguageThatLacksATextOrAPlaceholderStopsTheBuild)
{
    const struct {
        const char* Name;
        std::function<void(std::string&)> Change;
        const char* Said;
    } cases[] = {
        {"text removed",
         [](std::string& po) { Replace(po, "msgctxt \"MenuSpeed\"\nmsgid \"Speed\"\nmsgstr \"Tempo\"\n", ""); },
         "MenuSpeed: no text"},
        {"text empty", [](std::string& po) { Replace(po, "msgstr \"Tempo\"", "msgstr \"\""); }, "MenuSpeed: no text"},
        {"text fuzzy", [](std::string& po) { Replace(po, "msgctxt \"MenuSpeed\"", "#, fuzzy\nmsgctxt \"MenuSpeed\""); },
         "MenuSpeed: no text"},
        {"placeholder lost",
         [](std::string& po) { Replace(po, "\"{file} kann nicht geschrieben werden\"", "\"Datei nicht schreibbar\""); },
         "ErrorCannotWrite: its placeholders differ"},
        {"placeholder added", [](std::string& po) { Replace(po, "msgstr \"Beenden\"", "msgstr \"Beenden {now}\""); },
         "MenuExit: its placeholders differ"},
        {"older English", [](std::string& po) { Replace(po, "msgid \"Exit\"", "msgid \"Quit\""); },
         "MenuExit: translated from an older English text"},
        {"unknown id", [](std::string& po) { po += "\nmsgctxt \"MenuNew\"\nmsgid \"New\"\nmsgstr \"Neu\"\n"; },
         "MenuNew: not in the template"},
        {"id twice", [](std::string& po) { po += "\nmsgctxt \"MenuExit\"\nmsgid \"Exit\"\nmsgstr \"Ende\"\n"; },
         "the id MenuExit is given twice"},
    };
    const std::string shipped = Dir.Read("de.po");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string po = shipped;
        c.Change(po);
        Dir.Write("de.po", po);
        EXPECT_NE(Generate(), 0);
        EXPECT_NE(Errors.find("de.po"), std::string::npos) << Errors;
        EXPECT_NE(Errors.find(c.Said), std::string::npos) << Errors;
    }
}

} // namespace
