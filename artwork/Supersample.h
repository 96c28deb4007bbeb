#pragma once

#include "toolkit/Color.h"
#include "toolkit/Image.h"

#include <cstdint>
#include <string>
#include <vector>

// A colour seen at one sample point: straight RGB in 0..255 with its opacity in 0..1.
struct TSample {
    double Red = 0;
    double Green = 0;
    double Blue = 0;
    double Alpha = 0;
};

constexpr TSample Transparent{};

constexpr TSample Solid(TColor color)
{
    return {double(RedOf(color)), double(GreenOf(color)), double(BlueOf(color)), 1.0};
}

std::uint32_t PackPremultiplied(const TSample& premultiplied);
TImage SolidImage(int width, int height, std::uint32_t pixel);
// Premultiplied over black is the colour itself, so only the alpha changes.
TImage OpaqueOnBlack(TImage image);
// Throws TException naming what when index lies outside first..last.
void CheckIndex(int index, int first, int last, const std::string& what);

// Samples per side of a device pixel for a picture designed with atOne samples per side of a
// logical pixel: as many per logical pixel at every scale, so a larger picture costs no more
// to draw, and never fewer than four per side, which keeps edges smooth.
int SamplesPerSideAt(int atOne, double scale);

// Each pixel averages grid x grid samples at evenly spaced points inside it; edges
// come out anti-aliased with alpha equal to the covered fraction. shade(x, y) takes
// continuous coordinates in which pixel (i, j) spans [i, i+1) x [j, j+1).
template <typename TShade>
std::uint32_t AveragePixel(int column, int row, int grid, TShade& shade)
{
    TSample sum;
    for (int sy = 0; sy < grid; ++sy) {
        for (int sx = 0; sx < grid; ++sx) {
            const TSample sample = shade(column + (sx + 0.5) / grid, row + (sy + 0.5) / grid);
            sum.Red += sample.Red * sample.Alpha;
            sum.Green += sample.Green * sample.Alpha;
            sum.Blue += sample.Blue * sample.Alpha;
            sum.Alpha += sample.Alpha;
        }
    }
    const double count = double(grid) * grid;
    return PackPremultiplied({sum.Red / count, sum.Green / count, sum.Blue / count, sum.Alpha / count});
}

template <typename TShade>
TImage Supersample(int width, int height, int grid, TShade shade)
{
    TImage image{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height))};
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            image.Pixels[std::size_t(row) * std::size_t(width) + std::size_t(column)] =
                AveragePixel(column, row, grid, shade);
    return image;
}
