#include "app/ActivationServer.h"

#include "qthost/LightBarWindow.h"

#include <QLocalSocket>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 MaxRequestBytes = 16;
constexpr int RequestTimeoutMs = 2000;
const QByteArray ActivateRequest = QByteArrayLiteral("activate");

} // namespace

TActivationServer::TActivationServer(TLightBarWindow& window, const QString& socketPath) : FWindow(window)
{
    FServer.setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed; we hold the lock, so no live copy owns it.
    QLocalServer::removeServer(socketPath);
    // Without the socket a second copy still exits; it only cannot bring this window forward.
    if (!socketPath.isEmpty())
        FServer.listen(socketPath);
    connect(&FServer, &QLocalServer::newConnection, this, [this] { Accept(); });
}

void TActivationServer::Accept()
{
    struct TRequest {
        QByteArray Bytes;
        bool Expired = false;
    };
    while (QLocalSocket* socket = FServer.nextPendingConnection()) {
        auto request = std::make_shared<TRequest>();
        const auto readSome = [socket, request] {
            if (!socket->isOpen())
                return;
            request->Bytes.append(socket->read(MaxRequestBytes + 1 - request->Bytes.size()));
            if (request->Bytes.size() > MaxRequestBytes)
                socket->abort();
        };
        connect(socket, &QLocalSocket::readyRead, socket, readSome);
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, request, readSome] {
            readSome();
            if (!request->Expired && request->Bytes == ActivateRequest)
                FWindow.Activate();
            socket->deleteLater();
        });
        QTimer::singleShot(RequestTimeoutMs, socket, [socket, request] {
            request->Expired = true;
            socket->abort();
        });
    }
}
