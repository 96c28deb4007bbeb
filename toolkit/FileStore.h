#pragma once

// The settings file's only contact with the file system: a whole-file read and an atomic
// replacement. Paths are UTF-8. One implementation per platform (FileStorePosix.cpp,
// FileStoreWin32.cpp), so everything above it runs and is tested the same everywhere.

#include <optional>
#include <span>
#include <string>
#include <string_view>

// The file's bytes; an empty string for a missing file; nullopt when something is there
// that cannot be read as a regular file (no permission, a directory, a FIFO, a link loop).
std::optional<std::string> ReadWholeFile(const std::string& fileName);

// How this platform ends the lines of a new text file: CRLF on Windows, LF elsewhere.
std::string_view NativeLineEnding();

// Writes the concatenated lines by one replacement (a temporary file beside the target,
// flushed, then renamed over it), so the file is either wholly old or wholly new. A
// symbolic link stays a link and its target gets the content. Returns 0, or the system's
// error code (errno, GetLastError()) of the step that failed.
int ReplaceFileContent(const std::string& fileName, std::span<const std::string> lines);
