#pragma once

#include "toolkit/Image.h"

#include <cstdint>
#include <filesystem>
#include <vector>

// Encodes a premultiplied image as an 8-bit RGBA PNG with straight alpha. The
// output depends only on the pixels, so regenerated artwork is byte-identical.
std::vector<std::uint8_t> EncodePng(const TImage& image);

// Throws TException when the file cannot be written.
void WritePng(const TImage& image, const std::filesystem::path& path);

// Places images of equal height side by side, left to right.
TImage JoinHorizontally(const std::vector<TImage>& images);
