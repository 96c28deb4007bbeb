#pragma once

// The fixed geometry of the main window and of its pictures, and the lamp colours: each
// named once here, and what the window, the hosts, the artwork generator and the tests use.

#include "toolkit/Color.h"
#include "toolkit/Geometry.h"

#include <array>
#include <string_view>

// Lamps: 40x40 cells, 50 apart when the whole row is shown, 5 pixels inside the bar.
inline constexpr int LampSize = 40;
inline constexpr int LampPitch = 50;
inline constexpr int LampGapAtFullRow = LampPitch - LampSize;
inline constexpr int LampInset = 5;
inline constexpr int BarHeight = LampSize + 2 * LampInset;
inline constexpr int MinLampCount = 5;

// The overlay menu: six captions in a row, the last one wider, over the top-left corner, as
// drawn for the design language's captions; other languages widen a button to its caption.
inline constexpr TRect MenuRect{0, 0, 350, 36};
inline constexpr int MenuButtonTop = 8;
inline constexpr int MenuButtonHeight = 20;
inline constexpr int MenuButtonWidth = 40;
inline constexpr int MenuButtonGap = 4;
inline constexpr int MenuFirstButtonLeft = 16;
inline constexpr int VersionButtonWidth = 88;
// Kept clear each side of a caption that sets its button's width, inside the hover frame.
inline constexpr int MenuCaptionMargin = 4;

// The menu buttons, left to right; the numbers are their places in the row.
enum class TMenuButton { None = -1, Exit = 0, StartStop = 1, Speed = 2, Settings = 3, AllOn = 4, Version = 5 };
inline constexpr int MenuButtonCount = 6;

// Settings and All ON make no sense while the lamp moves: greyed, and not highlighted.
constexpr bool IsDisabledWhileRunning(TMenuButton button)
{
    return button == TMenuButton::Settings || button == TMenuButton::AllOn;
}

constexpr int MenuButtonWidthOf(int button)
{
    return button == int(TMenuButton::Version) ? VersionButtonWidth : MenuButtonWidth;
}

// The close box: a square flush with the screen's top-right corner.
inline constexpr int CloseBoxSize = 24;

// The speed gauge: a panel below the Speed caption with ten segments, level 1 at the bottom.
// Its left edge is the Speed button's (104 with the designed widths).
inline constexpr int GaugeTop = 30;
inline constexpr TSize GaugePanelSize{53, 137};
inline constexpr int SpeedLevelCount = 10;
inline constexpr TSize GaugeSegmentImageSize{40, 12};
// Segment images are drawn 6 pixels right of and 8 below the panel's corner, 12 apart.
inline constexpr TPoint GaugeSegmentOffset{6, 8};
inline constexpr int GaugeSegmentWidth = 30;
inline constexpr int GaugeSegmentHeight = 10;

// Segment k (0 lowest) of the panel, as the window draws and hit-tests it.
constexpr TRect GaugeSegmentRect(const TRect& panel, int k)
{
    const int left = panel.Left + GaugeSegmentOffset.X;
    const int top = panel.Top + GaugeSegmentOffset.Y + GaugeSegmentImageSize.Height * (SpeedLevelCount - 1 - k);
    return {left, top, left + GaugeSegmentWidth, top + GaugeSegmentHeight};
}

// Where the menu's buttons, its area and the gauge panel lie.
struct TMenuLayout {
    std::array<TRect, MenuButtonCount> Buttons{};
    TRect Menu;
    TRect Gauge;
};

// Each button as wide as designed, or as its caption and a margin each side where that is
// wider; 0 keeps the designed width. The buttons keep their gaps, the menu area its margin
// after the last one, the gauge its place under Speed.
constexpr TMenuLayout LayOutMenu(const std::array<int, MenuButtonCount>& captionWidths)
{
    TMenuLayout layout;
    int left = MenuFirstButtonLeft;
    for (int i = 0; i < MenuButtonCount; ++i) {
        const int fitted = captionWidths[std::size_t(i)] + 2 * MenuCaptionMargin;
        const int width = fitted > MenuButtonWidthOf(i) ? fitted : MenuButtonWidthOf(i);
        layout.Buttons[std::size_t(i)] = {left, MenuButtonTop, left + width, MenuButtonTop + MenuButtonHeight};
        left += width + MenuButtonGap;
    }
    const int designedLastRight = MenuFirstButtonLeft + 5 * (MenuButtonWidth + MenuButtonGap) + VersionButtonWidth;
    layout.Menu = MenuRect;
    layout.Menu.Right += layout.Buttons.back().Right - designedLastRight;
    const int gaugeLeft = layout.Buttons[std::size_t(TMenuButton::Speed)].Left;
    layout.Gauge = {gaugeLeft, GaugeTop, gaugeLeft + GaugePanelSize.Width, GaugeTop + GaugePanelSize.Height};
    return layout;
}

inline constexpr TMenuLayout DesignedMenu = LayOutMenu({});
static_assert(DesignedMenu.Menu.Right == 350 && DesignedMenu.Buttons[5].Left == 236 && DesignedMenu.Gauge.Left == 104,
              "the designed menu: buttons at 16, 60, 104, 148, 192 and 236, the area 350 wide");

// One lamp colour: the rim of the lit lamp's gradient (its centre is white), the flat colour of
// the dim lamp, the name of its picture in the settings dialog, and the name the dialog's
// radio button and picture carry (Rorange, Iorange).
struct TLampColor {
    TColor Rim;
    TColor Dim;
    std::string_view PictureName;
    std::string_view Name;
};

inline constexpr std::array LampColors{
    TLampColor{Rgb(255, 128, 0), Rgb(125, 18, 0), "lamp_orange", "orange"},
    TLampColor{Rgb(102, 255, 102), Rgb(0, 125, 0), "lamp_green", "green"},
    TLampColor{Rgb(86, 255, 255), Rgb(0, 0, 125), "lamp_blue", "blue"},
};
inline constexpr int LampColorCount = int(LampColors.size());
inline constexpr int DefaultLampColor = 1;

// The lamp strip: the unlit lamp, then the lit and the dim lamp of each colour in turn.
inline constexpr int LampImageCount = 1 + 2 * LampColorCount;
inline constexpr int UnlitLampImage = 0;
constexpr int LitLampImage(int color)
{
    return 1 + 2 * color;
}
constexpr int DimLampImage(int color)
{
    return 2 + 2 * color;
}

constexpr bool IsLampColor(int color)
{
    return color >= 0 && color < LampColorCount;
}
