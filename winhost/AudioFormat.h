#pragma once

// The samples of a shared-mode stream: the audio engine's own mix format, when it is one that
// the tones can be written in.

#include "lightbar/Host.h"

#include "winhost/WindowsApi.h"

#include <mmreg.h>

#include <cstddef>
#include <optional>
#include <span>

enum class TSampleType { Float32, Int16, Int32 };

struct TStreamFormat {
    int Rate = 0;
    int BytesPerFrame = 0;
    TSampleType Type = TSampleType::Float32;

    friend bool operator==(const TStreamFormat&, const TStreamFormat&) = default;
};

// 32-bit float, or 16- or 32-bit integer samples, plain or extensible, two channels or more;
// nothing for any other format.
std::optional<TStreamFormat> WritableFormat(const WAVEFORMATEX& mix);

void WriteSilence(BYTE* target, const TStreamFormat& format, std::size_t frames);
// One sample a frame from `target` on, wholly in one ear: channel 0 left, 1 right (front left
// and right are the two lowest bits of a channel mask, so where a layout has them they come
// first). The other channels are left as they are.
void WriteEar(BYTE* target, const TStreamFormat& format, TCueSide side, std::span<const float> samples);
