// Whole-file reads and atomic replacement on POSIX systems.
#include "toolkit/FileStore.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same bound the kernel puts on a chain of links; beyond it we assume a loop.
constexpr int MaxLinkHops = 40;
constexpr std::size_t WriteChunkSize = 1 << 20;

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

// On failure errno says why.
std::optional<TTarget> ResolveTarget(std::string path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            if (errno != ENOENT)
                return std::nullopt;
            if (BaseName(path).empty()) {
                errno = EISDIR;
                return std::nullopt;
            }
            return TTarget{path, NewFileMode()};
        }
        if (S_ISREG(status.st_mode))
            return TTarget{path, mode_t(status.st_mode & 07777)};
        if (!S_ISLNK(status.st_mode)) {
            errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
            return std::nullopt;
        }
        std::error_code error;
        const std::string linkText = std::filesystem::read_symlink(path, error).native();
        if (error || linkText.empty()) {
            errno = error ? error.value() : ENOENT;
            return std::nullopt;
        }
        path = linkText.front() == '/' ? linkText : DirectoryPrefix(path) + linkText;
    }
    errno = ELOOP;
    return std::nullopt;
}

bool WriteAll(int descriptor, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t count = write(descriptor, data.data(), data.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0)
            errno = ENOSPC;
        if (count <= 0)
            return false;
        data.remove_prefix(std::size_t(count));
    }
    return true;
}

bool WriteLines(int descriptor, std::span<const std::string> lines)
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

// Returns 0 or errno.
int SyncDirectory(const std::string& prefix)
{
    const int descriptor = open(prefix.empty() ? "." : prefix.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory we may write but not read cannot be opened; the rename has happened all the same.
    if (descriptor < 0)
        return 0;
    const int error = fsync(descriptor) == 0 || errno == EINVAL ? 0 : errno;
    close(descriptor);
    return error;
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

// Returns 0 or the errno of the first step that failed.
int ReplaceFile(const TTarget& target, std::span<const std::string> lines)
{
    const std::string prefix = DirectoryPrefix(target.Path);
    const std::string namePrefix = TemporaryNamePrefix(target.Path);
    RemoveAbandonedTemporaries(prefix, namePrefix);
    std::string temporaryPath = prefix + namePrefix + "XXXXXX";
    const int descriptor = mkstemp(temporaryPath.data());
    if (descriptor < 0)
        return errno;
    // The duplicate keeps the lock past the close, until the rename is done.
    const int lockHolder = flock(descriptor, LOCK_EX) == 0 ? dup(descriptor) : -1;
    int error = 0;
    if (fchmod(descriptor, target.Mode) != 0 || !WriteLines(descriptor, lines) || fsync(descriptor) != 0)
        error = errno;
    if (close(descriptor) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporaryPath.c_str(), target.Path.c_str()) != 0)
        error = errno;
    if (error != 0)
        unlink(temporaryPath.c_str());
    if (lockHolder >= 0)
        close(lockHolder);
    return error != 0 ? error : SyncDirectory(prefix);
}

} // namespace

int ReplaceFileContent(const std::string& fileName, std::span<const std::string> lines)
{
    const std::optional<TTarget> target = ResolveTarget(fileName);
    return target ? ReplaceFile(*target, lines) : errno;
}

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

std::string_view NativeLineEnding()
{
    return "\n";
}
