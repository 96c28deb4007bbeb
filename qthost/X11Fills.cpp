/*
 * Fills rectangles of one window through a single graphics context on Qt's connection. Create
 * makes the context, Fill converts the rectangles and queues one request for them all, and Flush
 * sends what is queued. The connection is borrowed and must outlive the object, whose destructor
 * still uses it.
 */
#include "qthost/X11Fills.h"

#include "qthost/X11Display.h"

#include <xcb/xcb.h>

std::unique_ptr<TX11Fills> TX11Fills::Create(std::uintptr_t window)
{
    xcb_connection_t* connection = X11::QtConnection();
    if (connection == nullptr || X11::RgbDepth(connection, std::uint32_t(window)) == 0)
        return nullptr;
    std::unique_ptr<TX11Fills> fills(new TX11Fills);
    fills->FConnection = connection;
    fills->FWindow = std::uint32_t(window);
    fills->FContext = xcb_generate_id(connection);
    // Values follow the order of the mask bits, foreground first. Starting from FForeground keeps
    // the cached colour equal to the context's, so a first fill in black needs no change request.
    const std::uint32_t values[] = {fills->FForeground, 0}; // no exposure events for our fills
    xcb_create_gc(connection, fills->FContext, fills->FWindow, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, values);
    return fills;
}

TX11Fills::~TX11Fills()
{
    xcb_free_gc(FConnection, FContext);
    xcb_flush(FConnection);
}

void TX11Fills::Fill(std::span<const TRect> rects, std::uint32_t rgb)
{
    // The cast in the fill request below relies on both structures having the same layout.
    static_assert(sizeof(TBox) == sizeof(xcb_rectangle_t));
    FBoxes.clear();
    for (const TRect& rect : rects)
        if (!rect.IsEmpty())
            FBoxes.push_back({std::int16_t(rect.Left), std::int16_t(rect.Top), std::uint16_t(rect.Width()),
                              std::uint16_t(rect.Height())});
    if (FBoxes.empty())
        return;
    if (rgb != FForeground) {
        FForeground = rgb;
        xcb_change_gc(FConnection, FContext, XCB_GC_FOREGROUND, &FForeground);
    }
    xcb_poly_fill_rectangle(FConnection, FWindow, FContext, std::uint32_t(FBoxes.size()),
                            reinterpret_cast<const xcb_rectangle_t*>(FBoxes.data()));
}

void TX11Fills::Flush()
{
    xcb_flush(FConnection);
}
