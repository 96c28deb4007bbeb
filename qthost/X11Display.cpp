/*
 * Gives the X11 code Qt's own connection and tells whether a window's pixels are plain 0xRRGGBB
 * values. RgbDepth asks the server for the window's geometry and attributes, then looks its visual
 * up in the setup data that the connection already holds.
 */
#include "qthost/X11Display.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace X11 {

namespace {

    const xcb_visualtype_t* FindVisual(const xcb_setup_t* setup, xcb_visualid_t id)
    {
        // Visuals are nested under depths, and depths under screens. The result points into the
        // connection's setup data, so it must not be freed and lasts only as long as the
        // connection.
        for (auto screen = xcb_setup_roots_iterator(setup); screen.rem > 0; xcb_screen_next(&screen))
            for (auto depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem > 0; xcb_depth_next(&depth))
                for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem > 0; xcb_visualtype_next(&visual))
                    if (visual.data->visual_id == id)
                        return visual.data;
        return nullptr;
    }

} // namespace

xcb_connection_t* QtConnection()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->connection();
}

std::uint8_t RgbDepth(xcb_connection_t* connection, std::uint32_t window, std::uint32_t* root)
{
    // Both queries wait for the server, and a failed one leaves a null pointer, which gives depth
    // 0 below.
    const TReplyPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const TReplyPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    if (!geometry || !attributes || geometry->depth != 24)
        return 0;
    // Written before the visual is checked, so root means something only when the result is not 0.
    if (root != nullptr)
        *root = geometry->root;
    const xcb_visualtype_t* visual = FindVisual(xcb_get_setup(connection), attributes->visual);
    const bool rgb = visual != nullptr && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xFF0000
        && visual->green_mask == 0x00FF00 && visual->blue_mask == 0x0000FF;
    return rgb ? geometry->depth : 0;
}

} // namespace X11
