/*
 * Draws the round lamp pictures, lit or dim, at a given scale. Both kinds hand DrawCell a shading
 * function in design coordinates, and it maps device samples back to the design and averages them.
 * The numbered lamp images are flattened onto black, while the dialog's keep a transparent
 * surround.
 */
#include "artwork/Artwork.h"
#include "artwork/Supersample.h"

#include <cmath>

namespace {

// The disc is centred on the corner shared by pixels 19 and 20, leaving a 2-pixel margin.
constexpr double DiscCentre = 20.0;
constexpr double DiscRadius = 18.0;
constexpr double GradientExponent = 1.8;
constexpr int SamplesPerSide = 16;

double DistanceFromCentre(double x, double y)
{
    return std::hypot(x - DiscCentre, y - DiscCentre);
}

double FromWhite(int rimChannel, double weight)
{
    return 255.0 + (rimChannel - 255.0) * weight;
}

TSample LitSample(TColor rim, double x, double y)
{
    const double distance = DistanceFromCentre(x, y);
    if (distance > DiscRadius)
        return Transparent;
    // The weight runs from 0 at the centre, which gives white, to 1 at the rim, which gives the
    // rim colour. At distance 9 it is 0.5^1.8, about 0.29, so a rim channel of 0 comes out near
    // 182.
    const double weight = std::pow(distance / DiscRadius, GradientExponent);
    return {FromWhite(RedOf(rim), weight), FromWhite(GreenOf(rim), weight), FromWhite(BlueOf(rim), weight), 1.0};
}

// The disc is designed on the 40-pixel cell; at another scale the same design fills the
// cell's device size, sampled as finely per logical pixel.
template <typename TShade>
TImage DrawCell(double scale, TShade shade)
{
    const TScale device(scale);
    const int size = device.ToDevice(LampSize);
    // Derived from the whole-pixel size rather than from scale, so the design fills the image
    // exactly even after rounding. A size of 50 gives 0.8, which puts device x 25 on the disc's
    // centre, 20.
    const double design = double(LampSize) / size;
    return Supersample(size, size, SamplesPerSideAt(SamplesPerSide, device.Factor()),
                       [design, &shade](double x, double y) { return shade(x * design, y * design); });
}

TImage LitDisc(int color, double scale)
{
    const TColor rim = LampColors[std::size_t(color)].Rim;
    return DrawCell(scale, [rim](double x, double y) { return LitSample(rim, x, y); });
}

TImage DimDisc(int color, double scale)
{
    const TSample flat = Solid(LampColors[std::size_t(color)].Dim);
    return DrawCell(scale,
                    [flat](double x, double y) { return DistanceFromCentre(x, y) <= DiscRadius ? flat : Transparent; });
}

} // namespace

TImage MakeLampImage(int index, double scale)
{
    CheckIndex(index, 0, LampImageCount - 1, "lamp image");
    if (index == UnlitLampImage) {
        const int size = TScale(scale).ToDevice(LampSize);
        return SolidImage(size, size, 0xFF000000u);
    }
    // Two consecutive indices share a colour: 1 and 2 give colour 0, 3 and 4 give colour 1.
    const int color = (index - 1) / 2;
    return OpaqueOnBlack(index == LitLampImage(color) ? LitDisc(color, scale) : DimDisc(color, scale));
}

TImage MakeDialogLampImage(int color, double scale)
{
    CheckIndex(color, 0, LampColorCount - 1, "lamp colour");
    return LitDisc(color, scale);
}
