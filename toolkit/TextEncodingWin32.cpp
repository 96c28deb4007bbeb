// The ANSI code page, the one the system's own profile functions read a file without a
// signature in.
#include "toolkit/TextEncoding.h"

#include "toolkit/WideTextWin32.h"

#include <windows.h>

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
    if (MultiByteFromWide(wide, CP_ACP) != bytes)
        return std::nullopt;
    return Utf8FromWide(wide);
}

std::string CodePageFromUtf8(std::string_view text)
{
    return MultiByteFromWide(WideFromUtf8(text), CP_ACP);
}
