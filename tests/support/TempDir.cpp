#include "tests/support/TempDir.h"

#include "tests/support/TextFile.h"

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>

TTempDir::TTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vislamp-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    FPath = pattern + "/";
}

TTempDir::~TTempDir()
{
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
