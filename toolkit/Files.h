#pragma once

#include <string>

// True when the user may create files in the directory.
bool IsWritableDirectory(const std::string& directory);

// The program's own folder under the user's configuration directory, created if missing,
// with a trailing '/'.
std::string UserConfigDirectory();

// The settings file beside the executable when that directory is writable; otherwise,
// as for a system-wide installation, the one in UserConfigDirectory().
std::string SettingsFileName(const std::string& exeDir);
