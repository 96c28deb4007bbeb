#pragma once

// The relay client over Qt's WebSocket, for the Linux host: one connection to the relay, made
// again by itself whenever it drops (with a growing pause, up to a few seconds), its
// subscriptions restored each time. The protocol is TNatsClient's; this only carries bytes.

#include "remote/NatsClient.h"
#include "remote/RelayUrl.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QTimer>
#include <QWebSocket>

class TRelaySocket : public QObject {
    Q_OBJECT

public:
    // authorities: certificates to trust beside the system's (a clinic's own authority); the
    // relay's certificate is always checked, never accepted unverified.
    TRelaySocket(const TRelayUrl& relay, QList<QSslCertificate> authorities = {}, QObject* parent = nullptr);
    ~TRelaySocket() override;

    void Open();
    void Close();
    bool IsUp() const { return FUp; }

    void Subscribe(const std::string& subject);
    void Unsubscribe(const std::string& subject);
    // Dropped while the link is down: the session above decides what must be sent again.
    void Publish(const std::string& subject, const std::string& payload);

signals:
    void LinkChanged(bool up);
    void Delivered(const std::string& subject, const std::string& payload);
    // A connection attempt or the connection failed (for the log; it is tried again).
    void Failed(QAbstractSocket::SocketError error);

private:
    void OnConnected();
    void OnDisconnected();
    void OnBytes(const QByteArray& bytes);
    void OnPingTick();
    void Send(const std::string& bytes);
    void SetUp(bool up);

    TRelayUrl FRelay;
    QWebSocket FSocket;
    TNatsClient FClient;
    QTimer FReconnect;
    QTimer FPing;
    bool FOpen = false;
    bool FUp = false;
    bool FPongOwed = false;
    int FPauseMilliseconds = 0;
};
