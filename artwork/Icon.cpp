#include "artwork/Artwork.h"
#include "artwork/Supersample.h"

#include "toolkit/Exception.h"

#include <algorithm>
#include <cmath>

// The badge is designed on a 256-pixel square and scaled to each icon size. Every
// shape is mirrored about the vertical centre line, so each is described for the
// right half only (x measured from the centre line), which also makes every size
// exactly symmetric.

namespace {

constexpr double DesignSize = 256.0;
constexpr double CentreLine = 128.0;
constexpr int SamplesPerSide = 8;

constexpr TColor Cream = Rgb(255, 255, 184);
constexpr TColor RoyalBlue = Rgb(10, 80, 255);
constexpr TColor Pink = Rgb(255, 109, 177);

struct TVector {
    double X = 0;
    double Y = 0;
};

// Two mirrored round lobes whose union is halfWidth to each side, touches top and
// leaves a dip of the given depth at the centre line.
struct TLobes {
    TVector Centre; // of the right lobe
    double Radius = 0;
};

TLobes MakeLobes(double halfWidth, double top, double dip)
{
    // Solves radius - sqrt(radius^2 - offset^2) = dip with offset + radius = halfWidth.
    const double radius = halfWidth + dip - std::sqrt(2.0 * halfWidth * dip);
    return {{halfWidth - radius, top + radius}, radius};
}

double CircleDistance(TVector point, TVector centre, double radius)
{
    return std::hypot(point.X - centre.X, point.Y - centre.Y) - radius;
}

// Polynomial smooth minimum: rounds the crease where two shapes meet.
double SmoothUnion(double first, double second, double blend)
{
    const double closeness = std::max(blend - std::abs(first - second), 0.0) / blend;
    return std::min(first, second) - closeness * closeness * blend / 4.0;
}

// The outer badge: broad lobes spanning columns 3..252 from row 13 with a 7-pixel dip,
// joined smoothly to a round bottom that ends at row 219.
const TLobes OuterLobes = MakeLobes(125.0, 13.0, 7.0);
constexpr double OuterBottom = 220.0;
constexpr double BottomRadius = 80.0;
constexpr double BottomBlend = 30.0;
constexpr double BandWidth = 15.5;

double OuterDistance(TVector point)
{
    const double lobes = CircleDistance(point, OuterLobes.Centre, OuterLobes.Radius);
    const double bottom = CircleDistance(point, {0.0, OuterBottom - BottomRadius}, BottomRadius);
    return SmoothUnion(lobes, bottom, BottomBlend);
}

// The pink heart: lobes spanning columns 38..217 from row 91 with a 29-pixel notch,
// and straight sides tangent to them meeting in a point at row 245.
const TLobes HeartLobes = MakeLobes(90.0, 91.0, 30.0);
constexpr TVector HeartTip{0.0, 246.0};

TVector OuterTangentPoint(const TLobes& lobes, TVector from)
{
    const TVector toPoint{from.X - lobes.Centre.X, from.Y - lobes.Centre.Y};
    const double distance = std::hypot(toPoint.X, toPoint.Y);
    const double angle = std::atan2(toPoint.Y, toPoint.X) - std::acos(lobes.Radius / distance);
    return {lobes.Centre.X + lobes.Radius * std::cos(angle), lobes.Centre.Y + lobes.Radius * std::sin(angle)};
}

const TVector HeartTangent = OuterTangentPoint(HeartLobes, HeartTip);

// Positive when point lies to the left of the line from start to end (y grows downward).
double Side(TVector start, TVector end, TVector point)
{
    return (end.X - start.X) * (point.Y - start.Y) - (end.Y - start.Y) * (point.X - start.X);
}

bool InHeart(TVector point)
{
    if (CircleDistance(point, HeartLobes.Centre, HeartLobes.Radius) <= 0.0)
        return true;
    // Below the lobe centres the heart narrows along the tangent to its tip.
    const TVector lobeCentre = HeartLobes.Centre;
    return point.Y >= lobeCentre.Y && Side(lobeCentre, HeartTangent, point) >= 0.0
        && Side(HeartTangent, HeartTip, point) >= 0.0;
}

TSample BadgeSample(TVector point)
{
    if (InHeart(point))
        return Solid(Pink);
    const double outer = OuterDistance(point);
    if (outer > 0.0)
        return Transparent;
    return Solid(outer > -BandWidth ? RoyalBlue : Cream);
}

} // namespace

namespace {

TImage DrawIcon(int size)
{
    const double scale = DesignSize / size;
    return Supersample(size, size, SamplesPerSide, [scale](double x, double y) {
        return BadgeSample({std::abs(x * scale - CentreLine), y * scale});
    });
}

} // namespace

TImage MakeIconImage(int size)
{
    if (std::find(std::begin(IconSizes), std::end(IconSizes), size) == std::end(IconSizes))
        throw TException("no icon of size " + std::to_string(size));
    return DrawIcon(size);
}

TImage MakeDialogIconImage(double scale)
{
    return DrawIcon(TScale(scale).ToDevice(DialogIconSize));
}
