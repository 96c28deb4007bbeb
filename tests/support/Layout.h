#pragma once

#include "tests/support/ScreenImage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Where the program puts things on the default 1920x1080 screen, and the colours
// it paints them in: what a test or a benchmark points at and expects to see there.
namespace TestSupport::Layout {

inline constexpr int ScreenWidth = 1920;
inline constexpr int DefaultBarTop = 515; // (1080 - 50) div 2
inline constexpr int BarHeight = 50;

// Where the pointer rests so that nothing reacts to it: off the menu, the close box and
// the default bar (so the sweep stays in its cheapest paint state).
constexpr TScreenPoint RestingPointer(TScreenSize size)
{
    return {size.Width / 2, size.Height * 3 / 4};
}

// A point of the yellow frame around the idle bar: on the screen once the first frame is.
inline constexpr TScreenPoint IdleFrameProbe{ScreenWidth / 2, DefaultBarTop};

// The six menu buttons, left to right: Exit, Start/Stop, Speed, Settings, All ON, Version.
inline constexpr int MenuButtonCount = 6;
inline constexpr int StartButton = 1;
inline constexpr int SpeedButton = 2;
inline constexpr int VersionButton = 5;
constexpr TScreenRect MenuButton(int index)
{
    return index < 5 ? TScreenRect{16 + 44 * index, 8, 40, 20} : TScreenRect{236, 8, 88, 20};
}
inline constexpr std::uint32_t CaptionWhite = 0xFFFFFF;

inline constexpr TScreenRect CloseBox{ScreenWidth - 24, 0, 24, 24};
inline constexpr std::uint32_t CloseBoxRed = 0x610000;

inline constexpr TScreenRect GaugePanel{104, 30, 53, 137};
inline constexpr std::uint32_t GaugePanelColour = 0x716F64;
inline constexpr std::uint32_t LitSegmentCore = 0xB8FFFF;
// A point inside segment k (0 the lowest), for the pointer and for the segment's core colour.
inline constexpr int SegmentX = 129;
constexpr int SegmentY(int segment)
{
    return 43 + 12 * (9 - segment);
}

// The lamps of a row: 40x40 cells 5 pixels below the bar's top edge.
struct TLampRow {
    int BarTop = DefaultBarTop;
    std::vector<int> Lefts;

    int CentreY() const { return BarTop + 5 + 19; }
    int CentreX(int lamp) const { return Lefts.at(static_cast<std::size_t>(lamp)) + 19; }
};

// As many lamps as fit, 38, ten pixels apart.
inline constexpr int FullRowLampCount = 38;
inline TLampRow FullRow(int barTop = DefaultBarTop)
{
    TLampRow row{barTop, {}};
    for (int lamp = 0; lamp < FullRowLampCount; ++lamp) {
        row.Lefts.push_back(15 + 50 * lamp);
    }
    return row;
}

// Five lamps spread over the same span.
inline TLampRow FiveLampRow(int barTop = DefaultBarTop)
{
    return {barTop, {15, 477, 939, 1401, 1863}};
}

} // namespace TestSupport::Layout
