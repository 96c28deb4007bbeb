// Any bytes at all as the settings file: the window must come up with values in range,
// and closing it must write those values while keeping every line it had no reason to touch,
// in the encoding the file came in.
#include "tests/support/FakeHost.h"
#include "tests/support/FormProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestArtwork.h"
#include "tests/support/TextFile.h"
#include "toolkit/IniFile.h"
#include "toolkit/SettingsLocation.h"
#include "toolkit/TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr TSize ScreenSize{1920, 1080};
constexpr std::string_view SettingsKeys[] = {"pos", "color", "num", "rate"};

struct TSettingsValues {
    int Pos;
    int Color;
    int Num;
    int Rate;
};

TSettingsValues ValuesOf(const TFormProbe& form)
{
    return {form.FBarTop, form.FLampSettings.Color, form.FLampSettings.Count, form.FSpeedLevel};
}

void Require(bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf(stderr, "settings file fuzzer: %s\n", what);
    std::abort();
}

// Lines end in LF, CRLF or a CR alone.
std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        std::size_t length = 0;
        while (length < text.size() && text[length] != '\n' && text[length] != '\r')
            ++length;
        if (length < text.size())
            length += text.substr(length, 2) == "\r\n" ? 2 : 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// Written independently of the reader on purpose: the checker's own idea of the profile rules.
std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view LineText(std::string_view line)
{
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    else if (line.ends_with('\n') || line.ends_with('\r'))
        line.remove_suffix(1);
    return TrimBlanks(line);
}

bool SameLetters(std::string_view left, std::string_view right)
{
    const auto lower = [](char letter) { return letter >= 'A' && letter <= 'Z' ? char(letter + 32) : letter; };
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i)
        if (lower(left[i]) != lower(right[i]))
            return false;
    return true;
}

bool IsSectionHeader(std::string_view line)
{
    const std::string_view text = LineText(line);
    return text.starts_with('[') && text.find(']') != std::string_view::npos;
}

bool IsPrefHeader(std::string_view line)
{
    if (!IsSectionHeader(line))
        return false;
    const std::string_view text = LineText(line);
    return SameLetters(TrimBlanks(text.substr(1, text.find(']') - 1)), "pref");
}

// A line the writer may rewrite: a key of the settings inside the first Pref section.
bool IsSettingsKeyLine(std::string_view line)
{
    const std::string_view text = LineText(line);
    const std::size_t equals = line.find('=');
    if (text.empty() || text.front() == ';' || equals == std::string_view::npos)
        return false;
    const std::string_view name = TrimBlanks(line.substr(0, equals));
    for (const std::string_view key : SettingsKeys)
        if (SameLetters(name, key))
            return true;
    return false;
}

// The parts of a file a save must leave as they were: the lines before and after the first
// Pref section, that section's header, and its lines that are not settings keys.
struct TKeptLines {
    std::vector<std::string_view> Before;
    std::optional<std::string_view> PrefHeader;
    std::vector<std::string_view> InsidePref;
    std::vector<std::string_view> After;
};

TKeptLines KeptLinesOf(const std::vector<std::string_view>& lines)
{
    TKeptLines kept;
    std::size_t index = 0;
    for (; index < lines.size() && !IsPrefHeader(lines[index]); ++index)
        kept.Before.push_back(lines[index]);
    if (index < lines.size())
        kept.PrefHeader = lines[index++];
    for (; index < lines.size() && !IsSectionHeader(lines[index]); ++index)
        if (!IsSettingsKeyLine(lines[index]))
            kept.InsidePref.push_back(lines[index]);
    for (; index < lines.size(); ++index)
        kept.After.push_back(lines[index]);
    return kept;
}

// Only the input's last line can lack a line ending, and a save may give it one.
bool SameLine(std::string_view before, std::string_view after)
{
    if (before == after)
        return true;
    if (before.ends_with('\n') || before.ends_with('\r') || !after.starts_with(before))
        return false;
    const std::string_view added = after.substr(before.size());
    return added == "\n" || added == "\r\n" || added == "\r";
}

bool SameLines(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after)
{
    if (before.size() != after.size())
        return false;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!SameLine(before[i], after[i]))
            return false;
    return true;
}

void CheckInRange(const TSettingsValues& values)
{
    Require(values.Pos >= 36 && values.Pos <= ScreenSize.Height - 50, "Pos out of range");
    Require(IsLampColor(values.Color), "Color out of range");
    Require(values.Num >= 5 && values.Num <= (ScreenSize.Width + 10) / 50, "Num out of range");
    Require(values.Rate >= 1 && values.Rate <= 10, "Rate out of range");
}

void CheckSavedFile(const std::string& fileName, std::string_view before, const TSettingsValues& values)
{
    const TIniFile saved(fileName);
    // A place or a count only a larger screen shows is the user's, kept in the file while this
    // screen shows the centred bar or the full row.
    const int savedPos = saved.ReadInteger("Pref", "Pos", -1);
    const int savedNum = saved.ReadInteger("Pref", "Num", -1);
    const int lowestTop = ScreenSize.Height - 50;
    const int maxLamps = (ScreenSize.Width + 10) / 50;
    Require(savedPos == values.Pos || (savedPos > lowestTop && values.Pos == lowestTop / 2), "saved Pos differs");
    Require(saved.ReadInteger("Pref", "Color", -1) == values.Color, "saved Color differs");
    Require(savedNum == values.Num || (savedNum > maxLamps && values.Num == maxLamps), "saved Num differs");
    Require(saved.ReadInteger("Pref", "Rate", -1) == values.Rate, "saved Rate differs");

    // The lines are compared as text; the bytes must come back in the encoding they came in.
    const TDecodedText textBefore = DecodeText(before);
    const TDecodedText textAfter = DecodeText(ReadTextFile(fileName).value_or(""));
    Require(EncodeText(textBefore.Text, textBefore.Form) == before, "the text does not encode back to its bytes");
    // Only an 8-bit file whose one stretch of non-UTF-8 bytes was a value the save replaced may
    // come out as UTF-8.
    const bool wasEightBit =
        textBefore.Form.Encoding == TTextEncoding::Bytes || textBefore.Form.Encoding == TTextEncoding::CodePage;
    Require(textAfter.Form.Encoding == textBefore.Form.Encoding
                || (wasEightBit && textAfter.Form.Encoding == TTextEncoding::Utf8),
            "the encoding changed");
    Require(textAfter.Form.Trailer == textBefore.Form.Trailer, "UTF-16's odd last byte changed");
    const TKeptLines keptBefore = KeptLinesOf(SplitLines(textBefore.Text));
    const TKeptLines keptAfter = KeptLinesOf(SplitLines(textAfter.Text));
    Require(SameLines(keptBefore.Before, keptAfter.Before), "a line before [Pref] changed");
    Require(SameLines(keptBefore.After, keptAfter.After), "a line after [Pref] changed");
    Require(SameLines(keptBefore.InsidePref, keptAfter.InsidePref), "a foreign line inside [Pref] changed");
    // A file without the section gets one at its end.
    Require(keptAfter.PrefHeader && (!keptBefore.PrefHeader || SameLine(*keptBefore.PrefHeader, *keptAfter.PrefHeader)),
            "the [Pref] header changed");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One directory for the whole run, standing for the executable's directory.
    static const TTempDir directory;
    static TFakeHost host;
    // One window for the whole run: creation reads every value afresh, and reusing the
    // full-screen bitmaps keeps a run from being all page faults.
    static TFormProbe form(host, TestArtwork(), SettingsFileName(directory.Path()));

    const std::string fileName = directory.Path() + "Vislamp.ini";
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    WriteTextFile(fileName, input);

    form.FormCreate();
    Require(form.SettingsFileName() == fileName, "settings file not beside the executable");
    const TSettingsValues values = ValuesOf(form);
    CheckInRange(values);
    Require(form.FormClose(), "the save was refused");

    CheckSavedFile(fileName, input, values);
    Require(std::distance(fs::directory_iterator(directory.Path()), fs::directory_iterator()) == 1,
            "a save left another file behind");
    return 0;
}
