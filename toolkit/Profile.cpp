/*
 * Reads and edits INI text held as a list of lines, each keeping its own ending, so that joining
 * the split lines gives back the text. Nothing is indexed: a lookup runs FindSection, then
 * FindKey, and both classify lines afresh through MeaningOf, so an edit leaves no cached state to
 * refresh. Writing uses the same lookups, then changes one line or adds new ones. The first
 * matching section and the first matching key in it count, for reading and writing alike; later
 * duplicates are passed over. ParseProfileInteger works on the value's text alone.
 */
#include "toolkit/Profile.h"

#include <cstdint>

namespace {

constexpr std::string_view Blanks = " \t";

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    // For "  a b " first is 2 and the last filled character is at 4, so the length is 4 - 2 + 1 =
    // 3 and the inner blank stays.
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

char AsciiLower(char letter)
{
    // Bytes beyond ASCII pass through unchanged and no locale is asked, so accented letters match
    // only in the same case.
    return letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
}

bool SameName(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (AsciiLower(left[index]) != AsciiLower(right[index]))
            return false;
    return true;
}

// CRLF, LF, or a CR alone, as files saved on old Macs (and Notepad, keeping them so) end lines.
std::string_view LineEnding(std::string_view line)
{
    // CRLF must be tested before LF: a CRLF line also ends in LF, and the shorter answer would
    // leave the CR in the value.
    if (line.ends_with("\r\n"))
        return "\r\n";
    if (line.ends_with('\n'))
        return "\n";
    return line.ends_with('\r') ? "\r" : "";
}

bool HasLineEnding(std::string_view line)
{
    return !LineEnding(line).empty();
}

std::string_view WithoutLineEnding(std::string_view line)
{
    line.remove_suffix(LineEnding(line).size());
    return line;
}

enum class TLineKind { Blank, Comment, Section, Key, Other };

// What one line means to the profile rules; Name and Value are trimmed.
struct TLineMeaning {
    TLineKind Kind = TLineKind::Other;
    // Name and Value are views into the line given to MeaningOf, so they last only while that
    // string lives unchanged.
    std::string_view Name;
    std::string_view Value;
    // Counted in the untrimmed line, so that WriteString can cut the stored line there; it means
    // something for a Key only.
    std::size_t EqualsOffset = 0;
};

TLineMeaning SectionOrOther(std::string_view text)
{
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return {};
    // The caller has checked that text starts with '[', so close is at least 1; "[]" gives an
    // empty name, and text after the bracket is ignored.
    return {TLineKind::Section, Trimmed(text.substr(1, close - 1)), {}, 0};
}

TLineMeaning MeaningOf(std::string_view line)
{
    const std::string_view text = Trimmed(WithoutLineEnding(line));
    if (text.empty())
        return {TLineKind::Blank, {}, {}, 0};
    if (text.front() == ';')
        return {TLineKind::Comment, {}, {}, 0};
    // A '[' with no closing bracket falls through to the key test, so "[a=b" is a key named "[a".
    if (text.front() == '[') {
        const TLineMeaning section = SectionOrOther(text);
        if (section.Kind == TLineKind::Section)
            return section;
    }
    // The first '=' splits the line, so a value may hold further ones: "a=b=c" has the value
    // "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {TLineKind::Key, Trimmed(line.substr(0, equals)), Trimmed(WithoutLineEnding(line.substr(equals + 1))),
            equals};
}

// Lines [Header, End) belong to one section, the header included.
struct TSectionSpan {
    std::size_t Header;
    std::size_t End;
};

bool IsSectionNamed(std::string_view line, std::string_view name)
{
    const TLineMeaning meaning = MeaningOf(line);
    return meaning.Kind == TLineKind::Section && SameName(meaning.Name, name);
}

std::optional<TSectionSpan> FindSection(const std::vector<std::string>& lines, std::string_view name)
{
    std::size_t index = 0;
    while (index < lines.size() && !IsSectionNamed(lines[index], name))
        ++index;
    if (index == lines.size())
        return std::nullopt;
    // The section runs to the next header of whatever name, or to the end of the text.
    std::size_t end = index + 1;
    while (end < lines.size() && MeaningOf(lines[end]).Kind != TLineKind::Section)
        ++end;
    return TSectionSpan{index, end};
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, TSectionSpan section, std::string_view key)
{
    for (std::size_t index = section.Header + 1; index < section.End; ++index) {
        const TLineMeaning meaning = MeaningOf(lines[index]);
        if (meaning.Kind == TLineKind::Key && SameName(meaning.Name, key))
            return index;
    }
    return std::nullopt;
}

std::size_t AfterLastFilledLine(const std::vector<std::string>& lines, TSectionSpan section)
{
    // Trailing blank lines are left below a new key, so they go on separating the sections. With
    // Header 3, a key at 4, a blank line at 5 and End 6, the result is 5. It never drops below
    // Header + 1, so there is a line before it.
    std::size_t end = section.End;
    while (end > section.Header + 1 && MeaningOf(lines[end - 1]).Kind == TLineKind::Blank)
        --end;
    return end;
}

// Where the line that starts at start ends, its ending included. Each search stays within
// the line or reuses the next LF found before, so a file of any size splits in linear time.
std::size_t LineEnd(std::string_view text, std::size_t start, std::size_t& newline)
{
    // newline is the first LF at or after start, searched again only once start has passed it;
    // npos means that no LF is left, which stays true for the rest of the text.
    if (newline != std::string_view::npos && newline < start)
        newline = text.find('\n', start);
    const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
    const std::size_t carriageReturn = text.substr(start, end - start).find('\r');
    if (carriageReturn == std::string_view::npos)
        return newline == std::string_view::npos ? text.size() : newline + 1;
    const std::size_t at = start + carriageReturn;
    // A CR directly before the LF is one ending with it: in "a\r\nb" at is 1 and newline is 2, so
    // the line ends at 3. Another CR ends the line by itself.
    return at + 1 == newline ? newline + 1 : at + 1;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t newline = text.find('\n');
    // LineEnd returns more than start each time, so the loop ends; a last line without an ending
    // is kept as it is, and empty text gives no lines.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = LineEnd(text, start, newline);
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

} // namespace

TProfile::TProfile(std::string_view text, std::string_view newLine) : FLines(SplitLines(text)), FNewLine(newLine)
{}

std::string TProfile::NewLine() const
{
    for (const std::string& line : FLines)
        if (HasLineEnding(line))
            return std::string(LineEnding(line));
    return FNewLine;
}

std::optional<std::string> TProfile::ReadString(std::string_view section, std::string_view key) const
{
    const std::optional<TSectionSpan> span = FindSection(FLines, Trimmed(section));
    if (!span)
        return std::nullopt;
    const std::optional<std::size_t> line = FindKey(FLines, *span, Trimmed(key));
    if (!line)
        return std::nullopt;
    return std::string(MeaningOf(FLines[*line]).Value);
}

int TProfile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> text = ReadString(section, key);
    // A missing section, a missing key and text that is no integer all lead to defaultValue.
    return text ? ParseProfileInteger(*text).value_or(defaultValue) : defaultValue;
}

void TProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trimmed(section);
    key = Trimmed(key);
    const std::string newLine = NewLine();
    const std::optional<TSectionSpan> span = FindSection(FLines, section);
    if (!span) {
        // Without an ending on the last line, the new header would be glued to it and not be seen
        // as a header.
        if (!FLines.empty() && !HasLineEnding(FLines.back()))
            FLines.back() += newLine;
        FLines.push_back("[" + std::string(section) + "]" + newLine);
        FLines.push_back(std::string(key) + "=" + std::string(value) + newLine);
        return;
    }
    if (const std::optional<std::size_t> line = FindKey(FLines, *span, key)) {
        std::string& text = FLines[*line];
        const std::string ending(LineEnding(text));
        // Keeps all up to and including '=', so the key's spelling and indentation survive, while
        // blanks after '=' go: "Volume = 5" set to 7 becomes "Volume =7", with the old line
        // ending.
        text = text.substr(0, MeaningOf(text).EqualsOffset + 1) + std::string(value) + ending;
        return;
    }
    const std::size_t position = AfterLastFilledLine(FLines, *span);
    // The line before the insertion may be the last of the text and lack an ending, as in a text
    // that is just "[a]"; the new key would then join it.
    if (!HasLineEnding(FLines[position - 1]))
        FLines[position - 1] += newLine;
    // Where endings are mixed, a lone CR before a line that begins with LF would read as one
    // CRLF, joining the two lines.
    const bool joins = newLine == "\r" && position < FLines.size() && FLines[position].starts_with('\n');
    const std::string ending = joins ? "\r\n" : newLine;
    FLines.insert(FLines.begin() + std::ptrdiff_t(position), std::string(key) + "=" + std::string(value) + ending);
}

void TProfile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

namespace {

int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    const char lower = AsciiLower(digit);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The magnitude of a run of digits, or nullopt when a character is no digit or the
// value exceeds what a negative int32 can hold.
std::optional<std::int64_t> ParseMagnitude(std::string_view digits, int base)
{
    // 2147483648, one more than the largest int, because "-2147483648" is allowed;
    // ParseProfileInteger refuses the positive one.
    constexpr std::int64_t Limit = std::int64_t(1) << 31;
    if (digits.empty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char digit : digits) {
        const int value = HexDigitValue(digit);
        // HexDigitValue also knows letters, so the comparison with base is what refuses "1a" in
        // decimal.
        if (value < 0 || value >= base)
            return std::nullopt;
        magnitude = magnitude * base + value;
        // Checked after each digit, so that magnitude is at most 2^31 before the next
        // multiplication and a long run of digits cannot overflow 64 bits.
        if (magnitude > Limit)
            return std::nullopt;
    }
    return magnitude;
}

} // namespace

std::optional<int> ParseProfileInteger(std::string_view text)
{
    text = Trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    int base = 10;
    // The sign comes before the prefix: "-0x10" is -16, while "0x-10" fails at the '-', and a lone
    // "$" fails for want of digits.
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with('$')) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        base = 16;
    }
    const std::optional<std::int64_t> magnitude = ParseMagnitude(text, base);
    if (!magnitude)
        return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value > INT32_MAX)
        return std::nullopt;
    return int(value);
}
