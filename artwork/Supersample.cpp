/*
 * Turns averaged samples into packed 32-bit pixels, alpha in the top byte, and provides the plain
 * fills, index check and sample count that the drawing code shares.
 */
#include "artwork/Supersample.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <cmath>

namespace {

std::uint32_t Channel(double value)
{
    return std::uint32_t(std::clamp(std::lround(value), 0L, 255L));
}

} // namespace

std::uint32_t PackPremultiplied(const TSample& premultiplied)
{
    const std::uint32_t alpha = Channel(premultiplied.Alpha * 255.0);
    // Rounding each channel on its own could leave a colour above its alpha.
    const auto limited = [alpha](double value) { return std::min(Channel(value), alpha); };
    return alpha << 24 | limited(premultiplied.Red) << 16 | limited(premultiplied.Green) << 8
        | limited(premultiplied.Blue);
}

TImage SolidImage(int width, int height, std::uint32_t pixel)
{
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), pixel)};
}

TImage OpaqueOnBlack(TImage image)
{
    for (std::uint32_t& pixel : image.Pixels)
        pixel |= 0xFF000000u;
    return image;
}

void CheckIndex(int index, int first, int last, const std::string& what)
{
    if (index < first || index > last)
        throw TException(what + " " + std::to_string(index) + " does not exist");
}

int SamplesPerSideAt(int atOne, double scale)
{
    // Starting from 16, a scale of 2 gives 8 samples per side, while a scale of 8 would give 2 and
    // is raised to 4.
    return std::max(4, int(std::lround(atOne / scale)));
}
