// The key exchange over the room code and the sealed messages after it, run between two sides
// in memory; a "relay" in between may drop, replay, reorder, alter or forge anything.
#include "remote/Pake.h"
#include "remote/SecureChannel.h"

#include <gtest/gtest.h>

namespace {

TRoomCode Code(std::string_view digits)
{
    return *TRoomCode::Parse(digits);
}

struct TExchange {
    TRoomHandshake Client;
    TRoomHandshake Therapist;

    TExchange(const TRoomCode& clientCode, const TRoomCode& therapistCode)
        : Client(TRole::Client, clientCode), Therapist(TRole::Therapist, therapistCode)
    {}
    // The three messages, each passed through alter on its way.
    void Run(const std::function<std::string(int, std::string)>& alter = {})
    {
        const auto pass = [&](int k, std::string m) { return alter ? alter(k, std::move(m)) : m; };
        const std::string reply = Therapist.Take(pass(0, Client.Start()));
        const std::string finish = Client.Take(pass(1, reply));
        Therapist.Take(pass(2, finish));
    }
};

std::string FlipBit(std::string message, std::size_t bit)
{
    message[bit / 8] = char(message[bit / 8] ^ (1 << (bit % 8)));
    return message;
}

TEST(RoomHandshake, BothSidesDeriveTheSameKeysAndFreshOnesEachTime)
{
    TExchange first(Code("1234567890"), Code("1234-567-890"));
    first.Run();
    ASSERT_EQ(first.Client.State(), THandshakeState::Done);
    ASSERT_EQ(first.Therapist.State(), THandshakeState::Done);
    const TSessionKeys client = *first.Client.Keys();
    const TSessionKeys therapist = *first.Therapist.Keys();
    EXPECT_EQ(client.Send.Bytes, therapist.Receive.Bytes);
    EXPECT_EQ(client.Receive.Bytes, therapist.Send.Bytes);
    EXPECT_NE(client.Send.Bytes, client.Receive.Bytes);
    EXPECT_EQ(client.Room, therapist.Room);

    TExchange second(Code("1234567890"), Code("1234567890"));
    second.Run();
    EXPECT_NE(second.Client.Keys()->Send.Bytes, client.Send.Bytes);
    EXPECT_NE(second.Client.Keys()->Room, client.Room);
}

TEST(RoomHandshake, AWrongCodeFailsOnBothSides)
{
    for (const char* wrong : {"1234567891", "0234567890", "9999999999"}) {
        SCOPED_TRACE(wrong);
        TExchange exchange(Code(wrong), Code("1234567890"));
        exchange.Run();
        EXPECT_EQ(exchange.Client.State(), THandshakeState::Failed);
        EXPECT_EQ(exchange.Therapist.State(), THandshakeState::Failed);
        EXPECT_FALSE(exchange.Client.Keys());
        EXPECT_FALSE(exchange.Therapist.Keys());
    }
}

TEST(RoomHandshake, AnAlteredMessageFailsTheExchange)
{
    // One bit flipped in any message: nobody ends up Done with keys the other side lacks.
    for (int message = 0; message < 3; ++message) {
        for (const std::size_t bit : {0u, 7u, 130u, 255u, 383u}) {
            SCOPED_TRACE("message " + std::to_string(message) + " bit " + std::to_string(bit));
            TExchange exchange(Code("5555512345"), Code("5555512345"));
            exchange.Run([&](int k, std::string m) { return k == message ? FlipBit(m, bit % (m.size() * 8)) : m; });
            EXPECT_EQ(exchange.Therapist.State(), THandshakeState::Failed);
        }
    }
}

TEST(RoomHandshake, CraftedElementsAndMessagesOutOfTurnAreRefused)
{
    const std::vector<std::string> hellos = {
        std::string(48, '\0'),                          // the identity element
        std::string(16, 'x') + std::string(32, '\xff'), // not an encoding of any element
        std::string(47, 'a'),                           // short
        "",
    };
    for (const std::string& hello : hellos) {
        TRoomHandshake therapist(TRole::Therapist, Code("1111122222"));
        EXPECT_EQ(therapist.Take(hello), "");
        EXPECT_EQ(therapist.State(), THandshakeState::Failed);
    }
    TRoomHandshake client(TRole::Client, Code("1111122222"));
    EXPECT_EQ(client.Take(std::string(64, 'r')), ""); // a reply before the hello went out
    EXPECT_EQ(client.State(), THandshakeState::Failed);
    TRoomHandshake therapist(TRole::Therapist, Code("1111122222"));
    EXPECT_EQ(therapist.Start(), "");
}

// Two channels over a finished exchange.
struct TSession {
    std::unique_ptr<TSecureChannel> Client;
    std::unique_ptr<TSecureChannel> Therapist;

    TSession()
    {
        TExchange exchange(Code("4242424242"), Code("4242424242"));
        exchange.Run();
        Client = std::make_unique<TSecureChannel>(*exchange.Client.Keys());
        Therapist = std::make_unique<TSecureChannel>(*exchange.Therapist.Keys());
    }
};

TEST(SecureChannel, DeliversInOrderAndDropsReplaysAndOldNumbers)
{
    TSession session;
    const std::string first = session.Therapist->Seal("start");
    const std::string second = session.Therapist->Seal("speed 7");
    const std::string third = session.Therapist->Seal("stop");
    EXPECT_EQ(session.Client->Open(first), "start");
    EXPECT_EQ(session.Client->Open(first), std::nullopt);
    EXPECT_EQ(session.Client->Open(third), "stop"); // a lost message is skipped, not waited for
    EXPECT_EQ(session.Client->Open(second), std::nullopt);
    EXPECT_EQ(session.Client->LastAccepted(), 3u);
    EXPECT_EQ(session.Therapist->Open(session.Client->Seal("state")), "state");
}

TEST(SecureChannel, DropsAlteredForgedAndReflectedMessages)
{
    TSession session;
    TSession other;
    const std::string sealed = session.Therapist->Seal("colour 2");
    for (std::size_t bit = 0; bit < sealed.size() * 8; ++bit)
        ASSERT_EQ(session.Client->Open(FlipBit(sealed, bit)), std::nullopt) << "bit " << bit;
    EXPECT_EQ(session.Client->Open(sealed.substr(0, sealed.size() - 1)), std::nullopt);
    EXPECT_EQ(session.Client->Open(sealed + "x"), std::nullopt);
    EXPECT_EQ(session.Client->Open(""), std::nullopt);
    // Sealed by another session, and the client's own message sent back to it.
    EXPECT_EQ(session.Client->Open(other.Therapist->Seal("colour 2")), std::nullopt);
    EXPECT_EQ(session.Client->Open(session.Client->Seal("state")), std::nullopt);
    // A forged number far ahead must not lock out the real messages that follow.
    std::string ahead = sealed;
    ahead[1] = '\x7f';
    EXPECT_EQ(session.Client->Open(ahead), std::nullopt);
    EXPECT_EQ(session.Client->Open(sealed), "colour 2");
}

} // namespace
