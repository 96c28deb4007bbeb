#include "qthost/ScreenAwake.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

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

// Nothing waits for the answer, so it may take as long as it takes: a portal that starts
// slowly still answers, and its answer is then kept or undone.
constexpr int NoTimeout = std::numeric_limits<int>::max();
// Only at exit, for the bus daemon itself, which answers at once.
constexpr int ExitTimeoutMilliseconds = 1000;

// The session bus the desktop runs, and never one started for us: with dbus-x11 installed and
// no address set, libdbus would launch a bus of its own for the X display (and on it a portal
// that answers success and inhibits nothing), which outlives the program.
QString SessionBusAddress()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty())
        return address;
    const QString runtimeDir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString runtimeBus = runtimeDir + QStringLiteral("/bus");
    if (!runtimeDir.isEmpty() && QFileInfo::exists(runtimeBus))
        return QStringLiteral("unix:path=") + runtimeBus;
    return {};
}

// The connection's name, empty where there is no bus. Connecting blocks (the library loads,
// the bus answers Hello), so it runs on a pool thread.
QString ConnectSessionBus(const QString& name)
{
    const QString address = SessionBusAddress();
    if (address.isEmpty())
        return {};
    if (QDBusConnection::connectToBus(address, name).isConnected())
        return name;
    QDBusConnection::disconnectFromBus(name);
    return {};
}

QString UniqueConnectionName()
{
    static std::atomic<int> made = 0;
    return QStringLiteral("vislamp-screen-awake-%1").arg(++made);
}

bool HasOneArgument(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1;
}

// answered runs on this thread once the answer (or the error) is in, unless this object is gone.
void CallAsync(QDBusConnection& bus, const QDBusMessage& call, QObject& parent,
                      std::function<void(const QDBusMessage&)> answered)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, NoTimeout), &parent);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &parent,
                     [watcher, answered = std::move(answered)] {
                         answered(watcher->reply());
                         watcher->deleteLater();
                     });
}

Display* XDisplay()
{
    auto* x11 = qGuiApp == nullptr ? nullptr : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 == nullptr ? nullptr : x11->display();
}

} // namespace

// Connecting takes 50 to 80 ms, and an autolaunched or stuck bus far longer: the sweep may
// start meanwhile, and the bus is asked once it is there.
TScreenAwake::TScreenAwake(const QWidget& window) : FWindow(window), FWayland(TWaylandIdleInhibitor::Create())
{
    QObject::connect(&FConnecting, &QFutureWatcherBase::finished, &FCalls, [this] { BusConnected(); });
    auto promise = std::make_shared<QPromise<QString>>();
    FConnecting.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([promise, name = UniqueConnectionName()] {
        promise->addResult(ConnectSessionBus(name));
        promise->finish();
    });
}

TScreenAwake::~TScreenAwake()
{
    Release();
    FlushReleases();
    if (FBus)
        QDBusConnection::disconnectFromBus(FBus->name());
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
    if (FHeld)
        return;
    FHeld = true;
    ++FHold;
    SetXScreenSaver(TWakefulness::KeptAwake);
    if (FWayland)
        FWayland->Hold(FWindow.windowHandle());
    AskTheBus();
}

void TScreenAwake::Release()
{
    if (!FHeld)
        return;
    FHeld = false;
    SetXScreenSaver(TWakefulness::MayBlank);
    if (FWayland)
        FWayland->Release();
    if (FCookie)
        ReleaseScreenSaverService(*std::exchange(FCookie, std::nullopt));
    if (!FPortalHandle.isEmpty())
        ClosePortalRequest(std::exchange(FPortalHandle, QString()));
}

void TScreenAwake::BusConnected()
{
    const QString name = FConnecting.future().resultCount() > 0 ? FConnecting.future().result() : QString();
    if (name.isEmpty())
        return;
    FBus.emplace(QDBusConnection(name));
    if (FHeld)
        AskTheBus();
}

void TScreenAwake::AskTheBus()
{
    if (!FBus)
        return;
    AskScreenSaverService();
    AskPortal();
}

void TScreenAwake::AskScreenSaverService()
{
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                       QStringLiteral("Inhibit"));
    call << ApplicationName << Reason;
    CallAsync(*FBus, call, FCalls, [this, hold = FHold](const QDBusMessage& reply) {
        if (!HasOneArgument(reply))
            return;
        const unsigned cookie = reply.arguments().front().toUInt();
        if (Current(hold))
            FCookie = cookie;
        else
            ReleaseScreenSaverService(cookie);
    });
}

// The request's object is named from the token before the portal answers, so that a stop that
// comes first still closes it; the bus delivers the close after the inhibit.
void TScreenAwake::AskPortal()
{
    const QString token = QStringLiteral("vislamp%1").arg(FHold);
    QDBusMessage call =
        QDBusMessage::createMethodCall(PortalService, PortalPath, PortalInhibit, QStringLiteral("Inhibit"));
    const QVariantMap options{{QStringLiteral("reason"), Reason}, {QStringLiteral("handle_token"), token}};
    call << QString() << PortalInhibitIdle << options;
    FPortalHandle = PortalHandle(token);
    CallAsync(*FBus, call, FCalls, [this, hold = FHold](const QDBusMessage& reply) {
        if (!HasOneArgument(reply)) {
            if (Current(hold))
                FPortalHandle.clear(); // no portal: nothing to close
            return;
        }
        const QString handle = reply.arguments().front().value<QDBusObjectPath>().path();
        if (Current(hold))
            FPortalHandle = handle;
        else
            ClosePortalRequest(handle);
    });
}

// Where a portal names its request: the caller's unique name without the colon, dots as underscores.
QString TScreenAwake::PortalHandle(const QString& token) const
{
    const QString sender = FBus->baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    return PortalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void TScreenAwake::ReleaseScreenSaverService(unsigned cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath, ScreenSaverService,
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    FReleasesSent = FBus->send(call) || FReleasesSent;
}

void TScreenAwake::ClosePortalRequest(const QString& handle)
{
    FReleasesSent =
        FBus->send(QDBusMessage::createMethodCall(PortalService, handle, PortalRequest, QStringLiteral("Close")))
        || FReleasesSent;
}

// The releases go out from the bus library's own thread; the program may end before they have.
// The bus daemon handles one connection's messages in order, so once it has answered a ping,
// it has every release and delivers them whatever becomes of this process.
void TScreenAwake::FlushReleases()
{
    if (!FReleasesSent || !FBus)
        return;
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    FBus->call(ping, QDBus::Block, ExitTimeoutMilliseconds);
}

// The suspension also ends by itself when the program's X connection closes.
void TScreenAwake::SetXScreenSaver(TWakefulness wakefulness)
{
    Display* display = XDisplay();
    int eventBase = 0;
    int errorBase = 0;
    if (display == nullptr || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return;
    XScreenSaverSuspend(display, wakefulness == TWakefulness::KeptAwake ? True : False);
    XFlush(display);
}
