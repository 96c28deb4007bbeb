#pragma once

#include <cstdint>

// 0x00RRGGBB. Pixels written by other painters may carry 0xFF in the top byte,
// so colours are compared through ColorOf().
using TColor = std::uint32_t;

constexpr TColor Rgb(int red, int green, int blue)
{
    return (TColor(red & 0xFF) << 16) | (TColor(green & 0xFF) << 8) | TColor(blue & 0xFF);
}

constexpr TColor ColorOf(std::uint32_t pixel)
{
    return pixel & 0x00FFFFFFu;
}
constexpr int RedOf(TColor color)
{
    return int((color >> 16) & 0xFF);
}
constexpr int GreenOf(TColor color)
{
    return int((color >> 8) & 0xFF);
}
constexpr int BlueOf(TColor color)
{
    return int(color & 0xFF);
}

constexpr TColor Black = Rgb(0, 0, 0);
constexpr TColor White = Rgb(255, 255, 255);
constexpr TColor Yellow = Rgb(255, 255, 0);
