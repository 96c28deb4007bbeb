/*
 * Turns X events on the server object's connection into the last mapped window and a list of drawn
 * rectangles. The constructor subscribes to mappings, and WatchDamage adds drawing. Nothing
 * updates in the background: events wait in the queue until PollEvents or TakeDamage runs.
 */
#include "WindowEvents.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <stdexcept>
#include <utility>

namespace Bench {

TWindowEvents::TWindowEvents(const TestSupport::TXvfb& server) : FDisplay(server.Connection())
{
    XSelectInput(FDisplay, DefaultRootWindow(FDisplay), SubstructureNotifyMask);
    int errorBase = 0;
    if (XDamageQueryExtension(FDisplay, &FDamageEventBase, &errorBase) == 0)
        FDamageEventBase = -1;
}

void TWindowEvents::PollEvents()
{
    while (XPending(FDisplay) > 0) {
        XEvent event;
        XNextEvent(FDisplay, &event);
        HandleEvent(&event);
    }
}

void TWindowEvents::HandleEvent(const void* raw)
{
    const auto& event = *static_cast<const XEvent*>(raw);
    if (event.type == MapNotify) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(FDisplay, event.xmap.window, &attributes) != 0 && attributes.width > 1)
            FMappedWindow = event.xmap.window;
    } else if (FDamageEventBase >= 0 && event.type == FDamageEventBase + XDamageNotify) {
        // The XEvent union has no member for extension events, hence the cast.
        const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
        FDamage.push_back({damage.timestamp, damage.area.x, damage.area.y, damage.area.width, damage.area.height});
    }
}

void TWindowEvents::WatchDamage(unsigned long window)
{
    if (FDamageEventBase < 0)
        throw std::runtime_error("the X server has no DAMAGE extension");
    FDamageHandle = XDamageCreate(FDisplay, window, XDamageReportRawRectangles);
    // Waits until the server has handled the request, so that drawing after the return is
    // reported; False keeps the events already queued.
    XSync(FDisplay, False);
}

std::vector<TDamage> TWindowEvents::TakeDamage()
{
    PollEvents();
    return std::exchange(FDamage, {});
}

} // namespace Bench
