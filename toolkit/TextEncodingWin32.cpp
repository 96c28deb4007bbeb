// The ANSI code page, the one the system's own profile functions read a file without a
// signature in.
#include "toolkit/TextEncoding.h"

#include "toolkit/WideTextWin32.h"

#include <windows.h>

namespace {

std::string CodePageFromWide(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

} // namespace

std::optional<std::string> Utf8FromCodePage(std::string_view bytes)
{
    if (bytes.empty())
        return std::string();
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), wide.data(), length);
    // Some code pages map two byte sequences to one character; such a file is kept as bytes.
    if (CodePageFromWide(wide) != bytes)
        return std::nullopt;
    return Utf8FromWide(wide);
}

std::string CodePageFromUtf8(std::string_view text)
{
    return CodePageFromWide(WideFromUtf8(text));
}
