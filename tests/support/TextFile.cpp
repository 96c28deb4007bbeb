/*
 * Writes and reads whole files in binary mode, so that line ends pass unchanged on every platform.
 */
#include "tests/support/TextFile.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

void WriteTextFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Output is buffered, so a write error may show only at the flush; a failed open also ends
    // here, as the stream has already failed.
    if (!file.flush()) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path)
{
    if (!std::filesystem::is_regular_file(path)) {
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
