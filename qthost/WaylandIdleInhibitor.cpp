/*
 * Keeps a Wayland compositor from idling by binding its idle-inhibit manager and placing an
 * inhibitor on a window's surface. Create looks for the manager on a private event queue and
 * returns an object only when one was bound, so Hold uses FManager without checking it. Hold and
 * Release then switch a single inhibitor on and off, flushing each time so that the request leaves
 * at once.
 */
#include "qthost/WaylandIdleInhibitor.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include "idle-inhibit-unstable-v1-client-protocol.h"
#include <wayland-client.h>

#include <cstring>

namespace {

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t)
{
    // Called once for each global; only the manager is bound, at version 1, and data carries the
    // address of FManager to fill.
    if (std::strcmp(interface, zwp_idle_inhibit_manager_v1_interface.name) != 0)
        return;
    *static_cast<zwp_idle_inhibit_manager_v1**>(data) = static_cast<zwp_idle_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_idle_inhibit_manager_v1_interface, 1));
}

void Withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener RegistryListener{Announced, Withdrawn};

QPlatformNativeInterface* NativeInterface()
{
    return QGuiApplication::platformName() == QStringLiteral("wayland") ? QGuiApplication::platformNativeInterface()
                                                                         : nullptr;
}

} // namespace

// One round trip to the compositor, at start-up, to find the manager among its globals.
std::unique_ptr<TWaylandIdleInhibitor> TWaylandIdleInhibitor::Create()
{
    QPlatformNativeInterface* native = NativeInterface();
    auto* display =
        native == nullptr ? nullptr : static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display"));
    if (display == nullptr)
        return {};
    std::unique_ptr<TWaylandIdleInhibitor> inhibitor(new TWaylandIdleInhibitor);
    inhibitor->FDisplay = display;
    inhibitor->FQueue = wl_display_create_queue(display);
    // Objects made through the wrapper inherit its queue, so the registry and the manager bound
    // from it stay on ours. Setting the queue on the display itself would affect Qt's use of it.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), inhibitor->FQueue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_registry_add_listener(registry, &RegistryListener, &inhibitor->FManager);
    // Announced has run for every global the compositor listed by the time this returns, so a null
    // FManager afterwards means there was no manager to bind.
    wl_display_roundtrip_queue(display, inhibitor->FQueue);
    wl_registry_destroy(registry);
    wl_proxy_wrapper_destroy(wrapper);
    if (inhibitor->FManager == nullptr)
        return {};
    return inhibitor;
}

TWaylandIdleInhibitor::~TWaylandIdleInhibitor()
{
    // The inhibitor goes first, then its manager, and the queue last, since the proxies attached
    // to it must be gone before it is destroyed.
    Release();
    if (FManager != nullptr)
        zwp_idle_inhibit_manager_v1_destroy(FManager);
    wl_display_flush(FDisplay);
    wl_event_queue_destroy(FQueue);
}

void TWaylandIdleInhibitor::Hold(QWindow* window)
{
    QPlatformNativeInterface* native = NativeInterface();
    auto* surface = window == nullptr || native == nullptr
        ? nullptr
        : static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window));
    // While an inhibitor exists a further Hold changes nothing, even for another window; Release
    // has to come first.
    if (FInhibitor != nullptr || surface == nullptr)
        return;
    FInhibitor = zwp_idle_inhibit_manager_v1_create_inhibitor(FManager, surface);
    wl_display_flush(FDisplay);
}

void TWaylandIdleInhibitor::Release()
{
    if (FInhibitor == nullptr)
        return;
    zwp_idle_inhibitor_v1_destroy(FInhibitor);
    FInhibitor = nullptr;
    wl_display_flush(FDisplay);
}
