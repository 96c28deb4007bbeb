/*
 * Makes a randomly named directory under the system's temporary directory and removes it with the
 * object. Reads and writes go through the whole-file helpers, on paths built by appending a name
 * to a prefix that ends in '/'.
 */
#include "tests/support/TempDir.h"

#include "tests/support/TextFile.h"

#include <filesystem>
#include <random>
#include <string>

// With the standard library alone, so that the Windows build's tests use it too.
TTempDir::TTempDir()
{
    std::random_device random;
    for (;;) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("vislamp-test-" + std::to_string(random()));
        // False means the directory already exists, so the loop draws another number; other
        // failures throw and end it.
        if (std::filesystem::create_directory(path)) {
            const std::u8string text = path.generic_u8string();
            FPath = std::string(text.begin(), text.end()) + "/";
            return;
        }
    }
}

TTempDir::~TTempDir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

void TTempDir::Write(const std::string& name, const std::string& content) const
{
    WriteTextFile(File(name), content);
}

std::string TTempDir::Read(const std::string& name) const
{
    return ReadTextFile(File(name)).value_or("");
}
