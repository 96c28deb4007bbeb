// A stand-in for the desktop's screen-saver service on a private session bus. It offers
// one of the two interfaces a program may ask to keep the screen awake, and writes every
// request to a file, one line each: "inhibit N" when the Nth inhibition is asked for,
// "release N" when it is released (a second release of the same one writes nothing).
// "ready" comes first, once the bus name is owned. Like the real portal, it names each
// request's object from the caller and its handle_token, and the object exists from the
// moment the request arrives, answered or not.
//   fake_screensaver screensaver|portal LOG_FILE [now|late|never]
// late: the service hangs for three seconds before it answers an inhibit, as a portal that
// is still starting does; whatever the caller sends meanwhile waits. never: no answer at all.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QFile>
#include <QMap>
#include <QThread>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString ScreenSaverName = QStringLiteral("org.freedesktop.ScreenSaver");
const QString PortalName = QStringLiteral("org.freedesktop.portal.Desktop");
const QString RequestPrefix = QStringLiteral("/org/freedesktop/portal/desktop/request/");
constexpr unsigned long LateSeconds = 3;

enum class TInterface { ScreenSaver, Portal };
enum class TAnswer { Now, Late, Never };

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
    TFakeService(TRequestLog& log, TInterface offered, TAnswer answer)
        : FLog(log), FPortal(offered == TInterface::Portal), FAnswer(answer)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.interface() + QLatin1Char('.') + message.member();
        if (!FPortal && member == QStringLiteral("org.freedesktop.ScreenSaver.Inhibit"))
            return Inhibit(message, connection, QString::number(FLastId + 1));
        if (!FPortal && member == QStringLiteral("org.freedesktop.ScreenSaver.UnInhibit"))
            return Release(QString::number(message.arguments().value(0).toUInt()), message, connection);
        if (FPortal && member == QStringLiteral("org.freedesktop.portal.Inhibit.Inhibit"))
            return Inhibit(message, connection, RequestPath(message));
        if (FPortal && member == QStringLiteral("org.freedesktop.portal.Request.Close"))
            return Release(message.path(), message, connection);
        FLog.Write(QStringLiteral("unexpected ") + member);
        return false;
    }

private:
    // Where the real portal puts the request: /request/SENDER/TOKEN.
    static QString RequestPath(const QDBusMessage& message)
    {
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(2));
        const QString sender = message.service().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
        return RequestPrefix + sender + QLatin1Char('/') + options.value(QStringLiteral("handle_token")).toString();
    }

    // handle is the cookie or the request's path, which the release names.
    bool Inhibit(const QDBusMessage& message, const QDBusConnection& connection, const QString& handle)
    {
        FOpen.insert(handle, ++FLastId);
        FLog.Write(QStringLiteral("inhibit ") + QString::number(FLastId));
        if (FAnswer == TAnswer::Never)
            return true;
        if (FAnswer == TAnswer::Late)
            QThread::sleep(LateSeconds);
        const QVariant reply = FPortal ? QVariant::fromValue(QDBusObjectPath(handle)) : QVariant::fromValue(FLastId);
        connection.send(message.createReply(reply));
        return true;
    }

    bool Release(const QString& handle, const QDBusMessage& message, const QDBusConnection& connection)
    {
        if (FOpen.contains(handle))
            FLog.Write(QStringLiteral("release ") + QString::number(FOpen.take(handle)));
        connection.send(message.createReply());
        return true;
    }

    TRequestLog& FLog;
    bool FPortal;
    TAnswer FAnswer;
    unsigned FLastId = 0;
    QMap<QString, unsigned> FOpen;
};

TAnswer AnswerOf(const QString& name)
{
    if (name == QStringLiteral("late"))
        return TAnswer::Late;
    return name == QStringLiteral("never") ? TAnswer::Never : TAnswer::Now;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3 && arguments.size() != 4)
        return 2;
    const TInterface offered =
        arguments.at(1) == QStringLiteral("portal") ? TInterface::Portal : TInterface::ScreenSaver;
    TRequestLog log(arguments.at(2));
    QDBusConnection bus = QDBusConnection::sessionBus();
    TFakeService service(log, offered, AnswerOf(arguments.value(3)));
    if (!log.Open()
        || !bus.registerVirtualObject(QStringLiteral("/org/freedesktop"), &service, QDBusConnection::SubPath)
        || !bus.registerService(offered == TInterface::Portal ? PortalName : ScreenSaverName)) {
        std::fprintf(stderr, "fake_screensaver: cannot serve on the session bus\n");
        return 1;
    }
    log.Write(QStringLiteral("ready"));
    return application.exec();
}
