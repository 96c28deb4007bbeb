#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct xcb_connection_t;

namespace X11 {

struct TFreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename TReply>
using TReplyPtr = std::unique_ptr<TReply, TFreeReply>;

// Qt's own connection to the X server; null where the display is not X11.
xcb_connection_t* QtConnection();

// The window's depth when its pixels are 24-bit true colour with red, green and blue at
// 0xRRGGBB (every common X server's default); 0 otherwise. With root, its screen's root window.
std::uint8_t RgbDepth(xcb_connection_t* connection, std::uint32_t window, std::uint32_t* root = nullptr);

} // namespace X11
