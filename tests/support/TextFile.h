#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Whole files as bytes, for settings files and logs. Throws when the file cannot be written.
void WriteTextFile(const std::filesystem::path& path, std::string_view text);
// Nothing when the file does not exist or is not a regular file.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);
