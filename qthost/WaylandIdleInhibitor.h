#pragma once

#include <memory>

class QWindow;
struct wl_display;
struct wl_event_queue;
struct zwp_idle_inhibit_manager_v1;
struct zwp_idle_inhibitor_v1;

// On native Wayland the one request every compositor's idle handling hears, the wlroots ones
// (sway with swayidle) included, is the idle-inhibit protocol: the compositor stays awake
// while the window's surface is visible with an inhibitor on it.
class TWaylandIdleInhibitor {
public:
    // Empty where the platform is not Wayland or the compositor does not offer the protocol.
    static std::unique_ptr<TWaylandIdleInhibitor> Create();
    ~TWaylandIdleInhibitor();
    TWaylandIdleInhibitor(const TWaylandIdleInhibitor&) = delete;
    TWaylandIdleInhibitor& operator=(const TWaylandIdleInhibitor&) = delete;

    // Holds the compositor awake over window's surface, or lets it go.
    void Hold(QWindow* window);
    void Release();

private:
    TWaylandIdleInhibitor() = default;

    wl_display* FDisplay = nullptr;
    // Our own queue: the manager and its inhibitors have no events, and Qt's queue stays Qt's.
    wl_event_queue* FQueue = nullptr;
    zwp_idle_inhibit_manager_v1* FManager = nullptr;
    zwp_idle_inhibitor_v1* FInhibitor = nullptr;
};
