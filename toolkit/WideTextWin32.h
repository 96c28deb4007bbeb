#pragma once

#include <string>
#include <string_view>

// Windows only. The program keeps text and paths in UTF-8 and the Windows API takes
// UTF-16: these convert where the two meet. Invalid sequences become U+FFFD.
std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);
// The same into another code page (CP_ACP, ...); a character it lacks becomes its default one.
std::string MultiByteFromWide(std::wstring_view text, unsigned codePage);
