#include "FileTestSupport.h"

#include "toolkit/IniFile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ParseProfileIntegerTest, AcceptsDecimalAndHexWithinInt32Only)
{
    // clang-format off: a table, several cases a line
    const std::vector<std::pair<std::string_view, std::optional<int>>> cases{
        {"0x0A", 10},
        {"0XfF", 255},
        {"$A", 10},
        {"36", 36},
        {"-5", -5},
        {"+5", 5},
        {" 7 ", 7},
        {"\t8\t", 8},
        {"-0x10", -16},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x7FFFFFFF", 2147483647},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1 2", std::nullopt},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"-", std::nullopt},
        {"0xG", std::nullopt},
        {"1.5", std::nullopt},
        {"--1", std::nullopt},
        {std::string_view("1\0", 2), std::nullopt}};
    // clang-format on
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseProfileInteger(text), expected) << '"' << text << '"';
}

TEST_F(TIniFileTest, ReadsByProfileRules)
{
    WriteBytes(PathOf("a.ini"),
               "Num=1\n"
               "[Other]\nPos=2\n"
               "  [ pREF ]  \n"
               "; Pos=3\n"
               "Color\n"
               "\tpos\t=  4 \t\n"
               "Pos=5\n"
               "Rate=fast\n"
               "[Pref]\nNum=6\n");
    const TIniFile ini(PathOf("a.ini"));
    EXPECT_EQ(ini.ReadString("Pref", "POS"), "4");
    EXPECT_EQ(ini.ReadInteger(" pref ", "Pos", -1), 4);
    EXPECT_EQ(ini.ReadString("Pref", "Color"), std::nullopt);
    EXPECT_EQ(ini.ReadInteger("Pref", "Rate", 6), 6);
    // Only the first of two sections with one name counts, and nothing before a section does.
    EXPECT_EQ(ini.ReadInteger("Pref", "Num", -1), -1);
    EXPECT_EQ(ini.ReadString("Missing", "Pos"), std::nullopt);
}

TEST_F(TIniFileTest, RewriteKeepsEveryOtherByteAndTheKeysSpelling)
{
    const std::string name = PathOf("Vislamp.ini");
    WriteBytes(name,
               "; settings\r\n"
               "[Pref]\r\n"
               "  POS \t= 100 ; old\r\n"
               "Color=2\n"
               "\r\n"
               "[Other]\r\n"
               "Pos=9\r\n"
               "\r\n");
    TIniFile ini(name);
    ini.WriteInteger("pref", "pos", 515);
    ini.WriteInteger("Pref", "Num", 38);
    ini.WriteInteger("Other", "Rate", 6);
    ini.WriteString("New", "Key", "value");
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name),
              "; settings\r\n"
              "[Pref]\r\n"
              "  POS \t=515\r\n"
              "Color=2\n"
              "Num=38\r\n"
              "\r\n"
              "[Other]\r\n"
              "Pos=9\r\n"
              "Rate=6\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=value\r\n");
    EXPECT_EQ(TIniFile(name).ReadInteger("Pref", "Pos", 0), 515);
}

TEST_F(TIniFileTest, AppendsAfterALastLineWithoutLineEnding)
{
    const std::string name = PathOf("a.ini");
    WriteBytes(name, "[Pref]\nPos=1");
    TIniFile ini(name);
    ini.WriteInteger("Pref", "Rate", 6);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=1\nRate=6\n");

    WriteBytes(name, "[Pref]\nPos=1");
    TIniFile other(name);
    other.WriteInteger("Extra", "Num", 5);
    other.WriteInteger("Pref", "Pos", 2);
    other.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nPos=2\n[Extra]\nNum=5\n");
}

TEST_F(TIniFileTest, ForeignBytesPassThrough)
{
    using namespace std::string_literals;
    const std::string name = PathOf("a.ini");
    const std::string content = "[\x90\xdd\x92\xe8]\n"            // Shift-JIS section name
                                "\x83\x4c\x81\x5b=\xff\xfe\0x\n"s // Shift-JIS key, invalid UTF-8 and NUL
                                "\xe8\xa8\xad\xe5\xae\x9a=\xc3\n" // UTF-8 key, broken UTF-8 value
                                "\0\0\0\n"s
                                "[Pref]\nPos=1\n";
    WriteBytes(name, content);
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("\x90\xdd\x92\xe8", "\x83\x4c\x81\x5b"), "\xff\xfe\0x"s);
    ini.WriteInteger("Pref", "Pos", 2);
    ini.UpdateFile();
    std::string expected = content;
    expected.replace(expected.rfind("Pos=1"), 5, "Pos=2");
    EXPECT_EQ(ReadBytes(name), expected);
}

TEST_F(TIniFileTest, MegabyteLinesWork)
{
    const std::string name = PathOf("a.ini");
    const std::string longValue(1 << 20, 'v');
    const std::string longLine(1 << 20, '=');
    WriteBytes(name, "[Pref]\nLong=" + longValue + "\n" + longLine + "\n");
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadString("Pref", "Long"), longValue);
    ini.WriteInteger("Pref", "Pos", 1);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\nLong=" + longValue + "\n" + longLine + "\nPos=1\n");
}

} // namespace
