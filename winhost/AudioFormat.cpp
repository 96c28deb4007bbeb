/*
 * Reduces the engine's mix format to a rate, a frame size and a sample type, or refuses it, then
 * writes silence and one-ear tones from that description alone. WriteSilence and WriteEar check
 * nothing themselves, so they rely on a format that WritableFormat returned and on a buffer with
 * room for the frames.
 */
#include "winhost/AudioFormat.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

template <typename T>
void Put(BYTE* target, T value)
{
    // Copied bytewise, so the target needs no alignment for T.
    std::memcpy(target, &value, sizeof value);
}

void PutSample(BYTE* frame, std::size_t channel, TSampleType type, float value)
{
    switch (type) {
    case TSampleType::Float32: Put(frame + channel * 4, value); break;
    // Expects -1 to 1: 1.0 gives 32767, and -0.5 gives -16384, as lround rounds halves away from
    // zero.
    case TSampleType::Int16: Put(frame + channel * 2, std::int16_t(std::lround(32767.0 * value))); break;
    // The factor must stay a double: as a float it would round up to 2147483648, which overflows
    // at full scale.
    case TSampleType::Int32: Put(frame + channel * 4, std::int32_t(std::lround(2147483647.0 * value))); break;
    }
}

} // namespace

std::optional<TStreamFormat> WritableFormat(const WAVEFORMATEX& mix)
{
    WORD tag = mix.wFormatTag;
    if (tag == WAVE_FORMAT_EXTENSIBLE) {
        // The cast below reads SubFormat, so the extra bytes must be there.
        if (mix.cbSize < sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX))
            return std::nullopt;
        // The PCM and float subtypes are the old format tags inside one base GUID.
        constexpr GUID BaseSubtype{0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
        GUID subtype = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(mix).SubFormat;
        const DWORD subtypeTag = subtype.Data1;
        // With Data1 cleared, one comparison covers the rest of the GUID; a foreign subtype
        // becomes tag 0, refused below.
        subtype.Data1 = 0;
        tag = subtype == BaseSubtype ? WORD(subtypeTag) : WORD(0);
    }
    // Frames must be tightly packed, since PutSample finds a channel by sample size alone: stereo
    // 16-bit needs 4 bytes.
    if (mix.nChannels < 2 || mix.nSamplesPerSec == 0 || mix.nBlockAlign != mix.nChannels * mix.wBitsPerSample / 8)
        return std::nullopt;
    TStreamFormat format{int(mix.nSamplesPerSec), int(mix.nBlockAlign)};
    if (tag == WAVE_FORMAT_IEEE_FLOAT && mix.wBitsPerSample == 32)
        format.Type = TSampleType::Float32;
    else if (tag == WAVE_FORMAT_PCM && mix.wBitsPerSample == 16)
        format.Type = TSampleType::Int16;
    else if (tag == WAVE_FORMAT_PCM && mix.wBitsPerSample == 32)
        format.Type = TSampleType::Int32;
    else
        return std::nullopt;
    return format;
}

void WriteSilence(BYTE* target, const TStreamFormat& format, std::size_t frames)
{
    // All-zero bytes are silence in every format written here.
    std::memset(target, 0, frames * std::size_t(format.BytesPerFrame));
}

void WriteEar(BYTE* target, const TStreamFormat& format, TCueSide side, std::span<const float> samples)
{
    const std::size_t channel = side == TCueSide::Left ? 0 : 1;
    // In stereo Int16, right-ear sample 3 lands at byte 3 * 4 + 2 = 14.
    for (std::size_t i = 0; i < samples.size(); ++i)
        PutSample(target + i * std::size_t(format.BytesPerFrame), channel, format.Type, samples[i]);
}
