#include "app/ActivationServer.h"

#include "qthost/LightBarWindow.h"

#include <QLocalSocket>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// "activate", or "activate " and the second copy's startup token: room for any token a
// launcher makes (a few dozen characters), far from what a reader need fear.
constexpr qint64 MaxTokenBytes = 256;
constexpr qint64 MaxRequestBytes = 9 + MaxTokenBytes;
constexpr int RequestTimeoutMs = 2000;
const QByteArray ActivateRequest = QByteArrayLiteral("activate");

// A token goes to the window manager or the compositor as it is: printable ASCII only.
bool IsToken(const QByteArray& token)
{
    return !token.isEmpty() && token.size() <= MaxTokenBytes
        && std::all_of(token.begin(), token.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// The token of a well-formed request (empty for none), or nothing for anything else.
std::optional<QString> StartupToken(const QByteArray& request)
{
    if (request == ActivateRequest)
        return QString();
    if (!request.startsWith(ActivateRequest + ' ') || !IsToken(request.mid(ActivateRequest.size() + 1)))
        return std::nullopt;
    return QString::fromLatin1(request.mid(ActivateRequest.size() + 1));
}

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
            if (const auto token = StartupToken(request->Bytes); token && !request->Expired)
                FWindow.Activate(*token);
            socket->deleteLater();
        });
        QTimer::singleShot(RequestTimeoutMs, socket, [socket, request] {
            request->Expired = true;
            socket->abort();
        });
    }
}
