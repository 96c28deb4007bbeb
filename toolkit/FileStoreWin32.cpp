/*
 * Reads a whole file into memory, or replaces one by writing a temporary file beside it and
 * renaming that over the target. A replacement first follows a symbolic link to its final file,
 * turns down a read-only one and removes what killed saves left. It then creates, writes, flushes
 * and renames its own temporary. The handle stays open across the rename, because an open handle
 * is what tells a running save from an abandoned one.
 */
#include "toolkit/FileStore.h"

#include "toolkit/WideTextWin32.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

constexpr DWORD ChunkBytes = 1 << 20;
constexpr int MaxNameAttempts = 100;
constexpr std::size_t SuffixLength = 6;
// A virus scanner or an indexer may hold the target for a moment; a refusal that lasts is an error.
constexpr int MaxReplaceAttempts = 10;
// Ten attempts have nine pauses between them, so a lasting refusal is reported after roughly 180
// ms.
constexpr DWORD ReplaceRetryMilliseconds = 20;

// Owns one handle and closes it at the end of the scope. Copying is barred because two owners
// would close the same handle twice.
class THandle {
public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : FHandle(handle) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;

    HANDLE Get() const { return FHandle; }
    bool IsValid() const { return FHandle != INVALID_HANDLE_VALUE; }
    // Resets the field, so that the destructor's later call does nothing; an owner without a
    // handle counts as closed.
    bool Close()
    {
        const bool closed = !IsValid() || CloseHandle(FHandle) != 0;
        FHandle = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE FHandle;
};

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// A successful read of zero bytes marks the end of the file. On failure content keeps what was
// read so far, and the caller must discard it.
bool ReadAll(HANDLE file, std::string& content)
{
    std::string chunk(ChunkBytes, '\0');
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, chunk.data(), ChunkBytes, &count, nullptr))
            return false;
        if (count == 0)
            return true;
        content.append(chunk.data(), count);
    }
}

// Either slash separates, and the last one is kept: C:\a/b.ini gives C:\a/, while a bare name
// gives an empty prefix.
std::wstring DirectoryPrefix(const std::wstring& path)
{
    const std::size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator + 1);
}

// A symbolic link stays a link: the content goes to the file it finally points at.
std::wstring ResolveTarget(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return path;
    // Access 0 is enough to ask for the name. The open follows the link, so the handle belongs to
    // the final file; backup semantics let it succeed for a directory too.
    const THandle link(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    std::wstring finalPath(MAX_PATH, L'\0');
    // A buffer too small makes the call return the size it needs, terminator included, while
    // success returns the length without it. For a path of 299 characters the first call returns
    // 300, the buffer grows to 301, and the second returns 299.
    for (int attempt = 0; link.IsValid() && attempt < 2; ++attempt) {
        const DWORD length = GetFinalPathNameByHandleW(link.Get(), finalPath.data(), DWORD(finalPath.size()), 0);
        if (length == 0)
            break;
        if (length < finalPath.size()) {
            finalPath.resize(length);
            return finalPath;
        }
        finalPath.resize(length + 1);
    }
    return path;
}

// Named after the target, so that an abandoned one is recognised and removed by the next save.
std::wstring TemporaryNamePrefix(const std::wstring& target)
{
    // The base name is cut to 200 characters, so with two dots and the suffix the name has at most
    // 208, below the usual limit of 255.
    return DirectoryPrefix(target) + L"." + target.substr(DirectoryPrefix(target).size(), 200) + L".";
}

std::wstring RandomSuffix(std::uint64_t seed)
{
    static constexpr wchar_t Alphabet[] = L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    std::wstring suffix;
    for (std::size_t i = 0; i < SuffixLength; ++i) {
        // Unsigned arithmetic wraps by definition. The suffix is taken from the upper bits, as the
        // lowest bits of such a generator repeat after a few steps.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        suffix += Alphabet[(seed >> 33) % 62];
    }
    return suffix;
}

// A save keeps its temporary file open until the rename, and an open file cannot be
// opened exclusively: what can be opened so was left by a save that was killed.
void RemoveAbandonedTemporaries(const std::wstring& namePrefix)
{
    WIN32_FIND_DATAW entry{};
    const HANDLE search = FindFirstFileW((namePrefix + L"??????").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
    const std::wstring directory = DirectoryPrefix(namePrefix);
    // The search yields bare names, and trailing question marks also match shorter ones, so the
    // exact length is checked: for .set.ini. it is 9 + 6 = 15.
    const std::size_t nameLength = namePrefix.size() - directory.size() + SuffixLength;
    do {
        if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0
            || std::wstring_view(entry.cFileName).size() != nameLength)
            continue;
        // Deleted when this handle closes, if it could be opened at all.
        CloseHandle(CreateFileW((directory + entry.cFileName).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
}

// Has no destructor: whoever receives a valid Handle must close it. An invalid one means that no
// file was created.
struct TTemporary {
    HANDLE Handle = INVALID_HANDLE_VALUE;
    std::wstring Path;
};

TTemporary CreateTemporary(const std::wstring& namePrefix)
{
    std::uint64_t seed = (std::uint64_t(GetCurrentProcessId()) << 32) ^ GetTickCount64();
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt, seed += 0x9E3779B97F4A7C15ULL) {
        std::wstring path = namePrefix + RandomSuffix(seed);
        // Others may not even read it; the rename over the target needs delete sharing.
        const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return {handle, std::move(path)};
        // Only a name already taken is worth another try with a new seed; CREATE_NEW guarantees
        // that an existing file is never opened here.
        if (GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    return {};
}

bool WriteLines(HANDLE file, std::span<const std::string> lines)
{
    for (const std::string& line : lines) {
        std::string_view rest(line);
        while (!rest.empty()) {
            DWORD written = 0;
            // A longer line goes out in pieces, which also keeps the count within a DWORD: 2.5 MiB
            // takes three calls when each writes all it is given.
            const DWORD count = DWORD(std::min<std::size_t>(rest.size(), ChunkBytes));
            // A write that succeeds without progress must end the loop too, or it would run
            // forever.
            if (!WriteFile(file, rest.data(), count, &written, nullptr) || written == 0)
                return false;
            rest.remove_prefix(written);
        }
    }
    return true;
}

DWORD MoveOverTarget(const std::wstring& temporary, const std::wstring& target)
{
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return ERROR_SUCCESS;
        const DWORD error = GetLastError();
        // These two errors can come from another program holding the target, so they are retried;
        // others return at once.
        const bool passing = error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
        if (!passing || attempt == MaxReplaceAttempts)
            return error;
        Sleep(ReplaceRetryMilliseconds);
    }
}

} // namespace

std::optional<std::string> ReadWholeFile(const std::string& fileName)
{
    const std::wstring path = WideFromUtf8(fileName);
    const THandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return IsMissing(GetLastError()) ? std::optional<std::string>(std::string()) : std::nullopt;
    std::optional<std::string> content(std::in_place);
    BY_HANDLE_FILE_INFORMATION information{};
    // A device or pipe can be opened by name as well, so the handle must prove to be a disk file
    // before it is read to its end.
    const bool regular = GetFileType(file.Get()) == FILE_TYPE_DISK
        && GetFileInformationByHandle(file.Get(), &information)
        && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!regular || !ReadAll(file.Get(), *content))
        content.reset();
    return content;
}

int ReplaceFileContent(const std::string& fileName, std::span<const std::string> lines)
{
    const std::wstring target = ResolveTarget(WideFromUtf8(fileName));
    // Windows refuses to replace a read-only file and Wine replaces it silently: the attribute decides.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return int(ERROR_ACCESS_DENIED);
    const std::wstring namePrefix = TemporaryNamePrefix(target);
    RemoveAbandonedTemporaries(namePrefix);
    const TTemporary temporary = CreateTemporary(namePrefix);
    if (temporary.Handle == INVALID_HANDLE_VALUE)
        return int(GetLastError());
    // Takes over the handle, so it is closed on each path from here on.
    THandle file(temporary.Handle);
    DWORD error = ERROR_SUCCESS;
    if (!WriteLines(file.Get(), lines) || !FlushFileBuffers(file.Get()))
        error = GetLastError();
    if (error == ERROR_SUCCESS)
        error = MoveOverTarget(temporary.Path, target);
    // Still open, the temporary file was safe from another save's clean-up until now.
    file.Close();
    // After a failure the temporary still has its own name and is removed; after a successful
    // rename that name no longer exists.
    if (error != ERROR_SUCCESS)
        DeleteFileW(temporary.Path.c_str());
    return int(error);
}

std::string_view NativeLineEnding()
{
    return "\r\n";
}
