#pragma once

#include "toolkit/Profile.h"
#include "toolkit/TextEncoding.h"

#include <optional>
#include <string>
#include <string_view>

// An INI file: its text read once into a TProfile, changed in memory, and written back
// by UpdateFile() in one step, in the encoding and with the line ends it came in (see
// TextEncoding.h); a new file is UTF-8 with the platform's line ends. Names and values are UTF-8.
class TIniFile {
public:
    // Reads the file if it can; a missing or unreadable file reads as empty, and an
    // unreadable one is never replaced: UpdateFile() refuses it.
    explicit TIniFile(std::string fileName);

    const std::string& FileName() const { return FFileName; }
    const TProfile& Profile() const { return FProfile; }

    std::optional<std::string> ReadString(std::string_view section, std::string_view key) const
    {
        return FProfile.ReadString(section, key);
    }
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
    {
        return FProfile.ReadInteger(section, key, defaultValue);
    }
    void WriteString(std::string_view section, std::string_view key, std::string_view value)
    {
        FProfile.WriteString(section, key, value);
    }
    void WriteInteger(std::string_view section, std::string_view key, int value)
    {
        FProfile.WriteInteger(section, key, value);
    }

    // Replaces the file atomically (see ReplaceFileContent); temporary files that killed
    // saves of the same target left behind are removed first. Throws TFileWriteError when the
    // system refuses.
    void UpdateFile() const;

private:
    std::string FFileName;
    TProfile FProfile;
    TTextForm FForm;
    bool FUnreadable = false; // something is there that could not be read
};
