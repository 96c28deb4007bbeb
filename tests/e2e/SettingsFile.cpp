#include "SettingsFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace E2e {

namespace {

    std::string_view Trim(std::string_view text)
    {
        const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
        while (!text.empty() && isSpace(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && isSpace(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    }

    bool SameName(std::string_view left, std::string_view right)
    {
        return std::ranges::equal(left, right, [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    }

    // The section a line opens, if it is a section header.
    std::optional<std::string_view> SectionName(std::string_view line)
    {
        if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
            return std::nullopt;
        }
        return Trim(line.substr(1, line.size() - 2));
    }

} // namespace

void WriteTextFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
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

std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key)
{
    bool inSection = false;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (const auto name = SectionName(line)) {
            inSection = SameName(*name, section);
            continue;
        }
        const size_t equals = line.find('=');
        if (inSection && equals != std::string_view::npos && SameName(Trim(line.substr(0, equals)), key)) {
            return std::string(Trim(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::string PrefValue(std::string_view text, std::string_view key)
{
    return IniValue(text, "Pref", key).value_or("(missing)");
}

} // namespace E2e
