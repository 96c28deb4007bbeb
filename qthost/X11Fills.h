#pragma once

#include "toolkit/Geometry.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct xcb_connection_t;

// Paints solid rectangles into an X11 window with the server's own fill requests: a dozen bytes
// a rectangle, no image, no backing store, no reply awaited. Requests are queued on Qt's
// connection until Flush.
class TX11Fills {
public:
    // Empty where the display is not X11 or the window's pixels are not 0xRRGGBB true colour.
    static std::unique_ptr<TX11Fills> Create(std::uintptr_t window);
    ~TX11Fills();
    TX11Fills(const TX11Fills&) = delete;
    TX11Fills& operator=(const TX11Fills&) = delete;

    // Rectangles in the window's own pixels; rgb as 0xRRGGBB.
    void Fill(std::span<const TRect> rects, std::uint32_t rgb);
    void Flush();

private:
    TX11Fills() = default;

    // As the protocol's rectangle (xcb_rectangle_t), which this header does not include.
    struct TBox {
        std::int16_t X, Y;
        std::uint16_t Width, Height;
    };

    xcb_connection_t* FConnection = nullptr;
    std::uint32_t FWindow = 0;
    std::uint32_t FContext = 0;
    std::uint32_t FForeground = 0;
    std::vector<TBox> FBoxes; // reused, so that a fill allocates nothing
};
