#pragma once

// Where the settings file lives: decided by the application at start, once, and handed to
// the main window. The system's answers come from one file per platform
// (SettingsLocationPosix.cpp, ...Win32.cpp); the decision is SettingsLocation.cpp's.

#include <string>

// True when the user may create files in the directory.
bool IsWritableDirectory(const std::string& directory);

// The program's own folder under the user's per-user settings directory, created if
// missing, with a trailing separator.
std::string UserConfigDirectory();

// The directory with one trailing separator of the platform's, unless it has one already.
std::string WithTrailingSeparator(std::string directory);

// The settings file beside the executable when that directory is writable; otherwise, as for
// a system-wide installation or a copy run from a read-only stick or share, the one in
// UserConfigDirectory(), see UserSettingsFile(). UTF-8.
std::string SettingsFileName(const std::string& exeDir);

// The per-user file, where a copy that cannot write beside itself keeps its settings. Settings
// that came with the copy (a file beside the executable) are not lost: while the per-user file
// is missing or empty, it starts as their copy, byte for byte, and from then on is the one read
// and written, so the user's own changes win over the shipped file at every later start. When
// that copy cannot be made, the file beside the executable is read (its save at exit is then
// refused and reported, as the per-user folder would refuse it too).
std::string UserSettingsFile(const std::string& besideExe, const std::string& perUser);
