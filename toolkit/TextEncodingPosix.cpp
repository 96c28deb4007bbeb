// Linux keeps no system-wide 8-bit code page: its locales are UTF-8, and a file that is not
// UTF-8 is kept as the bytes it is (see TextEncoding.h).
#include "toolkit/TextEncoding.h"

std::optional<std::string> Utf8FromCodePage(std::string_view)
{
    return std::nullopt;
}

std::string CodePageFromUtf8(std::string_view text)
{
    return std::string(text);
}
