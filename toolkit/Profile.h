#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of an INI file with the usual profile rules: section and key names match
// without regard to ASCII case, spaces around names and values do not count, and every
// line this class was not asked to change stays byte for byte. Lines end in CRLF, LF or CR.
// Text in, text out: no I/O.
class TProfile {
public:
    TProfile() = default;
    // newLine ends the lines added to a text that has no line ending of its own yet.
    explicit TProfile(std::string_view text, std::string_view newLine = "\n");

    // Each with its own line ending, if it had one.
    const std::vector<std::string>& Lines() const { return FLines; }

    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else, and any value
    // outside a signed 32-bit integer, gives defaultValue.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the value of an existing key, keeping its spelling; appends a missing
    // key to its section and a missing section to the end. New lines take the line
    // ending of the first line that has one.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

private:
    std::string NewLine() const;

    std::vector<std::string> FLines;
    std::string FNewLine = "\n";
};

// Parses an integer the way ReadInteger does; nullopt for anything else.
std::optional<int> ParseProfileInteger(std::string_view text);
