#pragma once

#include "qthost/WaylandIdleInhibitor.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

enum class TWakefulness { MayBlank, KeptAwake };

// Keeps the desktop from dimming, blanking or locking the screen while the lamp moves:
// someone following it touches nothing for minutes. No single route can be trusted: a
// desktop portal may answer success and inhibit nothing, and the desktop's own saver may
// listen to only one of them. So every route is taken together: the X server's own screen
// saver is suspended (on native Wayland the compositor is asked through the window's surface),
// and the screen-saver service and the portal on the session bus are both asked. Nothing here waits for an answer on the GUI thread: the bus is connected on a
// pool thread, and every call is asynchronous; an answer that comes after the sweep has
// stopped is undone at once. Everything is released when set back, and at the latest when
// destroyed.
class TScreenAwake {
public:
    // window is the one the lamp moves in; it outlives this object.
    explicit TScreenAwake(const QWidget& window);
    ~TScreenAwake();
    TScreenAwake(const TScreenAwake&) = delete;
    TScreenAwake& operator=(const TScreenAwake&) = delete;

    // Setting what is already set does nothing, so a caller may repeat itself.
    void Set(TWakefulness wakefulness);

private:
    void Hold();
    void Release();
    void BusConnected();
    void AskTheBus();
    void AskScreenSaverService();
    void AskPortal();
    void ReleaseScreenSaverService(unsigned cookie);
    void ClosePortalRequest(const QString& handle);
    bool Current(unsigned hold) const { return FHeld && hold == FHold; }
    QString PortalHandle(const QString& token) const;
    void FlushReleases();
    static void SetXScreenSaver(TWakefulness wakefulness);

    const QWidget& FWindow;
    std::unique_ptr<TWaylandIdleInhibitor> FWayland;
    // Parent of the calls being answered, so that no answer reaches a destroyed object.
    QObject FCalls;
    QFutureWatcher<QString> FConnecting;
    std::optional<QDBusConnection> FBus;
    bool FHeld = false;
    unsigned FHold = 0; // counts the holds, so that an answer knows whether its own is still on
    std::optional<unsigned> FCookie; // the screen-saver service's handle for the inhibition
    QString FPortalHandle;           // the portal's request that stands for it, known before it answers
    bool FReleasesSent = false;
};
