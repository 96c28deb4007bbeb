#pragma once

// The encodings a settings file comes in when a user saves it with Notepad, and the one
// representation the profile rules work on: UTF-8. Text in, text out: no I/O.
//
// How a file is told apart: a signature (byte order mark) names UTF-8, UTF-16 LE or UTF-16 BE.
// Without one, bytes that are valid UTF-8 are UTF-8: text in a legacy code page is almost
// never valid UTF-8 once it holds a character beyond ASCII, pure ASCII reads the same either
// way, and UTF-8 is what Notepad writes by default and what this program wrote before. Other
// bytes are the system's 8-bit code page where there is one (Windows' ANSI code page, decoded
// with MultiByteToWideChar) and they convert there and back unchanged. Linux has no such code
// page (its locales are UTF-8): there, and for bytes the code page cannot take back, the text
// is kept as the bytes it is. The profile's syntax and the names this program reads are ASCII,
// which every code page shares, so such a file reads the same and keeps every byte it had.

#include <optional>
#include <string>
#include <string_view>

enum class TTextEncoding {
    Utf8,       // valid UTF-8 without a signature, pure ASCII included; every new file
    Utf8Bom,    // EF BB BF, then UTF-8
    Utf16LeBom, // FF FE, then UTF-16 little-endian: Notepad's "Unicode"
    Utf16BeBom, // FE FF, then UTF-16 big-endian
    CodePage,   // the system's 8-bit code page
    Bytes,      // none of these: kept byte for byte
};

// How a file's bytes are its text, so that the text written back gives the same bytes.
struct TTextForm {
    TTextEncoding Encoding = TTextEncoding::Utf8;
    std::string Trailer; // an odd last byte after UTF-16, kept at the end
};

struct TDecodedText {
    std::string Text; // UTF-8; UTF-16's unpaired surrogates as three bytes each (WTF-8)
    TTextForm Form;
};

// Never fails: EncodeText(DecodeText(bytes).Text, DecodeText(bytes).Form) == bytes for any bytes.
TDecodedText DecodeText(std::string_view bytes);
std::string EncodeText(std::string_view text, const TTextForm& form);

bool IsValidUtf8(std::string_view bytes);

// The platform's part (TextEncodingPosix.cpp, ...Win32.cpp): text in the system's 8-bit code
// page as UTF-8, when there is such a code page and the UTF-8 converts back to the same bytes.
std::optional<std::string> Utf8FromCodePage(std::string_view bytes);
std::string CodePageFromUtf8(std::string_view text);
