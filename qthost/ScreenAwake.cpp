#include "qthost/ScreenAwake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QThreadPool>
#include <QVariantMap>

// Xlib's macros (None, Bool, Status ...) must come after every Qt header.
#include <X11/extensions/scrnsaver.h>

namespace {

const QString ApplicationName = QStringLiteral("Vislamp");
const QString Reason = QStringLiteral("The lamp is moving");

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString PortalInhibit = QStringLiteral("org.freedesktop.portal.Inhibit");
const QString PortalRequest = QStringLiteral("org.freedesktop.portal.Request");
constexpr unsigned PortalInhibitIdle = 8;

// The sweep starts inside a key or click handler: a desktop service that hangs must not
// hold the window up for D-Bus's default 25 seconds.
constexpr int CallTimeoutMilliseconds = 1000;

QDBusMessage CallSessionBus(const QDBusMessage& call)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.NoServer"), QString());
    return bus.call(call, QDBus::Block, CallTimeoutMilliseconds);
}

bool Succeeded(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
}

Display* XDisplay()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

} // namespace

// Loading the bus library and connecting takes 50 to 80 ms, which the first sweep would
// otherwise stall on; done on a pool thread, it is ready long before anyone starts one.
TScreenAwake::TScreenAwake()
{
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
}

TScreenAwake::~TScreenAwake()
{
    Release();
}

void TScreenAwake::Set(TWakefulness wakefulness)
{
    if (wakefulness == TWakefulness::KeptAwake)
        Hold();
    else
        Release();
}

void TScreenAwake::Hold()
{
    if (FInhibitor != TInhibitor::Nothing)
        return;
    if (InhibitThroughScreenSaverService())
        FInhibitor = TInhibitor::ScreenSaverService;
    else if (InhibitThroughPortal())
        FInhibitor = TInhibitor::Portal;
    else if (SetXScreenSaver(TWakefulness::KeptAwake))
        FInhibitor = TInhibitor::XServer;
}

void TScreenAwake::Release()
{
    switch (FInhibitor) {
    case TInhibitor::Nothing: return;
    case TInhibitor::ScreenSaverService: {
        QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                           QStringLiteral("UnInhibit"));
        call << FCookie;
        CallSessionBus(call);
        break;
    }
    case TInhibitor::Portal:
        CallSessionBus(
            QDBusMessage::createMethodCall(PortalService, FPortalRequest, PortalRequest, QStringLiteral("Close")));
        break;
    case TInhibitor::XServer: SetXScreenSaver(TWakefulness::MayBlank); break;
    }
    FInhibitor = TInhibitor::Nothing;
}

bool TScreenAwake::InhibitThroughScreenSaverService()
{
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << ApplicationName << Reason;
    const QDBusMessage reply = CallSessionBus(call);
    if (!Succeeded(reply))
        return false;
    FCookie = reply.arguments().front().toUInt();
    return true;
}

bool TScreenAwake::InhibitThroughPortal()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInhibit, QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("reason"), Reason}};
    call << QString() << PortalInhibitIdle << options;
    const QDBusMessage reply = CallSessionBus(call);
    if (!Succeeded(reply))
        return false;
    FPortalRequest = reply.arguments().front().value<QDBusObjectPath>().path();
    return !FPortalRequest.isEmpty();
}

// The suspension also ends by itself when the program's X connection closes.
bool TScreenAwake::SetXScreenSaver(TWakefulness wakefulness)
{
    Display* display = XDisplay();
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return false;
    XScreenSaverSuspend(display, wakefulness == TWakefulness::KeptAwake ? True : False);
    XFlush(display);
    return true;
}
