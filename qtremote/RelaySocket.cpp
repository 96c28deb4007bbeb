/*
 * Moves bytes between a QWebSocket and the protocol client. Incoming bytes go through
 * FClient.Receive, whose reply is sent back and whose messages are emitted as Delivered. A lost
 * connection leads to OnDisconnected, which starts the timer for the next attempt unless Close has
 * cleared FOpen. FUp gates Send: a subscription made while the link is down is only recorded in
 * FClient and goes out with the next Connected().
 */
#include "qtremote/RelaySocket.h"

#include <QSslConfiguration>

#include <algorithm>

namespace {

constexpr int FirstPauseMilliseconds = 250;
constexpr int LongestPauseMilliseconds = 4000;
// A relay that does not answer a PING within this is taken for gone, as TCP may not notice.
constexpr int PingMilliseconds = 5000;

QUrl UrlOf(const TRelayUrl& relay)
{
    return QUrl(QString::fromStdString(relay.Text()));
}

} // namespace

TRelaySocket::TRelaySocket(const TRelayUrl& relay, QList<QSslCertificate> authorities, QObject* parent)
    : QObject(parent), FRelay(relay), FClient(VISLAMP_VERSION_TEXT)
{
    if (!authorities.isEmpty()) {
        // Starts from the default configuration so that the system's authorities stay trusted
        // beside the added ones.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(authorities);
        FSocket.setSslConfiguration(tls);
    }
    FReconnect.setSingleShot(true);
    FPing.setInterval(PingMilliseconds);
    connect(&FSocket, &QWebSocket::connected, this, &TRelaySocket::OnConnected);
    connect(&FSocket, &QWebSocket::disconnected, this, &TRelaySocket::OnDisconnected);
    connect(&FSocket, &QWebSocket::binaryMessageReceived, this, &TRelaySocket::OnBytes);
    connect(&FSocket, &QWebSocket::textMessageReceived, this, [this](const QString& text) { OnBytes(text.toUtf8()); });
    // Qt 6.4's name for it; later versions call it errorOccurred.
    connect(&FSocket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &TRelaySocket::Failed);
    connect(&FReconnect, &QTimer::timeout, this, [this] { FSocket.open(UrlOf(FRelay)); });
    connect(&FPing, &QTimer::timeout, this, &TRelaySocket::OnPingTick);
}

TRelaySocket::~TRelaySocket()
{
    // The socket says it closed while it is destroyed, after the timers its slots use are gone.
    FSocket.disconnect(this);
    FSocket.abort();
}

void TRelaySocket::Open()
{
    FOpen = true;
    FPauseMilliseconds = 0;
    FSocket.open(UrlOf(FRelay));
}

void TRelaySocket::Close()
{
    // Cleared before the socket closes, or OnDisconnected would schedule a reconnection.
    FOpen = false;
    FReconnect.stop();
    FPing.stop();
    FSocket.close();
    SetUp(false);
}

void TRelaySocket::Subscribe(const std::string& subject)
{
    Send(FClient.Subscribe(subject));
}
void TRelaySocket::Unsubscribe(const std::string& subject)
{
    Send(FClient.Unsubscribe(subject));
}
void TRelaySocket::Publish(const std::string& subject, const std::string& payload)
{
    Send(FClient.Publish(subject, payload));
}

void TRelaySocket::OnConnected()
{
    FPauseMilliseconds = 0;
    // A PING left unanswered on the last connection must not count against this one.
    FPongOwed = false;
    // Must come before Send, which drops everything while FUp is false, the CONNECT included.
    SetUp(true);
    Send(FClient.Connected());
    FPing.start();
}

void TRelaySocket::OnDisconnected()
{
    FPing.stop();
    SetUp(false);
    if (!FOpen)
        return;
    // Open and OnConnected reset the pause to 0, which the clamp raises to 250; further failures
    // give 500, 1000, 2000, then 4000 from there on.
    FPauseMilliseconds = std::clamp(FPauseMilliseconds * 2, FirstPauseMilliseconds, LongestPauseMilliseconds);
    FReconnect.start(FPauseMilliseconds);
}

void TRelaySocket::OnBytes(const QByteArray& bytes)
{
    const TNatsReceived received = FClient.Receive({bytes.constData(), std::size_t(bytes.size())});
    Send(received.Reply);
    if (received.Pong)
        FPongOwed = false;
    for (const TNatsDelivery& message : received.Messages)
        emit Delivered(message.Subject, message.Payload);
    // Messages completed before the fault have been delivered by now.
    if (received.Broken)
        FSocket.abort();
}

void TRelaySocket::OnPingTick()
{
    // A PING sent at one tick has until the next, 5 s later, to be answered.
    if (FPongOwed) {
        FSocket.abort();
        return;
    }
    FPongOwed = true;
    Send(NatsPing());
}

void TRelaySocket::Send(const std::string& bytes)
{
    if (FUp && !bytes.empty())
        FSocket.sendBinaryMessage(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

void TRelaySocket::SetUp(bool up)
{
    if (up == FUp)
        return;
    FUp = up;
    emit LinkChanged(up);
}
