#include "tools/artgen/Artwork.h"
#include "tools/artgen/Supersample.h"

#include <cmath>

namespace {

// The disc is centred on the corner shared by pixels 19 and 20, leaving a 2-pixel margin.
constexpr double DiscCentre = 20.0;
constexpr double DiscRadius = 18.0;
constexpr double GradientExponent = 1.8;
constexpr int SamplesPerSide = 16;

constexpr TColor RimColors[DialogLampCount] = {Rgb(255, 128, 0), Rgb(102, 255, 102), Rgb(86, 255, 255)};
constexpr TColor DimColors[DialogLampCount] = {Rgb(125, 18, 0), Rgb(0, 125, 0), Rgb(0, 0, 125)};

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
    const double weight = std::pow(distance / DiscRadius, GradientExponent);
    return {FromWhite(RedOf(rim), weight), FromWhite(GreenOf(rim), weight), FromWhite(BlueOf(rim), weight), 1.0};
}

TImage LitDisc(int color)
{
    const TColor rim = RimColors[color];
    return Supersample(LampImageSize, LampImageSize, SamplesPerSide,
                       [rim](double x, double y) { return LitSample(rim, x, y); });
}

TImage DimDisc(int color)
{
    const TSample flat = Solid(DimColors[color]);
    return Supersample(LampImageSize, LampImageSize, SamplesPerSide, [flat](double x, double y) {
        return DistanceFromCentre(x, y) <= DiscRadius ? flat : Transparent;
    });
}

} // namespace

TImage MakeLampImage(int index)
{
    CheckIndex(index, 0, LampImageCount - 1, "lamp image");
    if (index == 0)
        return SolidImage(LampImageSize, LampImageSize, 0xFF000000u);
    const int color = (index - 1) / 2;
    const bool lit = index % 2 == 1;
    return OpaqueOnBlack(lit ? LitDisc(color) : DimDisc(color));
}

TImage MakeDialogLampImage(int color)
{
    CheckIndex(color, 0, DialogLampCount - 1, "lamp colour");
    return LitDisc(color);
}
