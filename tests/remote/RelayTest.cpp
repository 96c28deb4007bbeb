// The shipped relay configuration, run by Debian's nats-server on 127.0.0.1 with a certificate
// authority made for the test: an anonymous client may use the room subjects and nothing else,
// the relay carries a room's messages, refuses large ones, and speaks WebSocket over TLS only;
// the Linux host's relay client reaches it over that, and only with the authority trusted.
#include "qtremote/RelaySocket.h"
#include "remote/NatsCodec.h"
#include "remote/RoomCode.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestRelay.h"
#include "tests/support/Wait.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using namespace std::chrono_literals;
using TestSupport::RunToEnd;
using TestSupport::TTestRelay;
using TestSupport::WaitUntil;

// One plain-protocol connection, read with bounded waits.
class TRelayClient {
public:
    // A NATS server speaks first, so the constructor waits for its INFO before sending CONNECT.
    // Next can already be used here because the parser and the frame list are constructed before
    // this body runs. A constructor can't return a failure, so the outcome is kept in FConnected
    // for the test to assert.
    explicit TRelayClient(int port) : FSocket(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        FConnected = connect(FSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
            && Next([](const TNatsFrame& f) { return f.Kind == TNatsKind::Info; }).has_value();
        // With echo off, the server does not send a client its own publications back.
        Send(NatsConnect({.Name = "relay test", .Version = "1", .Echo = false}));
    }
    ~TRelayClient() { close(FSocket); }

    bool Connected() const { return FConnected; }
    void Send(std::string_view bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the whole test program. The ASSERT leaves Send alone, so the caller carries on after
        // a failure.
        ASSERT_EQ(send(FSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    // What the server answers to a request, up to the PONG of a PING sent after it.
    std::vector<TNatsFrame> Ask(std::string_view request)
    {
        // The server handles a connection's commands in order, so once the PONG is here, an error
        // caused by the request has arrived before it. An empty answer therefore means that the
        // request was accepted, with no need to wait for silence.
        Send(std::string(request) + NatsPing());
        std::vector<TNatsFrame> answers;
        // The bound keeps a relay that sends other frames without end from holding the test here.
        for (int k = 0; k < 100; ++k) {
            const auto frame = Next([](const TNatsFrame&) { return true; });
            if (!frame)
                break;
            if (frame->Kind == TNatsKind::Pong)
                return answers;
            answers.push_back(*frame);
        }
        ADD_FAILURE() << "no PONG from the relay";
        return answers;
    }

    // Returns the first frame that satisfies the condition and discards those before it, so a
    // caller can't come back for a frame it skipped. Frames behind it stay queued for the next
    // call. Gives nothing after about 20 seconds, or at once when the connection ends or the
    // stream is malformed.
    std::optional<TNatsFrame> Next(const std::function<bool(const TNatsFrame&)>& wanted)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            while (!FFrames.empty()) {
                TNatsFrame frame = FFrames.front();
                FFrames.erase(FFrames.begin());
                // Answered here and not shown to the caller: a NATS server drops clients that
                // leave its pings unanswered.
                if (frame.Kind == TNatsKind::Ping)
                    Send(NatsPong());
                else if (wanted(frame))
                    return frame;
            }
            if (!ReadSome())
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    bool ReadSome()
    {
        // A second without data still counts as success, which takes Next back to its deadline
        // check. The deadline can thus be overrun by up to one poll.
        pollfd ready{.fd = FSocket, .events = POLLIN, .revents = 0};
        if (poll(&ready, 1, 1000) <= 0)
            return true;
        char buffer[8192];
        const ssize_t size = recv(FSocket, buffer, sizeof buffer, 0);
        // Zero bytes mean that the relay closed the connection and a negative size means an error;
        // both end the wait, as does a parser fault.
        return size > 0 && FParser.Feed({buffer, std::size_t(size)}, FFrames) == TNatsError::None;
    }

    int FSocket;
    bool FConnected = false;
    // Keeps an unfinished frame between reads, so it must live as long as the connection.
    TNatsParser FParser;
    std::vector<TNatsFrame> FFrames;
};

bool HasError(const std::vector<TNatsFrame>& frames, std::string_view text)
{
    return std::ranges::any_of(frames, [&](const TNatsFrame& f) {
        return f.Kind == TNatsKind::Err && f.Body.find(text) != std::string::npos;
    });
}

// Qt's objects need the application first.
QCoreApplication& Application()
{
    // QCoreApplication keeps references to argc and argv, so these must outlive it and can't be
    // ordinary locals.
    static int argc = 1;
    static char name[] = "relay_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// One relay for the whole suite: starting it (and the authority) is the slow part.
class Relay : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Application();
        Server = std::make_unique<TTestRelay>(VISLAMP_RELAY_CONFIG);
    }
    static void TearDownTestSuite() { Server.reset(); }
    // Checked before each test, so a relay that died in an earlier one is reported here together
    // with its log.
    void SetUp() override { ASSERT_TRUE(Server->Running()) << "the relay did not start:\n" << Server->Log(); }

    static int Port(const std::string& scheme) { return Server->Port(scheme); }

public:
    // Public because TestAuthority, a free function outside the fixture, needs the path.
    static std::string Authority() { return Server->AuthorityFile(); }

protected:
    static inline std::unique_ptr<TTestRelay> Server;
};

TEST_F(Relay, AnAnonymousClientMayUseTheRoomSubjectsAndNothingElse)
{
    TRelayClient client(Port("nats"));
    ASSERT_TRUE(client.Connected());
    const std::string room = RoomSubjectRoot(TRoomCode::Generate().Nameplate());
    // Just the two subjects ending in .t and .c pass. In NATS ">" matches all remaining tokens, so
    // "vl.>" would overhear other rooms, while ".t.more" checks that the permission does not reach
    // below the subject itself.
    const std::pair<std::string, bool> subjects[] = {
        {room + ".t", true}, {room + ".c", true}, {"other.subject", false}, {"$SYS.>", false},        {">", false},
        {"vl.>", false},     {"_INBOX.x", false}, {room + ".x", false},     {room + ".t.more", false}};
    int sid = 0;
    for (const auto& [subject, allowed] : subjects) {
        SCOPED_TRACE(subject);
        // All requests share one connection, each under a new number, so a refusal must also leave
        // the connection usable for the next.
        const auto answers = client.Ask(NatsSub(subject, std::to_string(++sid)));
        EXPECT_EQ(!HasError(answers, "Permissions Violation"), allowed);
    }
    // Publishing has permissions of its own, so the refused subscriptions above prove nothing
    // about it.
    EXPECT_TRUE(HasError(client.Ask(NatsPub("other.subject", "x")), "Permissions Violation"));
}

TEST_F(Relay, CarriesARoomsMessagesUpToTheLimit)
{
    TRelayClient therapist(Port("nats"));
    TRelayClient client(Port("nats"));
    const std::string subject = RoomSubjectRoot("0042") + ".t";
    // Waiting for the answer puts the subscription in force before the other connection publishes.
    // Core NATS stores nothing, so a message sent earlier would be lost.
    ASSERT_TRUE(client.Ask(NatsSub(subject, "1")).empty());
    const std::string largest(4096, '\xa5');
    EXPECT_TRUE(therapist.Ask(NatsPub(subject, largest)).empty());
    const auto message = client.Next([](const TNatsFrame& f) { return f.Kind == TNatsKind::Msg; });
    ASSERT_TRUE(message);
    EXPECT_EQ(message->Subject, subject);
    EXPECT_EQ(message->Body, largest);

    // One byte over, 4097. This uses Send and not Ask because the server closes the connection
    // after this error, and the PONG might never come.
    therapist.Send(NatsPub(subject, largest + 'x'));
    EXPECT_TRUE(therapist.Next([](const TNatsFrame& f) {
        return f.Kind == TNatsKind::Err && f.Body.find("Maximum Payload") != std::string::npos;
    }));
}

TEST_F(Relay, WebSocketListenerSpeaksTlsWithTheConfiguredCertificate)
{
    const int port = Port("wss");
    ASSERT_GT(port, 0) << Server->Log();
    const std::string log = Server->Dir().File("s_client.log");
    // By default s_client carries on after a failed verification; -verify_return_error makes that
    // a failure, and -verify_ip also requires the certificate to name 127.0.0.1.
    EXPECT_EQ(RunToEnd({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port), "-CAfile",
                        Server->AuthorityFile(), "-verify_return_error", "-verify_ip", "127.0.0.1", "-brief"},
                       log),
              0)
        << Server->Dir().Read("s_client.log");
    EXPECT_NE(Server->Dir().Read("s_client.log").find("Verification: OK"), std::string::npos)
        << Server->Dir().Read("s_client.log");
}

} // namespace

namespace {

// Qt's sockets make progress only while events are processed, so the wait has to run the event
// loop itself. The condition is tested after each round of at most about 50 ms, and false means
// that 30 seconds went by.
bool PumpUntil(const std::function<bool()>& condition)
{
    return WaitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            return condition();
        },
        30s);
}

TRelayUrl WebSocketUrl(int port)
{
    return {"127.0.0.1", port, "/"};
}

QList<QSslCertificate> TestAuthority()
{
    return QSslCertificate::fromPath(QString::fromStdString(Relay::Authority()));
}

TEST_F(Relay, TwoProgramsExchangeARoomsMessagesOverSecureWebSocket)
{
    TRelaySocket therapist(WebSocketUrl(Port("wss")), TestAuthority());
    TRelaySocket client(WebSocketUrl(Port("wss")), TestAuthority());
    std::vector<std::string> delivered;
    QObject::connect(&client, &TRelaySocket::Delivered,
                     [&](const std::string&, const std::string& payload) { delivered.push_back(payload); });
    const std::string subject = RoomSubjectRoot("7777") + ".t";
    client.Subscribe(subject); // before the link is up: made once it is
    therapist.Open();
    client.Open();
    ASSERT_TRUE(PumpUntil([&] { return therapist.IsUp() && client.IsUp(); })) << Server->Log();
    // The client's subscription reaches the server on its own connection; publish until it has.
    const std::string payload("\x00sealed\r\nbytes\xff", 15);
    EXPECT_TRUE(PumpUntil([&] {
        if (delivered.empty())
            therapist.Publish(subject, payload);
        return !delivered.empty();
    }));
    ASSERT_FALSE(delivered.empty());
    // Repeated publishing may have delivered several copies, so the first one is compared and
    // their number is left open.
    EXPECT_EQ(delivered.front(), payload);
}

TEST_F(Relay, ARelayWithAnUntrustedCertificateIsRefused)
{
    TRelaySocket socket(WebSocketUrl(Port("wss"))); // the system's authorities only
    std::optional<QAbstractSocket::SocketError> failure;
    QObject::connect(&socket, &TRelaySocket::Failed, [&](QAbstractSocket::SocketError error) { failure = error; });
    socket.Open();
    EXPECT_TRUE(PumpUntil([&] { return failure.has_value(); }));
    EXPECT_FALSE(socket.IsUp());
    socket.Close();
}

TEST_F(Relay, TheLinkComesBackByItselfAfterTheRelayRestarts)
{
    TRelaySocket therapist(WebSocketUrl(Port("wss")), TestAuthority());
    TRelaySocket client(WebSocketUrl(Port("wss")), TestAuthority());
    int drops = 0;
    // Counts losses alone: coming up adds 0, so the first connection leaves the count at zero.
    QObject::connect(&client, &TRelaySocket::LinkChanged, [&](bool up) { drops += up ? 0 : 1; });
    std::vector<std::string> delivered;
    QObject::connect(&client, &TRelaySocket::Delivered,
                     [&](const std::string&, const std::string& payload) { delivered.push_back(payload); });
    const std::string subject = RoomSubjectRoot("8888") + ".t";
    client.Subscribe(subject);
    therapist.Open();
    client.Open();
    // Publishes again on each round until this very payload has arrived. Using different texts
    // before and after the restart keeps a late copy of the first from passing for the second.
    const auto deliveredAgain = [&](const std::string& payload) {
        return PumpUntil([&] {
            if (std::ranges::count(delivered, payload) == 0)
                therapist.Publish(subject, payload);
            return std::ranges::count(delivered, payload) > 0;
        });
    };
    // Also serves as the wait for both links, and proves that delivery worked before the restart.
    ASSERT_TRUE(deliveredAgain("before"));

    const auto restart = std::chrono::steady_clock::now();
    Server->Restart();
    ASSERT_TRUE(Server->Running()) << Server->Log();
    // Without the drop count this could pass at once, while the client still believes in its old
    // connection.
    EXPECT_TRUE(PumpUntil([&] { return drops > 0 && client.IsUp() && therapist.IsUp(); }));
    // The subscription is made again on the new connection without being asked.
    EXPECT_TRUE(deliveredAgain("after"));
    // The time includes the relay's own restart. It is printed for information and no limit is
    // asserted.
    std::printf(
        "relay restart to the first message through again: %lld ms\n",
        static_cast<long long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - restart).count()));
}

} // namespace
