#pragma once

#include <QAbstractNativeEventFilter>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

struct xcb_connection_t;

// What the window asks of an X11 window manager beyond what Qt asks for it: activation as a
// pager or task list asks for it, which every manager honours (it shows a minimised window
// again, where an application's own request may only make the taskbar flash), on the
// workspace shown, and word of other applications' windows as they open.
class TX11WindowManager : public QAbstractNativeEventFilter {
public:
    // Empty where the display is not X11.
    static std::unique_ptr<TX11WindowManager> Create(std::uintptr_t window);
    ~TX11WindowManager() override;
    TX11WindowManager(const TX11WindowManager&) = delete;
    TX11WindowManager& operator=(const TX11WindowManager&) = delete;

    // False where no window manager runs: the caller then sets the focus itself.
    bool Managed() const;
    // Before anything else asks for the window to be shown: a manager that marks windows on
    // other workspaces minimised (mutter) takes the user to the window's workspace for that.
    void MoveToShownWorkspace() const;
    // timestamp: the X server time of the user's action that asked for it, 0 when unknown.
    void Activate(std::uint32_t timestamp) const;
    // Called each time the manager takes on another window (a menu or a tooltip does not count).
    void WatchOpenedWindows(std::function<void()> opened);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    TX11WindowManager(xcb_connection_t* connection, std::uint32_t window, std::uint32_t root);
    std::uint32_t Atom(const char* name) const;
    std::size_t ClientCount() const;
    void Send(const char* message, std::uint32_t first, std::uint32_t second) const;

    xcb_connection_t* FConnection;
    std::uint32_t FWindow;
    std::uint32_t FRoot;
    std::function<void()> FOpened;
    std::uint32_t FClientList = 0;
    std::size_t FClientCount = 0;
};
