/*
 * Reads pictures embedded in the program's own module and hands them out as images, choosing
 * between stored pictures and ones drawn at run time. A scale is first turned into the factor
 * TScale gives; if pictures are stored for that factor they are loaded by name, otherwise the Make
 * functions draw them. Stored strips go from raw bytes to one wide image, which is then cut into
 * equal pictures. A resource that is absent or malformed ends in a TException, so callers never
 * get a partial image.
 */
#include "winhost/Resources.h"

#include "lightbar/Layout.h"
#include "toolkit/Exception.h"
#include "toolkit/WideTextWin32.h"
#include "artwork/Artwork.h"

#include "winhost/WindowsApi.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t HeaderBytes = 8;

// Works byte by byte, so the data needs no alignment. Each byte is widened before its shift, which
// keeps a top byte of 0x80 or more out of the sign bit: 30 00 00 00 (hex) gives 48.
std::uint32_t LittleEndianWord(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

[[noreturn]] void ThrowUnreadable(const wchar_t* name)
{
    throw TException(Text(TText::ErrorCannotRead, {{"name", Utf8FromWide(name)}}));
}

} // namespace

// The data is width, height, then one 32-bit word per pixel, row after row. A 2 by 3 picture
// therefore takes exactly 8 + 6 * 4 = 32 bytes.
TImage LoadResourceImage(const wchar_t* name)
{
    const HRSRC found = FindResourceW(nullptr, name, RT_RCDATA);
    const HGLOBAL loaded = found != nullptr ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded != nullptr ? LockResource(loaded) : nullptr);
    const std::size_t size = found != nullptr ? SizeofResource(nullptr, found) : 0;
    if (bytes == nullptr || size < HeaderBytes)
        ThrowUnreadable(name);
    TImage image{int(LittleEndianWord(bytes)), int(LittleEndianWord(bytes + 4)), {}};
    const std::size_t pixelCount = std::size_t(image.Width) * std::size_t(image.Height);
    // A stored size above the int range turns negative and is refused here, before the pixel count
    // is used to allocate.
    if (image.Width <= 0 || image.Height <= 0 || size != HeaderBytes + pixelCount * 4)
        ThrowUnreadable(name);
    image.Pixels.resize(pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i)
        image.Pixels[i] = LittleEndianWord(bytes + HeaderBytes + i * 4);
    return image;
}

TImageList SliceStrip(const TImage& strip, int width, int height)
{
    // The width test comes first because it also guards the remainder against division by zero.
    if (width <= 0 || strip.Height != height || strip.Width % width != 0)
        throw TException(TText::ErrorWrongPictureSize);
    TImageList list(width, height);
    for (int left = 0; left < strip.Width; left += width) {
        TImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
        // Rows of one picture lie strip.Width pixels apart: in a 96-wide strip of 48-wide
        // pictures, row 1 of the second starts at 96 + 48 = 144.
        for (int y = 0; y < height; ++y)
            std::memcpy(image.Pixels.data() + std::size_t(y) * std::size_t(width),
                        strip.Pixels.data() + std::size_t(y) * std::size_t(strip.Width) + std::size_t(left),
                        std::size_t(width) * sizeof(std::uint32_t));
        list.Add(std::move(image));
    }
    return list;
}

namespace {

// "LAMPS" at 1, "LAMPS_150" at 1.5: the resource script names the scales drawn ahead so.
std::wstring ResourceNameAt(const wchar_t* name, double scale)
{
    return scale == 1.0 ? std::wstring(name) : std::wstring(name) + L"_" + std::to_wstring(std::lround(scale * 100));
}

// The comparison is exact, so pass a factor from TScale, not a raw scale.
bool IsDrawnAhead(double scale)
{
    return scale == 1.0
        || std::any_of(ShippedArtworkScales.begin(), ShippedArtworkScales.end(),
                       [scale](const TShippedScale& shipped) { return shipped.Scale == scale; });
}

} // namespace

TArtwork LoadArtwork(double scale)
{
    const double factor = TScale(scale).Factor();
    if (!IsDrawnAhead(factor))
        return MakeWindowArtwork(factor);
    TArtwork artwork = EmptyArtworkAt(TScale(factor));
    // The empty list supplies the cell size for slicing, before the result replaces it.
    const auto load = [factor](const TImageList& sizes, const wchar_t* name) {
        return SliceStrip(LoadResourceImage(ResourceNameAt(name, factor).c_str()), sizes.Width(), sizes.Height());
    };
    artwork.Lamps = load(artwork.Lamps, L"LAMPS");
    artwork.Gauge = load(artwork.Gauge, L"GAUGE");
    artwork.CloseBox = load(artwork.CloseBox, L"CLOSEBOX");
    if (!IsCompleteAt(artwork, TScale(factor)))
        throw TException(TText::ErrorWrongPictureCount);
    return artwork;
}

// "LAMP_ORANGE" for the orange lamp's picture, as the resource script names it.
TImage LoadDialogLampPicture(int color, double scale)
{
    // The colour test also protects the index into LampColors below.
    if (TScale(scale).Factor() != 1.0 || !IsLampColor(color))
        return MakeDialogLampImage(color, scale);
    std::string name(LampColors[std::size_t(color)].PictureName);
    // The unsigned char parameter matters, as toupper is undefined for negative values other than
    // EOF.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return LoadResourceImage(WideFromUtf8(name).c_str());
}

TImage LoadDialogIconPicture(double scale)
{
    return TScale(scale).Factor() != 1.0 ? MakeDialogIconImage(scale) : LoadResourceImage(L"ICON_48");
}
