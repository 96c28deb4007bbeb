#pragma once

// Where the settings file lives: decided by the application at start, once, and handed to
// the main window. One implementation per platform (SettingsLocationPosix.cpp, ...Win32.cpp).

#include <string>

// True when the user may create files in the directory.
bool IsWritableDirectory(const std::string& directory);

// The program's own folder under the user's per-user settings directory, created if
// missing, with a trailing separator.
std::string UserConfigDirectory();

// The settings file beside the executable when that directory is writable; otherwise,
// as for a system-wide installation, the one in UserConfigDirectory(). UTF-8.
std::string SettingsFileName(const std::string& exeDir);
