#include "winhost/Resources.h"

#include "lightbar/Layout.h"
#include "toolkit/Exception.h"
#include "toolkit/WideTextWin32.h"

#include "winhost/WindowsApi.h"

#include <cstring>

namespace {

constexpr std::size_t HeaderBytes = 8;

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
    if (image.Width <= 0 || image.Height <= 0 || size != HeaderBytes + pixelCount * 4)
        ThrowUnreadable(name);
    image.Pixels.resize(pixelCount);
    for (std::size_t i = 0; i < pixelCount; ++i)
        image.Pixels[i] = LittleEndianWord(bytes + HeaderBytes + i * 4);
    return image;
}

TImageList SliceStrip(const TImage& strip, int width, int height)
{
    if (width <= 0 || strip.Height != height || strip.Width % width != 0)
        throw TException(TText::ErrorWrongPictureSize);
    TImageList list(width, height);
    for (int left = 0; left < strip.Width; left += width) {
        TImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
        for (int y = 0; y < height; ++y)
            std::memcpy(image.Pixels.data() + std::size_t(y) * std::size_t(width),
                        strip.Pixels.data() + std::size_t(y) * std::size_t(strip.Width) + std::size_t(left),
                        std::size_t(width) * sizeof(std::uint32_t));
        list.Add(std::move(image));
    }
    return list;
}

TArtwork LoadArtwork()
{
    TArtwork artwork;
    artwork.Lamps = SliceStrip(LoadResourceImage(L"LAMPS"), LampSize, LampSize);
    artwork.Gauge = SliceStrip(LoadResourceImage(L"GAUGE"), GaugeSegmentImageSize.Width, GaugeSegmentImageSize.Height);
    artwork.CloseBox = SliceStrip(LoadResourceImage(L"CLOSEBOX"), CloseBoxSize, CloseBoxSize);
    if (artwork.Lamps.Count() != LampImageCount)
        throw TException(TText::ErrorWrongPictureCount);
    return artwork;
}
