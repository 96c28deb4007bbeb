// The relay client over a scripted server: what it sends on each connection, what it passes on
// and what it answers, across a reconnection.
#include "remote/NatsClient.h"
#include "remote/RelayUrl.h"

#include <gtest/gtest.h>

namespace {

TEST(NatsClient, SubscriptionsOutliveTheConnection)
{
    TNatsClient client("1.0");
    EXPECT_EQ(client.Subscribe("vl.a.c"), "SUB vl.a.c 1\r\n");
    // A repeated subscription sends nothing and uses up no number: the next new subject still gets
    // 2.
    EXPECT_EQ(client.Subscribe("vl.a.c"), "");
    EXPECT_EQ(client.Subscribe("vl.b.c"), "SUB vl.b.c 2\r\n");
    EXPECT_EQ(client.Unsubscribe("vl.a.c"), "UNSUB 1\r\n");
    EXPECT_EQ(client.Unsubscribe("vl.a.c"), "");
    // Two rounds, because repeating the subscriptions must not use them up. The live one keeps its
    // number 2, and the cancelled number 1 stays away.
    for (int connection = 0; connection < 2; ++connection) {
        const std::string opening = client.Connected();
        EXPECT_EQ(opening.rfind("CONNECT {", 0), 0u);
        EXPECT_EQ(opening.substr(opening.find("\r\n") + 2), "SUB vl.b.c 2\r\n");
    }
}

TEST(NatsClient, PassesOnItsOwnMessagesAndAnswersPings)
{
    TNatsClient client("1.0");
    client.Subscribe("vl.a.c");
    client.Connected();
    // Two of these messages must be dropped: vl.z.c arrives under a known number but was not
    // subscribed, and number 9 was never given out although its subject is right. The last message
    // has both its bytes but not the closing CRLF, so it has to wait for the next read.
    const TNatsReceived received = client.Receive(
        "INFO {\"max_payload\":8}\r\nPING\r\nMSG vl.a.c 1 3\r\nabc\r\nMSG vl.z.c 1 1\r\nx\r\nMSG vl.a.c 9 1\r\ny\r\n"
        "-ERR 'Permissions Violation'\r\nPONG\r\nMSG vl.a.c 1 2\r\nde");
    EXPECT_EQ(received.Reply, "PONG\r\n");
    EXPECT_EQ(received.Messages, (std::vector<TNatsDelivery>{{"vl.a.c", "abc"}}));
    EXPECT_EQ(received.ServerErrors, std::vector<std::string>{"Permissions Violation"});
    EXPECT_TRUE(received.Pong);
    EXPECT_FALSE(received.Broken);
    EXPECT_EQ(client.Receive("\r\n").Messages, (std::vector<TNatsDelivery>{{"vl.a.c", "de"}}));
    // The server's limit holds back what it would refuse (and then close the connection for).
    EXPECT_EQ(client.Publish("vl.a.t", "12345678"), "PUB vl.a.t 8\r\n12345678\r\n");
    // The INFO above set the limit to 8 bytes: eight go out, nine give an empty string, so there
    // is nothing to send.
    EXPECT_EQ(client.Publish("vl.a.t", "123456789"), "");
}

TEST(NatsClient, AReconnectionStartsFromACleanStream)
{
    TNatsClient client("1.0");
    client.Subscribe("vl.a.c");
    client.Connected();
    EXPECT_TRUE(client.Receive("GARBAGE\r\n").Broken);
    client.Connected();
    // Three of five bytes are merely incomplete, not a fault. If they survived the reconnection,
    // the next read's "MS" would complete the payload and the "G" after it would break the
    // framing.
    EXPECT_FALSE(client.Receive("MSG vl.a.c 1 5\r\nhal").Broken); // the link drops mid-message
    client.Connected();
    const TNatsReceived received = client.Receive("MSG vl.a.c 1 2\r\nok\r\n");
    EXPECT_FALSE(received.Broken);
    EXPECT_EQ(received.Messages, (std::vector<TNatsDelivery>{{"vl.a.c", "ok"}}));
}

TEST(RelayUrl, OnlySecureWebSocketWithAPlainHost)
{
    // Without a port the result is 443, without a path it is "/". Ports 0 and 65536 lie just
    // outside the valid range, and an IPv6 host keeps its brackets.
    const std::pair<const char*, std::optional<TRelayUrl>> cases[] = {
        {"wss://relay.example.org", TRelayUrl{"relay.example.org", 443, "/"}},
        {"wss://relay.example.org:8443/nats", TRelayUrl{"relay.example.org", 8443, "/nats"}},
        {"wss://127.0.0.1:4443/", TRelayUrl{"127.0.0.1", 4443, "/"}},
        {"wss://[::1]:4443/", TRelayUrl{"[::1]", 4443, "/"}},
        {"wss://[::1]", TRelayUrl{"[::1]", 443, "/"}},
        {"ws://relay.example.org", std::nullopt},
        {"https://relay.example.org", std::nullopt},
        {"wss://", std::nullopt},
        {"wss://user@relay.example.org", std::nullopt},
        {"wss://relay.example.org:0", std::nullopt},
        {"wss://relay.example.org:65536", std::nullopt},
        {"wss://relay.example.org:x", std::nullopt},
        {"wss://relay.example.org/a b", std::nullopt},
        {"wss://-relay", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto url = ParseRelayUrl(text);
        EXPECT_EQ(url, expected);
        if (url) {
            // The text form must parse back to an equal value, including the port and path that
            // were filled in by default.
            EXPECT_EQ(ParseRelayUrl(url->Text()), url);
        }
    }
}

} // namespace
