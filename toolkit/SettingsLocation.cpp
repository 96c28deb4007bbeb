/*
 * Picks the settings file's path by trying the executable's directory first and a per-user file
 * second.
 */
#include "toolkit/SettingsLocation.h"

#include "toolkit/FileStore.h"

#include <optional>
#include <span>

namespace {

constexpr const char* SettingsFileBaseName = "Vislamp.ini";

} // namespace

std::string SettingsFileName(const std::string& exeDir)
{
    const std::string besideExe = WithTrailingSeparator(exeDir) + SettingsFileBaseName;
    if (IsWritableDirectory(exeDir))
        return besideExe;
    // UserConfigDirectory may create a folder, so it is called only once the executable's
    // directory has proved not writable.
    return UserSettingsFile(besideExe, UserConfigDirectory() + SettingsFileBaseName);
}

std::string UserSettingsFile(const std::string& besideExe, const std::string& perUser)
{
    // An unreadable per-user file is left for the save to refuse, as everywhere else.
    const std::optional<std::string> own = ReadWholeFile(perUser);
    if (!own || !own->empty())
        return perUser;
    const std::optional<std::string> shipped = ReadWholeFile(besideExe);
    if (!shipped || shipped->empty())
        return perUser;
    // Zero means that the copy was written; otherwise the shipped file is used directly.
    return ReplaceFileContent(perUser, std::span(&*shipped, 1)) == 0 ? perUser : besideExe;
}
