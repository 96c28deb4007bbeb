#pragma once

#include <cstdint>

// Shared by the main window and the settings dialog.
struct TLampSettings {
    std::int32_t Color = 1;    // 0 orange, 1 green, 2 blue
    std::int32_t Count = 0;    // lamps in the row, 5..MaxCount
    std::int32_t MaxCount = 0; // lamps that fit across the screen

    friend bool operator==(const TLampSettings&, const TLampSettings&) = default;
};
