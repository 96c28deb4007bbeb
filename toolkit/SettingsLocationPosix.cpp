/*
 * Finds and creates the per-user directory on POSIX systems, taking XDG_CONFIG_HOME, then HOME,
 * then the password database, and tests whether a directory can be written to.
 */
#include "toolkit/SettingsLocation.h"

#include "toolkit/Exception.h"

#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithoutTrailingSlashes(std::string path)
{
    // Stops at one character, so that the root "/" is not emptied.
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

std::string HomeDirectory()
{
    // An empty HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    throw TException(TText::ErrorNoHomeFolder);
}

std::string ConfigHome()
{
    // A relative XDG_CONFIG_HOME is invalid by the XDG rules and must be ignored.
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome != nullptr && configHome[0] == '/')
        return configHome;
    return HomeDirectory() + "/.config";
}

// Failures are left for the first write into the directory to report.
void MakeDirectories(const std::string& path)
{
    // Starts at 1 to skip the root slash, then makes each parent before its child; mkdir simply
    // fails on those that exist.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

} // namespace

std::string WithTrailingSeparator(std::string directory)
{
    if (!directory.ends_with('/'))
        directory += '/';
    return directory;
}

bool IsWritableDirectory(const std::string& directory)
{
    struct stat status {};
    // Creating a file needs search permission on the directory as well as write permission, hence
    // X_OK.
    return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
        && access(directory.c_str(), W_OK | X_OK) == 0;
}

std::string UserConfigDirectory()
{
    const std::string directory = WithoutTrailingSlashes(ConfigHome()) + "/Vislamp";
    MakeDirectories(directory);
    return directory + "/";
}
