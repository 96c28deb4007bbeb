#include "FileTestSupport.h"

#include "toolkit/IniFile.h"
#include "toolkit/SettingsLocation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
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

// The test's own encoders, apart from the program's: the texts below hold only characters of
// the first 256 code points, which Latin-1 takes one byte each (and which are not UTF-8 then).
std::string Utf8FromLatin1(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text) {
        if (unit < 0x80) {
            bytes += char(unit);
        } else {
            bytes += char(0xC0 | (unit >> 6));
            bytes += char(0x80 | (unit & 0x3F));
        }
    }
    return bytes;
}

std::string Utf16Bytes(std::u16string_view text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += char(bigEndian ? unit >> 8 : unit & 0xFF);
        bytes += char(bigEndian ? unit & 0xFF : unit >> 8);
    }
    return bytes;
}

std::string Latin1Bytes(std::u16string_view text)
{
    std::string bytes;
    for (const char16_t unit : text)
        bytes += char(unit);
    return bytes;
}

struct TEncodingCase {
    const char* Name;
    std::string (*Encode)(std::u16string_view text);
};

const TEncodingCase EncodingCases[] = {
    {"UTF-8", [](std::u16string_view text) { return Utf8FromLatin1(text); }},
    {"UTF-8 with BOM", [](std::u16string_view text) { return "\xEF\xBB\xBF" + Utf8FromLatin1(text); }},
    {"UTF-16 LE with BOM", [](std::u16string_view text) { return Utf16Bytes(text, false); }},
    {"UTF-16 BE with BOM", [](std::u16string_view text) { return Utf16Bytes(text, true); }},
    {"8-bit, not UTF-8", [](std::u16string_view text) { return Latin1Bytes(text); }},
};

struct TLayoutCase {
    const char* Name;
    std::u16string_view Before; // "|" stands for the line end
    std::u16string_view After;  // Pos set to 200 and Rate to 7
};

const TLayoutCase LayoutCases[] = {
    {"[Pref] first, right after the BOM", u"[Pref]|Pos=100|Num=20|", u"[Pref]|Pos=200|Num=20|Rate=7|"},
    {"a comment first, another section after", u"; Réglages|[Pref]|Pos=100|Num=20||[Café]|Nom=crème brûlée|",
     u"; Réglages|[Pref]|Pos=200|Num=20|Rate=7||[Café]|Nom=crème brûlée|"},
    {"another section first, no line end at the end", u"[Café]|Nom=ü|ß=1||[Pref]|Pos=100|Num=20",
     u"[Café]|Nom=ü|ß=1||[Pref]|Pos=200|Num=20|Rate=7|"},
    {"no [Pref] yet", u"[Café]|Nom=crème|Pos=100|", u"[Café]|Nom=crème|Pos=100|[Pref]|Pos=200|Rate=7|"},
};

std::u16string WithLineEnds(std::u16string_view text, std::u16string_view lineEnd)
{
    std::u16string result;
    for (const char16_t unit : text)
        result += unit == u'|' ? std::u16string(lineEnd) : std::u16string(1, unit);
    return result;
}

// However Notepad saved it, the file reads the same and only [Pref]'s changed lines change:
// every other byte, the BOM, the encoding and the line ends stay as they came.
TEST_F(TIniFileTest, EveryEncodingAndLineEndReadsTheSameAndIsWrittenBackAsItCame)
{
    const std::string name = PathOf("Vislamp.ini");
    for (const TEncodingCase& encoding : EncodingCases)
        for (const std::u16string_view lineEnd : {u"\r\n", u"\n", u"\r"})
            for (const TLayoutCase& layout : LayoutCases) {
                SCOPED_TRACE(std::string(encoding.Name) + ", " + std::to_string(lineEnd.size()) + "-unit line ends, "
                             + layout.Name);
                const std::string before = encoding.Encode(WithLineEnds(layout.Before, lineEnd));
                WriteBytes(name, before);
                TIniFile ini(name);
                const bool hasPref = layout.Before.find(u"[Pref]") != std::u16string_view::npos;
                EXPECT_EQ(ini.ReadInteger("Pref", "Pos", -1), hasPref ? 100 : -1);
                EXPECT_EQ(ini.ReadInteger("Pref", "Num", -1), hasPref ? 20 : -1);
                ini.WriteInteger("Pref", "Pos", 200);
                ini.WriteInteger("Pref", "Rate", 7);
                ini.UpdateFile();
                EXPECT_EQ(ReadBytes(name), encoding.Encode(WithLineEnds(layout.After, lineEnd)));
                EXPECT_EQ(TIniFile(name).ReadInteger("Pref", "Pos", -1), 200);
            }
}

struct TDecodeCase {
    std::string_view Bytes;
    TTextEncoding Encoding;
    std::string_view Text;
};

// Whatever the bytes, they decode to text that encodes back to the very same bytes.
TEST(TextEncodingTest, EveryFileDecodesToTextThatEncodesBackToItsBytes)
{
    using namespace std::string_view_literals;
    // A table, the bytes spelt as the file holds them:
    // clang-format off
    const TDecodeCase cases[] = {
        {""sv, TTextEncoding::Utf8, ""sv},
        {"[Pref]\r\n"sv, TTextEncoding::Utf8, "[Pref]\r\n"sv},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80"sv, TTextEncoding::Utf8, "caf\xC3\xA9 \xF0\x9F\x98\x80"sv},
        {"\xEF\xBB\xBF"sv, TTextEncoding::Utf8Bom, ""sv},
        {"\xEF\xBB\xBF\xEF\xBB\xBF[x]"sv, TTextEncoding::Utf8Bom, "\xEF\xBB\xBF[x]"sv},
        {"\xEF\xBB\xBF\xFF"sv, TTextEncoding::Utf8Bom, "\xFF"sv}, // the BOM's word holds
        {"\xFF\xFE"sv, TTextEncoding::Utf16LeBom, ""sv},
        {"\xFF\xFE" "a\0\xE9\0"sv, TTextEncoding::Utf16LeBom, "a\xC3\xA9"sv},
        {"\xFF\xFE" "=\xD8\0\xDE"sv, TTextEncoding::Utf16LeBom, "\xF0\x9F\x98\x80"sv},   // a pair
        {"\xFF\xFE" "\0\xD8" "a\0"sv, TTextEncoding::Utf16LeBom, "\xED\xA0\x80" "a"sv},  // a lone high half
        {"\xFF\xFE" "\0\xDC\0\xD8"sv, TTextEncoding::Utf16LeBom, "\xED\xB0\x80\xED\xA0\x80"sv}, // halves reversed
        {"\xFF\xFE" "\0\xD8\0\xD8\0\xDC"sv, TTextEncoding::Utf16LeBom, "\xED\xA0\x80\xF0\x90\x80\x80"sv},
        {"\xFF\xFE" "a\0b"sv, TTextEncoding::Utf16LeBom, "a"sv}, // an odd last byte
        {"\xFF\xFE" "\0\0\n\0"sv, TTextEncoding::Utf16LeBom, "\0\n"sv},
        {"\xFE\xFF" "\0a\0\n"sv, TTextEncoding::Utf16BeBom, "a\n"sv},
        {"\xFE\xFF\xD8\x3D\xDE\x00"sv, TTextEncoding::Utf16BeBom, "\xF0\x9F\x98\x80"sv},
    };
    // clang-format on
    for (const TDecodeCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.Bytes)));
        const TDecodedText decoded = DecodeText(c.Bytes);
        EXPECT_EQ(decoded.Form.Encoding, c.Encoding);
        EXPECT_EQ(decoded.Text, c.Text);
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Form), c.Bytes);
    }
    // Not UTF-8: the system's code page where it takes them, else the bytes as they are.
    for (const std::string_view bytes : {"caf\xE9\n"sv, "\xC3("sv, "\xED\xA0\x80"sv, "\xC0\xAF"sv, "\xF4\x90\x80\x80"sv,
                                         "\xF0\x9F\x98"sv, "\x83\x4c\x81\x5b=\xff\xfe"sv, "\xFE"sv, "\xFF"sv}) {
        SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
        const TDecodedText decoded = DecodeText(bytes);
        EXPECT_TRUE(decoded.Form.Encoding == TTextEncoding::CodePage || decoded.Form.Encoding == TTextEncoding::Bytes);
        EXPECT_FALSE(IsValidUtf8(bytes));
        EXPECT_EQ(EncodeText(decoded.Text, decoded.Form), bytes);
    }
}

// Text the program adds to a UTF-16 file goes in as UTF-16, characters beyond the first plane
// as pairs; text that is not UTF-8 at all goes in as the replacement character.
TEST(TextEncodingTest, NewTextTakesTheFilesEncoding)
{
    using namespace std::string_view_literals;
    const TTextForm utf16{TTextEncoding::Utf16LeBom, {}};
    EXPECT_EQ(EncodeText("a\xE8\xBC\x9D\xF0\x9F\x98\x80", utf16), "\xFF\xFE\x61\0\x1D\x8F=\xD8\0\xDE"sv);
    EXPECT_EQ(EncodeText("\xC3(\xFF", utf16), "\xFF\xFE\xFD\xFF(\0\xFD\xFF"sv);
    EXPECT_EQ(EncodeText("x", {TTextEncoding::Utf16BeBom, "\x01"}), "\xFE\xFF\0x\x01"sv);
    EXPECT_EQ(EncodeText("x", {TTextEncoding::Utf8Bom, {}}), "\xEF\xBB\xBFx");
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

// A file of mixed endings whose first is a lone CR: a line added before one that begins with LF
// must not end in a CR alone, or the two would read as one CRLF.
TEST_F(TIniFileTest, AnAddedLineNeverJoinsTheNextOne)
{
    const std::string name = PathOf("a.ini");
    WriteBytes(name, "[Pref]\rPos=1\n\n[Other]\n");
    TIniFile ini(name);
    ini.WriteInteger("Pref", "Rate", 7);
    ini.WriteInteger("Other", "X", 2);
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(name), "[Pref]\rPos=1\nRate=7\r\n\n[Other]\nX=2\r");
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
    // Where a code page takes these bytes (on Windows), names and values are its characters in
    // UTF-8 instead; either way every byte comes back.
    if (DecodeText(content).Form.Encoding == TTextEncoding::Bytes) {
        EXPECT_EQ(ini.ReadString("\x90\xdd\x92\xe8", "\x83\x4c\x81\x5b"), "\xff\xfe\0x"s);
    }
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

// A copy that cannot write beside itself (a stick, a share) takes the settings it came with
// into the per-user file once, and from then on keeps the user's own.
TEST_F(TIniFileTest, TheUsersFileStartsAsACopyOfTheOneThatCameWithTheProgram)
{
    using namespace std::string_literals;
    const std::string shipped = "\xFF\xFE[\0P\0r\0e\0f\0]\0\r\0\n\0"s; // any encoding, copied byte for byte
    struct TCase {
        const char* Name;
        std::optional<std::string> BesideExe; // nullopt: none; "/": a directory in its place
        std::optional<std::string> PerUser;
        bool PerUserFolder;
        const char* Chosen; // "exe" or "user"
        std::optional<std::string> PerUserAfter;
    };
    const TCase cases[] = {
        {"a first start: copied", shipped, std::nullopt, true, "user", shipped},
        {"an empty per-user file holds nothing to keep", shipped, "", true, "user", shipped},
        {"the user's own file wins", shipped, "[Pref]\nPos=40\n", true, "user", "[Pref]\nPos=40\n"},
        {"nothing came with the program", std::nullopt, std::nullopt, true, "user", std::nullopt},
        {"an empty file came with it", "", std::nullopt, true, "user", std::nullopt},
        {"what came cannot be read", "/", std::nullopt, true, "user", std::nullopt},
        {"no copy can be made: read where it is", shipped, std::nullopt, false, "exe", std::nullopt},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string root = PathOf(std::string("case") + std::to_string(&c - cases) + "/");
        std::filesystem::create_directories(PathFromUtf8(root + "stick"));
        if (c.PerUserFolder)
            std::filesystem::create_directories(PathFromUtf8(root + "user"));
        const std::string besideExe = root + "stick/Vislamp.ini";
        const std::string perUser = root + "user/Vislamp.ini";
        if (c.BesideExe == "/")
            std::filesystem::create_directory(PathFromUtf8(besideExe));
        else if (c.BesideExe)
            WriteBytes(besideExe, *c.BesideExe);
        if (c.PerUser)
            WriteBytes(perUser, *c.PerUser);

        EXPECT_EQ(UserSettingsFile(besideExe, perUser), std::string_view(c.Chosen) == "exe" ? besideExe : perUser);
        EXPECT_EQ(std::filesystem::exists(PathFromUtf8(perUser)), c.PerUserAfter.has_value());
        if (c.PerUserAfter) {
            EXPECT_EQ(ReadBytes(perUser), *c.PerUserAfter);
        }
        if (c.BesideExe && c.BesideExe != "/") {
            EXPECT_EQ(ReadBytes(besideExe), *c.BesideExe);
        }
        if (c.PerUserFolder) {
            EXPECT_LE(EntryNames(root + "user").size(), 1u) << "a temporary file was left";
        }
    }
}

} // namespace
