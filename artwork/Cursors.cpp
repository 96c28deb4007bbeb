#include "artwork/Artwork.h"
#include "artwork/Supersample.h"

#include "toolkit/Exception.h"

#include <array>
#include <string_view>

namespace {

// '#' black outline, 'o' white hand, anything else transparent. Rows not listed,
// and columns past a row's end, are transparent. The hot spot (7, 20) lies in the palm.
using TPixelArt = std::array<std::string_view, 26>;

// clang-format off: pictures, one row per line
constexpr TPixelArt OpenHand = {
    ".......##",           "....###oo#",          "...#oo#oo###",        "...#oo#oo#oo#",      "...#oo#oo#oo#",
    ".###oo#oo#oo#",       "#oo#oo#oo#oo#",       "#oo#oo#oo#oo#",       "#oo#oo#oo#oo#",      "#oo#oo#oo#oo#",
    "#oo#oo#oo#oo#",       "#oo#oo#oo#oo#",       "#oo#oo#oo#oo#",       "#oo#oo#oo#oo######", "#ooooooooooooooooo#",
    "#ooooooooooooooooo#", "#ooooooooooooooooo#", "#ooooooooooooooooo#", "#oooooooooooo#####", "#ooooooooooo#",
    "#ooooooooooo#",       "#ooooooooooo#",       "#ooooooooooo#",       ".#ooooooooo#",       "..#ooooooo#",
    "...#######",
};

// The fingers curl down to knuckles at rows 6..8 and the thumb lies folded on the palm.
constexpr TPixelArt GrabbingHand = {
    "",
    "",
    "",
    "",
    "",
    "",
    ".......##",
    "....###oo###",
    ".###oo#oo#oo#",
    "#oo#oo#oo#oo#",
    "#oo#oo#oo#oo#",
    "#oo#oo#oo#oo#",
    "#oo#oo#oo#oo#",
    "#oo#oo#oo#oo####",
    "#ooooooooooooooo#",
    "#ooooooooooo#ooo#",
    "#ooooooooooo#ooo#",
    "#ooooooooooo#ooo#",
    "#ooooooooooo####",
    "#ooooooooooo#",
    "#ooooooooooo#",
    "#ooooooooooo#",
    "#ooooooooooo#",
    ".#ooooooooo#",
    "..#ooooooo#",
    "...#######",
};
// clang-format on

std::uint32_t ArtPixel(char symbol)
{
    switch (symbol) {
    case '#': return 0xFF000000u;
    case 'o': return 0xFFFFFFFFu;
    default: return 0;
    }
}

TImage FromPixelArt(const TPixelArt& art)
{
    TImage image = SolidImage(CursorImageSize, CursorImageSize, 0);
    for (std::size_t row = 0; row < art.size(); ++row)
        for (std::size_t column = 0; column < art[row].size(); ++column)
            image.Pixels[row * CursorImageSize + column] = ArtPixel(art[row][column]);
    return image;
}

} // namespace

TImage MakeCursorImage(int index)
{
    CheckIndex(index, 1, 2, "cursor");
    return FromPixelArt(index == 1 ? OpenHand : GrabbingHand);
}
