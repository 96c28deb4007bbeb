/*
 * Draws the lamp pictures: a lit disc fading from white at its centre to its colour at the rim,
 * and a flat dim one. Both hand Supersample a function that gives the colour at one point. They
 * measure distance the same way against the same radius, so the two discs of a colour have the
 * same outline.
 */
#include "tools/artgen/Artwork.h"
#include "tools/artgen/Supersample.h"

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

// Weight 0 gives 255 and weight 1 the rim's channel: a channel of 55 at weight 0.5 gives 155.
double FromWhite(int rimChannel, double weight)
{
    return 255.0 + (rimChannel - 255.0) * weight;
}

TSample LitSample(TColor rim, double x, double y)
{
    const double distance = DistanceFromCentre(x, y);
    if (distance > DiscRadius)
        return Transparent;
    // An exponent above 1 keeps the middle pale: halfway to the rim the weight is only about 0.29.
    const double weight = std::pow(distance / DiscRadius, GradientExponent);
    return {FromWhite(RedOf(rim), weight), FromWhite(GreenOf(rim), weight), FromWhite(BlueOf(rim), weight), 1.0};
}

TImage LitDisc(int color)
{
    const TColor rim = LampColors[std::size_t(color)].Rim;
    return Supersample(LampSize, LampSize, SamplesPerSide, [rim](double x, double y) { return LitSample(rim, x, y); });
}

TImage DimDisc(int color)
{
    const TSample flat = Solid(LampColors[std::size_t(color)].Dim);
    return Supersample(LampSize, LampSize, SamplesPerSide, [flat](double x, double y) {
        return DistanceFromCentre(x, y) <= DiscRadius ? flat : Transparent;
    });
}

} // namespace

TImage MakeLampImage(int index)
{
    CheckIndex(index, 0, LampImageCount - 1, "lamp image");
    if (index == UnlitLampImage)
        return SolidImage(LampSize, LampSize, 0xFF000000u);
    // Consecutive indices share a colour: 1 and 2 give 0, 3 and 4 give 1.
    const int color = (index - 1) / 2;
    return OpaqueOnBlack(index == LitLampImage(color) ? LitDisc(color) : DimDisc(color));
}

TImage MakeDialogLampImage(int color)
{
    CheckIndex(color, 0, LampColorCount - 1, "lamp colour");
    return LitDisc(color);
}
