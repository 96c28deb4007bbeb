// The audio engine's mix formats the tones can be written in, and where the samples go.
#include "winhost/AudioFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A format without an extension: cbSize stays 0 from the initialisation. The frame size follows
// from the arguments, so 2 channels of 32 bits give 8 bytes, and at 48000 Hz 384000 bytes a
// second.
WAVEFORMATEXTENSIBLE Plain(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEXTENSIBLE format{};
    format.Format.wFormatTag = tag;
    format.Format.nChannels = channels;
    format.Format.nSamplesPerSec = rate;
    format.Format.wBitsPerSample = bits;
    format.Format.nBlockAlign = WORD(channels * bits / 8);
    format.Format.nAvgBytesPerSec = rate * format.Format.nBlockAlign;
    return format;
}

WAVEFORMATEXTENSIBLE Extensible(WORD subtypeTag, WORD channels, DWORD rate, WORD bits, WORD validBits,
                                DWORD channelMask)
{
    WAVEFORMATEXTENSIBLE format = Plain(WAVE_FORMAT_EXTENSIBLE, channels, rate, bits);
    // cbSize counts only the bytes after the basic structure: 40 - 18 = 22.
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = validBits;
    format.dwChannelMask = channelMask;
    // The subtype GUID carries the format tag in its first field; the other fields are the same
    // for PCM and float.
    format.SubFormat = {subtypeTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    return format;
}

TEST(AudioFormatTest, TheMixFormatsThatCanBeWritten)
{
    constexpr DWORD Stereo = SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT;
    constexpr DWORD Surround =
        Stereo | SPEAKER_FRONT_CENTER | SPEAKER_LOW_FREQUENCY | SPEAKER_BACK_LEFT | SPEAKER_BACK_RIGHT;
    WAVEFORMATEXTENSIBLE otherSubtype = Extensible(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32, 32, Stereo);
    // The tag in the first field still says float, so only a comparison of the whole GUID turns
    // this one down.
    otherSubtype.SubFormat.Data4[7] = 0x72;
    WAVEFORMATEXTENSIBLE shortExtension = Extensible(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32, 32, Stereo);
    // The extension's fields are filled in, but a cbSize of 0 says that none follows, so they must
    // not count.
    shortExtension.Format.cbSize = 0;
    struct TCase {
        const char* Name;
        WAVEFORMATEXTENSIBLE Mix;
        std::optional<TStreamFormat> Expected;
    };
    // The second number expected is the bytes in a frame, by the container and not the valid bits:
    // 24 bits in 32 for two channels make 2 * 4 = 8, and 5.1 float makes 6 * 4 = 24.
    const std::vector<TCase> cases{
        {"float stereo", Plain(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 32), TStreamFormat{48000, 8, TSampleType::Float32}},
        {"16-bit stereo", Plain(WAVE_FORMAT_PCM, 2, 44100, 16), TStreamFormat{44100, 4, TSampleType::Int16}},
        {"extensible float 5.1", Extensible(WAVE_FORMAT_IEEE_FLOAT, 6, 48000, 32, 32, Surround),
         TStreamFormat{48000, 24, TSampleType::Float32}},
        {"extensible 24 bits in 32", Extensible(WAVE_FORMAT_PCM, 2, 96000, 32, 24, Stereo),
         TStreamFormat{96000, 8, TSampleType::Int32}},
        {"mono", Plain(WAVE_FORMAT_IEEE_FLOAT, 1, 48000, 32), std::nullopt},
        {"8-bit", Plain(WAVE_FORMAT_PCM, 2, 48000, 8), std::nullopt},
        {"packed 24-bit", Extensible(WAVE_FORMAT_PCM, 2, 48000, 24, 24, Stereo), std::nullopt},
        {"64-bit float", Plain(WAVE_FORMAT_IEEE_FLOAT, 2, 48000, 64), std::nullopt},
        {"a subtype of another family", otherSubtype, std::nullopt},
        {"extensible without its extension", shortExtension, std::nullopt},
    };
    for (const TCase& format : cases)
        EXPECT_EQ(WritableFormat(format.Mix.Format), format.Expected) << format.Name;
}

// Copies the bytes instead of casting the pointer, which keeps clear of aliasing and alignment
// rules. The byte count must be a multiple of the sample size.
template <typename T>
std::vector<T> Samples(const std::vector<BYTE>& bytes)
{
    std::vector<T> samples(bytes.size() / sizeof(T));
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

TEST(AudioFormatTest, SamplesGoIntoOneEarAndSilenceIntoEveryChannel)
{
    const TStreamFormat quad{48000, 16, TSampleType::Float32};
    // The filler is not zero, so a byte that WriteSilence misses shows up in the comparison.
    std::vector<BYTE> bytes(4 * 16, 0xAB);
    WriteSilence(bytes.data(), quad, 4);
    const float wave[] = {0.5f, -0.25f};
    // Starts at the second frame of four channels. Right is channel 1, so the two samples land at
    // 4 + 1 = 5 and 8 + 1 = 9, and their neighbours stay silent.
    WriteEar(bytes.data() + 16, quad, TCueSide::Right, wave);
    EXPECT_EQ(Samples<float>(bytes), (std::vector<float>{0, 0, 0, 0, 0, 0.5f, 0, 0, 0, -0.25f, 0, 0, 0, 0, 0, 0}));

    const float loudest[] = {1.0f, -1.0f};
    const TStreamFormat stereo16{44100, 4, TSampleType::Int16};
    bytes.assign(3 * 4, 0xAB);
    WriteSilence(bytes.data(), stereo16, 3);
    WriteEar(bytes.data(), stereo16, TCueSide::Left, loudest);
    // Full scale is 32767 both ways, so -1.0 gives -32767 and not -32768.
    EXPECT_EQ(Samples<std::int16_t>(bytes), (std::vector<std::int16_t>{32767, 0, -32767, 0, 0, 0}));

    const TStreamFormat stereo32{96000, 8, TSampleType::Int32};
    bytes.assign(2 * 8, 0xAB);
    WriteSilence(bytes.data(), stereo32, 2);
    WriteEar(bytes.data() + 8, stereo32, TCueSide::Right, std::span(loudest).first(1));
    // A float cannot hold 2147483647: the nearest one is 2147483648, which overflows the sample.
    // Full scale has to come out as the largest integer all the same.
    EXPECT_EQ(Samples<std::int32_t>(bytes), (std::vector<std::int32_t>{0, 0, 0, 2147483647}));
}

} // namespace
