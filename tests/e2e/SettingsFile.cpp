/*
 * Looks up one value in INI text in a single forward pass over views of the caller's text, copying
 * only the value returned.
 */
#include "SettingsFile.h"

#include <algorithm>
#include <cctype>

namespace E2e {

namespace {

    std::string_view Trim(std::string_view text)
    {
        // Counting '\r' as space is what drops the end of a CRLF line.
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!text.empty() && isSpace(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isSpace(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    }

    bool SameName(std::string_view left, std::string_view right)
    {
        // Without the casts, a negative char would be undefined behaviour in tolower.
        return std::ranges::equal(left, right, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    }

    // The section a line opens, if it is a section header.
    std::optional<std::string_view> SectionName(std::string_view line)
    {
        // The size test comes first because front() and back() need a non-empty line.
        if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
            return std::nullopt;
        }
        return Trim(line.substr(1, line.size() - 2));
    }

} // namespace

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        // For a last line "Pos=36" without a newline, end is 6, so end + 1 is clipped to 6 and the
        // loop ends.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (const auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        const size_t equals = line.find('=');
        // The first match wins, even in a repeated section; "a=b=c" gives "b=c", and "a=" an empty
        // string, not nullopt.
        if (inSection && equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key)) {
            return std::string(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::string PrefValue(std::string_view text, std::string_view key)
{
    return IniValue(text, "Pref", key).value_or("(missing)");
}

} // namespace E2e
