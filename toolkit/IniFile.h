#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An INI file held in memory with the usual profile rules: section and key names
// match without regard to ASCII case, spaces around names and values do not count,
// and every line this class was not asked to change is written back byte for byte.
// Writes change the memory copy; UpdateFile() replaces the file in one step.
class TIniFile {
public:
    // Reads the file if it can; a missing or unreadable file reads as empty, and an
    // unreadable one is never replaced: UpdateFile() refuses it.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }

    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; anything else, and any value
    // outside a signed 32-bit integer, gives defaultValue.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;

    // Replaces the value of an existing key, keeping its spelling; appends a missing
    // key to its section and a missing section to the end.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);

    // Writes a temporary file beside the target, flushes it and renames it over the
    // target, so the file is either wholly old or wholly new; temporary files that killed
    // saves of the same target left behind are removed first. A symbolic link stays
    // a link and its target gets the content. Throws TException
    // "<file name> に書き込めません" when the system refuses.
    void UpdateFile() const;

private:
    std::string FFileName;
    std::vector<std::string> FLines; // each with its own line ending, if it had one
    bool FUnreadable = false;        // something is there that could not be read
};

// Parses an integer the way ReadInteger does; nullopt for anything else.
std::optional<int> ParseProfileInteger(std::string_view text);
