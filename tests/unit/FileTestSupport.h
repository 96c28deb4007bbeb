#pragma once

// Files for the file tests, with the standard library alone so that the same helpers
// serve on every platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Paths in the program are UTF-8 on every platform; std::filesystem takes them as such
// only through char8_t.
inline std::filesystem::path PathFromUtf8(const std::string& path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

// A new, empty directory under the system's temporary directory, with a trailing '/'.
inline std::string MakeTemporaryDirectory(const std::string& stem)
{
    std::random_device random;
    for (;;) {
        const std::filesystem::path path = std::filesystem::temp_directory_path() / (stem + std::to_string(random()));
        if (std::filesystem::create_directory(path))
            return Utf8Of(path) + "/";
    }
}

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, std::string_view content)
{
    std::ofstream file(PathFromUtf8(path), std::ios::binary);
    file.write(content.data(), std::streamsize(content.size()));
}

inline std::vector<std::string> EntryNames(const std::string& directory)
{
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(PathFromUtf8(directory)))
        names.push_back(Utf8Of(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

class TIniFileTest : public testing::Test {
protected:
    void SetUp() override { FDirectory = MakeTemporaryDirectory("IniFileTest."); }

    void TearDown() override
    {
        namespace fs = std::filesystem;
        // Tests may leave read-only folders behind, which would stop the removal.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(FDirectory))
            if (!entry.is_symlink() && entry.is_directory())
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(FDirectory);
    }

    std::string PathOf(const std::string& name) const { return FDirectory + name; }

    std::string FDirectory;
};
