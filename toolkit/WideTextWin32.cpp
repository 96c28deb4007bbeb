/*
 * Converts between UTF-8, UTF-16 and 8-bit code pages by calling the Windows API twice, first to
 * measure the result and then to fill a string of that size.
 */
#include "toolkit/WideTextWin32.h"

#include <windows.h>

std::wstring WideFromUtf8(std::string_view text)
{
    // An empty text returns early because the API treats a zero length as an error.
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8FromWide(std::wstring_view text)
{
    return MultiByteFromWide(text, CP_UTF8);
}

std::string MultiByteFromWide(std::wstring_view text, unsigned codePage)
{
    if (text.empty())
        return {};
    const int length = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(std::size_t(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}
