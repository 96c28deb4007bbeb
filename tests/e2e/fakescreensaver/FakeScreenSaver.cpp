// A stand-in for the desktop's screen-saver service on a private session bus. It offers
// one of the two interfaces a program may ask to keep the screen awake, and writes every
// request to a file, one line each: "inhibit ID", "release ID". "ready" comes first, once
// the bus name is owned.
//   fake_screensaver screensaver|portal LOG_FILE
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

const QString ScreenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");

enum class TInterface { ScreenSaver, Portal };

class TRequestLog {
public:
    explicit TRequestLog(const QString& fileName) : FFile(fileName) {}
    bool Open() { return FFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered); }
    void Write(const QString& line) { FFile.write((line + QLatin1Char('\n')).toUtf8()); }

private:
    QFile FFile;
};

// Answers the requests of either interface under /org/freedesktop.
class TFakeService : public QDBusVirtualObject {
public:
    TFakeService(TRequestLog& log, TInterface offered) : FLog(log), FPortal(offered == TInterface::Portal) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.interface() + QLatin1Char('.') + message.member();
        if (!FPortal && member == QStringLiteral("org.freedesktop.ScreenSaver.Inhibit"))
            return Reply(message, connection, QStringLiteral("inhibit "), QVariant::fromValue(++FLastCookie));
        if (!FPortal && member == QStringLiteral("org.freedesktop.ScreenSaver.UnInhibit"))
            return Log(QStringLiteral("release ") + QString::number(message.arguments().value(0).toUInt()), message,
                       connection);
        if (FPortal && member == QStringLiteral("org.freedesktop.portal.Inhibit.Inhibit")) {
            const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1").arg(++FLastCookie);
            return Reply(message, connection, QStringLiteral("inhibit "), QVariant::fromValue(QDBusObjectPath(path)));
        }
        if (FPortal && member == QStringLiteral("org.freedesktop.portal.Request.Close"))
            return Log(QStringLiteral("release ") + message.path().section(QLatin1Char('/'), -1), message, connection);
        FLog.Write(QStringLiteral("unexpected ") + member);
        return false;
    }

private:
    bool Reply(const QDBusMessage& message, const QDBusConnection& connection, const QString& what,
               const QVariant& handle)
    {
        FLog.Write(what + QString::number(FLastCookie));
        connection.send(message.createReply(handle));
        return true;
    }

    bool Log(const QString& line, const QDBusMessage& message, const QDBusConnection& connection)
    {
        FLog.Write(line);
        connection.send(message.createReply());
        return true;
    }

    TRequestLog& FLog;
    bool FPortal;
    unsigned FLastCookie = 0;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    const TInterface offered =
        arguments.at(1) == QStringLiteral("portal") ? TInterface::Portal : TInterface::ScreenSaver;
    TRequestLog log(arguments.at(2));
    QDBusConnection bus = QDBusConnection::sessionBus();
    TFakeService service(log, offered);
    if (!log.Open()
        || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), &service, QDBusConnection::SubPath)
        || !bus.registerService(offered == TInterface::Portal ? PortalName : ScreenSaverName)) {
        std::fprintf(stderr, "fake_screensaver: cannot serve on the session bus\n");
        return 1;
    }
    log.Write(QStringLiteral("ready"));
    return application.exec();
}
