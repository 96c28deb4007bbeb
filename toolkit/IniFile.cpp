#include "toolkit/IniFile.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view Blanks = " \t";
// The same bound the kernel puts on a chain of links; beyond it we assume a loop.
constexpr int MaxLinkHops = 40;
constexpr std::size_t WriteChunkSize = 1 << 20;

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

char AsciiLower(char letter)
{
    return letter >= 'A' && letter <= 'Z' ? char(letter - 'A' + 'a') : letter;
}

bool SameName(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index)
        if (AsciiLower(left[index]) != AsciiLower(right[index]))
            return false;
    return true;
}

bool HasLineEnding(std::string_view line)
{
    return line.ends_with('\n');
}

std::string_view LineEnding(std::string_view line)
{
    if (line.ends_with("\r\n"))
        return "\r\n";
    return HasLineEnding(line) ? "\n" : "";
}

std::string_view WithoutLineEnding(std::string_view line)
{
    line.remove_suffix(LineEnding(line).size());
    return line;
}

enum class TLineKind { Blank, Comment, Section, Key, Other };

// What one line means to the profile rules; Name and Value are trimmed.
struct TLineMeaning {
    TLineKind Kind = TLineKind::Other;
    std::string_view Name;
    std::string_view Value;
    std::size_t EqualsOffset = 0;
};

TLineMeaning SectionOrOther(std::string_view text)
{
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos)
        return {};
    return {TLineKind::Section, Trimmed(text.substr(1, close - 1)), {}, 0};
}

TLineMeaning MeaningOf(std::string_view line)
{
    const std::string_view text = Trimmed(WithoutLineEnding(line));
    if (text.empty())
        return {TLineKind::Blank, {}, {}, 0};
    if (text.front() == ';')
        return {TLineKind::Comment, {}, {}, 0};
    if (text.front() == '[') {
        const TLineMeaning section = SectionOrOther(text);
        if (section.Kind == TLineKind::Section)
            return section;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {TLineKind::Key, Trimmed(line.substr(0, equals)),
            Trimmed(WithoutLineEnding(line.substr(equals + 1))), equals};
}

// Lines [Header, End) belong to one section, the header included.
struct TSectionSpan {
    std::size_t Header;
    std::size_t End;
};

bool IsSectionNamed(std::string_view line, std::string_view name)
{
    const TLineMeaning meaning = MeaningOf(line);
    return meaning.Kind == TLineKind::Section && SameName(meaning.Name, name);
}

std::optional<TSectionSpan> FindSection(const std::vector<std::string>& lines, std::string_view name)
{
    std::size_t index = 0;
    while (index < lines.size() && !IsSectionNamed(lines[index], name))
        ++index;
    if (index == lines.size())
        return std::nullopt;
    std::size_t end = index + 1;
    while (end < lines.size() && MeaningOf(lines[end]).Kind != TLineKind::Section)
        ++end;
    return TSectionSpan{index, end};
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, TSectionSpan section,
                                   std::string_view key)
{
    for (std::size_t index = section.Header + 1; index < section.End; ++index) {
        const TLineMeaning meaning = MeaningOf(lines[index]);
        if (meaning.Kind == TLineKind::Key && SameName(meaning.Name, key))
            return index;
    }
    return std::nullopt;
}

std::size_t AfterLastFilledLine(const std::vector<std::string>& lines, TSectionSpan section)
{
    std::size_t end = section.End;
    while (end > section.Header + 1 && MeaningOf(lines[end - 1]).Kind == TLineKind::Blank)
        --end;
    return end;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
        lines.emplace_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

bool ReadAll(int descriptor, std::string& content, std::size_t expectedSize)
{
    // One byte beyond the expected size, so that a file which has not grown ends in one pass.
    content.resize(expectedSize + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == content.size())
            content.resize(content.size() * 2);
        const ssize_t count = read(descriptor, content.data() + used, content.size() - used);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        used += std::size_t(count);
    }
    content.resize(used);
    return true;
}

// Empty for a missing file; nullopt when something is there that cannot be read as a file.
std::optional<std::string> ReadWholeFile(const std::string& fileName)
{
    // Non-blocking, so that a FIFO in the file's place cannot hang the program.
    const int descriptor = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    std::optional<std::string> content(std::in_place);
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)
        || !ReadAll(descriptor, *content, std::size_t(status.st_size)))
        content.reset();
    close(descriptor);
    return content;
}

std::string DirectoryPrefix(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path)
{
    return path.substr(DirectoryPrefix(path).size());
}

mode_t NewFileMode()
{
    // Reading the umask through umask() would briefly change it for every thread.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return 0644 & ~mode_t(std::strtol(line.c_str() + 6, nullptr, 8));
    return 0644 & ~mode_t(022);
}

// The directory entry the new content replaces, and the permission bits it gets.
struct TTarget {
    std::string Path;
    mode_t Mode;
};

std::optional<TTarget> ResolveTarget(std::string path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT || BaseName(path).empty())
                return std::nullopt;
            return TTarget{path, NewFileMode()};
        }
        if (S_ISREG(status.st_mode))
            return TTarget{path, mode_t(status.st_mode & 07777)};
        if (!S_ISLNK(status.st_mode))
            return std::nullopt;
        std::error_code error;
        const std::string linkText = std::filesystem::read_symlink(path, error).native();
        if (error || linkText.empty())
            return std::nullopt;
        path = linkText.front() == '/' ? linkText : DirectoryPrefix(path) + linkText;
    }
    return std::nullopt;
}

bool WriteAll(int descriptor, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t count = write(descriptor, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data.remove_prefix(std::size_t(count));
    }
    return true;
}

bool WriteLines(int descriptor, const std::vector<std::string>& lines)
{
    std::string chunk;
    for (const std::string& line : lines) {
        chunk += line;
        if (chunk.size() >= WriteChunkSize) {
            if (!WriteAll(descriptor, chunk))
                return false;
            chunk.clear();
        }
    }
    return WriteAll(descriptor, chunk);
}

bool SyncDirectory(const std::string& prefix)
{
    const int descriptor = open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory we may write but not read cannot be opened; the rename has happened all the same.
    if (descriptor < 0)
        return true;
    const bool synced = fsync(descriptor) == 0 || errno == EINVAL;
    close(descriptor);
    return synced;
}

// Temporary files are named after their target, with mkstemp's suffix after this prefix.
std::string TemporaryNamePrefix(const std::string& targetPath)
{
    // Short enough that the suffix never pushes the name past the file system's limit.
    return "." + BaseName(targetPath).substr(0, 200) + ".";
}

bool IsTemporaryName(std::string_view name, std::string_view namePrefix)
{
    constexpr std::size_t SuffixLength = 6;
    const auto isSuffixCharacter = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    return name.size() == namePrefix.size() + SuffixLength && name.starts_with(namePrefix)
           && std::all_of(name.end() - SuffixLength, name.end(), isSuffixCharacter);
}

// A save holds a lock on its temporary file until the rename, so a temporary file that
// nobody holds was left by a save that was killed.
void RemoveIfAbandoned(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status {};
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && flock(descriptor, LOCK_EX | LOCK_NB) == 0)
        unlink(path.c_str());
    close(descriptor);
}

void RemoveAbandonedTemporaries(const std::string& prefix, const std::string& namePrefix)
{
    DIR* directory = opendir(prefix.empty() ? "." : prefix.c_str());
    if (directory == nullptr)
        return;
    while (const dirent* entry = readdir(directory))
        if (IsTemporaryName(entry->d_name, namePrefix))
            RemoveIfAbandoned(prefix + entry->d_name);
    closedir(directory);
}

bool ReplaceFile(const TTarget& target, const std::vector<std::string>& lines)
{
    const std::string prefix = DirectoryPrefix(target.Path);
    const std::string namePrefix = TemporaryNamePrefix(target.Path);
    RemoveAbandonedTemporaries(prefix, namePrefix);
    std::string temporaryPath = prefix + namePrefix + "XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    if (descriptor < 0)
        return false;
    // The duplicate keeps the lock past the close, until the rename is done.
    const int lockHolder = flock(descriptor, LOCK_EX) == 0 ? dup(descriptor) : -1;
    bool written = fchmod(descriptor, target.Mode) == 0 && WriteLines(descriptor, lines) && fsync(descriptor) == 0;
    written = close(descriptor) == 0 && written;
    const bool renamed = written && rename(temporaryPath.c_str(), target.Path.c_str()) == 0;
    if (!renamed)
        unlink(temporaryPath.c_str());
    if (lockHolder >= 0)
        close(lockHolder);
    return renamed && SyncDirectory(prefix);
}

} // namespace

TIniFile::TIniFile(std::string fileName)
    : FFileName(std::move(fileName))
{
    const std::optional<std::string> content = ReadWholeFile(FFileName);
    FUnreadable = !content;
    FLines = SplitLines(content.value_or(std::string()));
}

std::optional<std::string> TIniFile::ReadString(std::string_view section, std::string_view key) const
{
    const std::optional<TSectionSpan> span = FindSection(FLines, Trimmed(section));
    if (!span)
        return std::nullopt;
    const std::optional<std::size_t> line = FindKey(FLines, *span, Trimmed(key));
    if (!line)
        return std::nullopt;
    return std::string(MeaningOf(FLines[*line]).Value);
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> text = ReadString(section, key);
    return text ? ParseProfileInteger(*text).value_or(defaultValue) : defaultValue;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trimmed(section);
    key = Trimmed(key);
    // New lines follow the file's own convention, judged by its first line.
    const std::string newLine(!FLines.empty() && FLines.front().ends_with("\r\n") ? "\r\n" : "\n");
    const std::optional<TSectionSpan> span = FindSection(FLines, section);
    if (!span) {
        if (!FLines.empty() && !HasLineEnding(FLines.back()))
            FLines.back() += newLine;
        FLines.push_back("[" + std::string(section) + "]" + newLine);
        FLines.push_back(std::string(key) + "=" + std::string(value) + newLine);
        return;
    }
    if (const std::optional<std::size_t> line = FindKey(FLines, *span, key)) {
        std::string& text = FLines[*line];
        const std::string ending(LineEnding(text));
        text = text.substr(0, MeaningOf(text).EqualsOffset + 1) + std::string(value) + ending;
        return;
    }
    const std::size_t position = AfterLastFilledLine(FLines, *span);
    if (!HasLineEnding(FLines[position - 1]))
        FLines[position - 1] += newLine;
    FLines.insert(FLines.begin() + std::ptrdiff_t(position), std::string(key) + "=" + std::string(value) + newLine);
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::UpdateFile() const
{
    // Replacing a file we could not read would throw away whatever it holds.
    const std::optional<TTarget> target = FUnreadable ? std::nullopt : ResolveTarget(FFileName);
    if (!target || !ReplaceFile(*target, FLines))
        throw TException(FFileName + " に書き込めません");
}

namespace {

int HexDigitValue(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    const char lower = AsciiLower(digit);
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The magnitude of a run of digits, or nullopt when a character is no digit or the
// value exceeds what a negative int32 can hold.
std::optional<std::int64_t> ParseMagnitude(std::string_view digits, int base)
{
    constexpr std::int64_t Limit = std::int64_t(1) << 31;
    if (digits.empty())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (const char digit : digits) {
        const int value = HexDigitValue(digit);
        if (value < 0 || value >= base)
            return std::nullopt;
        magnitude = magnitude * base + value;
        if (magnitude > Limit)
            return std::nullopt;
    }
    return magnitude;
}

} // namespace

std::optional<int> ParseProfileInteger(std::string_view text)
{
    text = Trimmed(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+'))
        text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X") || text.starts_with('$')) {
        text.remove_prefix(text.front() == '$' ? 1 : 2);
        base = 16;
    }
    const std::optional<std::int64_t> magnitude = ParseMagnitude(text, base);
    if (!magnitude)
        return std::nullopt;
    const std::int64_t value = negative ? -*magnitude : *magnitude;
    if (value > INT32_MAX)
        return std::nullopt;
    return int(value);
}
