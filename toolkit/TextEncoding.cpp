/*
 * Converts file bytes to UTF-8 text and back, with the form found by DecodeText telling EncodeText
 * how to reverse it. DecodeText looks for a signature first, then tries plain UTF-8, the code page
 * and finally raw bytes. The UTF-16 paths share NextCodePoint and AppendUtf8, which let lone
 * surrogates through so that they survive the round trip; IsValidUtf8 uses the same decoder but
 * refuses them.
 */
#include "toolkit/TextEncoding.h"

#include <cstdint>

namespace {

constexpr std::string_view Utf8Signature = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeSignature = "\xFF\xFE";
constexpr std::string_view Utf16BeSignature = "\xFE\xFF";
constexpr char32_t ReplacementCharacter = 0xFFFD;

enum class TByteOrder { LittleEndian, BigEndian };

bool IsHighSurrogate(char32_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// One code point of generalised UTF-8, surrogates included, as the decoder writes it.
struct TCodePoint {
    char32_t Value;
    std::size_t Length; // 1 for a byte that starts no sequence
    bool Valid;
};

TCodePoint NextCodePoint(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1, true};
    // Continuation bytes and the leads C0 and C1 get length 0; those two could only start overlong
    // forms of ASCII.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length)
        return {lead, 1, false};
    // Keeps the payload bits of the lead byte: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
    // for 4.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(text[i])))
            return {lead, 1, false};
        value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    // Refuses overlong forms, such as E0 80 80, which gives 0 where three bytes must give at least
    // 0x800. Length still covers the whole sequence, so a caller steps over it at once.
    return {value, length, value >= smallest && value <= 0x10FFFF};
}

void AppendUtf8(std::string& text, char32_t value)
{
    if (value < 0x80) {
        text += char(value);
    } else if (value < 0x800) {
        text += char(0xC0 | (value >> 6));
        text += char(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        text += char(0xE0 | (value >> 12));
        text += char(0x80 | ((value >> 6) & 0x3F));
        text += char(0x80 | (value & 0x3F));
    } else {
        text += char(0xF0 | (value >> 18));
        text += char(0x80 | ((value >> 12) & 0x3F));
        text += char(0x80 | ((value >> 6) & 0x3F));
        text += char(0x80 | (value & 0x3F));
    }
}

char32_t Utf16Unit(std::string_view bytes, std::size_t at, TByteOrder order)
{
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return order == TByteOrder::LittleEndian ? char32_t(first | (second << 8)) : char32_t((first << 8) | second);
}

void AppendUtf16Unit(std::string& bytes, char32_t unit, TByteOrder order)
{
    const char low = char(unit & 0xFF);
    const char high = char(unit >> 8);
    bytes += order == TByteOrder::LittleEndian ? low : high;
    bytes += order == TByteOrder::LittleEndian ? high : low;
}

// A surrogate without its partner stays a code point of its own, so that nothing is lost.
std::string Utf8FromUtf16(std::string_view bytes, TByteOrder order)
{
    std::string text;
    text.reserve(bytes.size());
    // An odd last byte is not read here; DecodedUtf16 keeps it in Trailer.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char32_t unit = Utf16Unit(bytes, at, order);
        const bool paired =
            IsHighSurrogate(unit) && at + 3 < bytes.size() && IsLowSurrogate(Utf16Unit(bytes, at + 2, order));
        if (!paired) {
            AppendUtf8(text, unit);
            continue;
        }
        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        // The extra step of 2 below then skips the low half.
        AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (Utf16Unit(bytes, at + 2, order) - 0xDC00));
        at += 2;
    }
    return text;
}

std::string Utf16FromUtf8(std::string_view text, TByteOrder order)
{
    std::string bytes;
    // Enough for whatever comes: one to three bytes of UTF-8 become one unit of two bytes, and
    // four bytes become two units.
    bytes.reserve(2 * text.size());
    while (!text.empty()) {
        const TCodePoint point = NextCodePoint(text);
        // Surrogates count as valid here and go back out as the units they were; only malformed
        // bytes turn into the replacement character.
        const char32_t value = point.Valid ? point.Value : ReplacementCharacter;
        if (value < 0x10000) {
            AppendUtf16Unit(bytes, value, order);
        } else {
            // The reverse of the pairing in Utf8FromUtf16: 0x1F600 less 0x10000 is 0xF600, whose
            // upper bits 0x3D give D83D and whose lower ten, 0x200, give DE00.
            AppendUtf16Unit(bytes, 0xD800 + ((value - 0x10000) >> 10), order);
            AppendUtf16Unit(bytes, 0xDC00 + ((value - 0x10000) & 0x3FF), order);
        }
        text.remove_prefix(point.Length);
    }
    return bytes;
}

TDecodedText DecodedUtf16(std::string_view bytes, TTextEncoding encoding, TByteOrder order)
{
    TDecodedText decoded{Utf8FromUtf16(bytes, order), {encoding, {}}};
    // FF FE 41 00 42 decodes to "A" with the byte 42 as Trailer, which EncodeText appends after
    // the last unit.
    if (bytes.size() % 2 != 0)
        decoded.Form.Trailer = bytes.substr(bytes.size() - 1);
    return decoded;
}

TDecodedText DecodedUnsigned(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
        return {std::string(bytes), {TTextEncoding::Utf8, {}}};
    if (std::optional<std::string> text = Utf8FromCodePage(bytes))
        return {std::move(*text), {TTextEncoding::CodePage, {}}};
    return {std::string(bytes), {TTextEncoding::Bytes, {}}};
}

} // namespace

bool IsValidUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        const TCodePoint point = NextCodePoint(bytes);
        // NextCodePoint accepts ED A0 80 as the surrogate D800, but strict UTF-8 does not, so it
        // is refused here.
        if (!point.Valid || IsHighSurrogate(point.Value) || IsLowSurrogate(point.Value))
            return false;
        bytes.remove_prefix(point.Length);
    }
    return true;
}

TDecodedText DecodeText(std::string_view bytes)
{
    // The signature is itself valid UTF-8, so without this test it would stay in the text and hide
    // a section header on the first line.
    if (bytes.starts_with(Utf8Signature))
        return {std::string(bytes.substr(Utf8Signature.size())), {TTextEncoding::Utf8Bom, {}}};
    if (bytes.starts_with(Utf16LeSignature))
        return DecodedUtf16(bytes.substr(2), TTextEncoding::Utf16LeBom, TByteOrder::LittleEndian);
    if (bytes.starts_with(Utf16BeSignature))
        return DecodedUtf16(bytes.substr(2), TTextEncoding::Utf16BeBom, TByteOrder::BigEndian);
    return DecodedUnsigned(bytes);
}

std::string EncodeText(std::string_view text, const TTextForm& form)
{
    switch (form.Encoding) {
    case TTextEncoding::Utf8Bom: return std::string(Utf8Signature) + std::string(text);
    case TTextEncoding::Utf16LeBom:
        return std::string(Utf16LeSignature) + Utf16FromUtf8(text, TByteOrder::LittleEndian) + form.Trailer;
    case TTextEncoding::Utf16BeBom:
        return std::string(Utf16BeSignature) + Utf16FromUtf8(text, TByteOrder::BigEndian) + form.Trailer;
    case TTextEncoding::CodePage: return CodePageFromUtf8(text);
    // In both forms the text already is the file's bytes, so it goes out unchanged and without a
    // signature.
    case TTextEncoding::Utf8:
    case TTextEncoding::Bytes: break;
    }
    return std::string(text);
}
