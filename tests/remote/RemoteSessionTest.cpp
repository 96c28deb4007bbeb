// Two sides of a session over a simulated relay that delays, drops, repeats, alters and makes
// up messages; each side on its own clock.
#include "remote/RemoteSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Times in this file are in microseconds.
constexpr std::int64_t Millisecond = 1000;
constexpr std::int64_t Second = 1000 * Millisecond;

class TSimulatedRelay {
public:
    // Both codes must be well formed, since the parse results are dereferenced unchecked. They may
    // differ from each other, which is how a wrong code is set up.
    TSimulatedRelay(std::string_view therapistCode, std::string_view clientCode)
        : Therapist(TRole::Therapist, *TRoomCode::Parse(therapistCode)),
          Client(TRole::Client, *TRoomCode::Parse(clientCode))
    {}

    TRemoteSession Therapist;
    TRemoteSession Client;
    std::int64_t Now = 10 * Second; // the therapist's clock
    // Not a multiple of the 10 ms tick, and large enough that a time read on the wrong clock shows
    // up in the results.
    std::int64_t ClientAhead = 7'777'777;
    std::int64_t Delay = 40 * Millisecond;
    // What the relay does to each message: nothing (returns it), drops it (returns none) or
    // delivers more (returns several).
    std::function<std::vector<TNatsDelivery>(const TNatsDelivery&)> Carry = [](const TNatsDelivery& d) {
        return std::vector<TNatsDelivery>{d};
    };
    std::vector<TRemoteMessage> ToClient;
    std::vector<TRemoteMessage> ToTherapist;

    std::int64_t ClientNow() const { return Now + ClientAhead; }

    // Carry is applied when a message is sent, not when it arrives, so replacing it leaves
    // messages already in flight untouched. Copies of one message share an arrival time and keep
    // the order Carry gave them.
    void Post(TRole from, const std::vector<TRelayOut>& outs)
    {
        for (const TRelayOut& out : outs)
            for (TNatsDelivery& carried : Carry({out.Subject, out.Payload}))
                FInFlight.push_back(
                    {Now + Delay, from == TRole::Client ? TRole::Therapist : TRole::Client, std::move(carried)});
    }

    // Advances both clocks in steps of 10 ms, ticking each side before delivering what is due. A
    // span that is not a multiple of 10 ms is rounded up to the next step.
    void RunFor(std::int64_t span)
    {
        for (const std::int64_t end = Now + span; Now < end;) {
            Now += 10 * Millisecond;
            Post(TRole::Therapist, Therapist.Tick(Now));
            Post(TRole::Client, Client.Tick(ClientNow()));
            Deliver();
        }
    }

private:
    struct TInFlight {
        std::int64_t At;
        TRole To;
        TNatsDelivery Message;
    };

    void Deliver()
    {
        // Due messages are moved out before any is handled, because the answers are posted into
        // FInFlight, which must not grow while it is being walked. An answer arrives a full Delay
        // later, never in the same round.
        std::vector<TInFlight> due;
        std::erase_if(FInFlight, [&](const TInFlight& m) { return m.At <= Now ? (due.push_back(m), true) : false; });
        for (const TInFlight& m : due) {
            const bool toClient = m.To == TRole::Client;
            TRemoteSession& session = toClient ? Client : Therapist;
            // Asked anew for each message, since a side's subjects change once the handshake is
            // over.
            if (std::ranges::count(session.InboundSubjects(), m.Message.Subject) == 0)
                continue; // not subscribed to it
            std::vector<TRelayOut> answers;
            // Receive returns only what the caller should act on; whatever the session wants to
            // send in reply comes back through answers.
            if (const auto message = session.Receive(m.Message, toClient ? ClientNow() : Now, answers))
                (toClient ? ToClient : ToTherapist).push_back(*message);
            Post(m.To, answers);
        }
    }

    std::vector<TInFlight> FInFlight;
};

constexpr std::string_view Code = "3141592653";

// Each side is asked at its own clock; the therapist's time would be more than 7 s in the client's
// past.
void ExpectBoth(const TSimulatedRelay& relay, TLinkState state)
{
    EXPECT_EQ(relay.Therapist.State(relay.Now), state);
    EXPECT_EQ(relay.Client.State(relay.ClientNow()), state);
}

TEST(RemoteSession, JoinsCarriesCommandsAndStateAndFindsTheClockOffset)
{
    TSimulatedRelay relay(Code, Code);
    ExpectBoth(relay, TLinkState::Joining);
    relay.RunFor(5 * Second);
    ExpectBoth(relay, TLinkState::Up);
    // Once both have heard each other, only the session's subject, which the nameplate does not give away.
    const std::vector<std::string> subjects = relay.Therapist.InboundSubjects();
    ASSERT_EQ(subjects.size(), 1u);
    EXPECT_EQ(subjects[0].find(RoomSubjectRoot(Code.substr(0, NameplateDigits))), std::string::npos);

    relay.Post(TRole::Therapist, relay.Therapist.Send(TSpeedCommand{7}));
    relay.Post(TRole::Client, relay.Client.Send(THeartbeat{}) /* a heartbeat is the session's own */);
    relay.Post(TRole::Client, relay.Client.Send(TStopCommand{}));
    relay.RunFor(Second);
    EXPECT_EQ(relay.ToClient, std::vector<TRemoteMessage>{TSpeedCommand{7}});
    EXPECT_EQ(relay.ToTherapist, std::vector<TRemoteMessage>{TStopCommand{}});
    ASSERT_TRUE(relay.Therapist.ClockOffset());
    // The offset is the other clock minus one's own, so the two sides find the same number with
    // opposite signs. With 40 ms each way the round trip is 80 ms.
    EXPECT_NEAR(double(*relay.Therapist.ClockOffset()), double(relay.ClientAhead), double(Millisecond));
    EXPECT_NEAR(double(*relay.Client.ClockOffset()), double(-relay.ClientAhead), double(Millisecond));
    EXPECT_NEAR(double(*relay.Therapist.RoundTrip()), double(2 * relay.Delay), double(Millisecond));
}

TEST(RemoteSession, LostHandshakeMessagesAreRepeatedNotRestarted)
{
    // The relay loses the first hello, the first reply and the first finish.
    TSimulatedRelay relay(Code, Code);
    std::vector<std::string> seen;
    relay.Carry = [&](const TNatsDelivery& d) {
        // A payload counts as first when its exact bytes have not been seen. A repeat of the same
        // message therefore passes, while a side that began again with fresh bytes would lose
        // those too and never get through.
        const bool first = std::find(seen.begin(), seen.end(), d.Payload) == seen.end();
        seen.push_back(d.Payload);
        const bool handshake = d.Subject.starts_with(RoomSubjectRoot(Code.substr(0, NameplateDigits)));
        return handshake && first ? std::vector<TNatsDelivery>{} : std::vector<TNatsDelivery>{d};
    };
    relay.RunFor(12 * Second);
    ExpectBoth(relay, TLinkState::Up);
}

TEST(RemoteSession, TheLinkGoesDownInSilenceAndComesBackWithoutANewCode)
{
    TSimulatedRelay relay(Code, Code);
    relay.RunFor(3 * Second);
    const std::vector<std::string> subjects = relay.Client.InboundSubjects();
    relay.Carry = [](const TNatsDelivery&) { return std::vector<TNatsDelivery>{}; }; // the relay restarts
    // Heard last up to a heartbeat's interval before the relay went.
    relay.RunFor(TRemoteSession::LinkTimeout - TRemoteSession::HeartbeatInterval - 200 * Millisecond);
    ExpectBoth(relay, TLinkState::Up);
    // Both runs together last LinkTimeout plus 200 ms, which also covers a message that was still
    // in flight for 40 ms at the cut.
    relay.RunFor(TRemoteSession::HeartbeatInterval + 400 * Millisecond);
    ExpectBoth(relay, TLinkState::Down);
    relay.Carry = [](const TNatsDelivery& d) { return std::vector<TNatsDelivery>{d}; };
    relay.RunFor(2 * Second);
    ExpectBoth(relay, TLinkState::Up);
    // Unchanged subjects show that the same session goes on, with no second handshake.
    EXPECT_EQ(relay.Client.InboundSubjects(), subjects);
    relay.Post(TRole::Therapist, relay.Therapist.Send(TStartCommand{}));
    relay.RunFor(Second);
    EXPECT_EQ(relay.ToClient, std::vector<TRemoteMessage>{TStartCommand{}});
}

TEST(RemoteSession, AWrongCodeFailsBothSidesAndThenAllIsQuiet)
{
    // Only the last digit differs, so the nameplate is the same and the two sides do meet; with
    // different nameplates they would never hear each other.
    TSimulatedRelay relay(Code, "3141592654");
    relay.RunFor(5 * Second);
    ExpectBoth(relay, TLinkState::Failed);
    // Ten seconds on, a failed side sends neither a retry nor a heartbeat.
    EXPECT_TRUE(relay.Therapist.Tick(relay.Now + 10 * Second).empty());
    EXPECT_TRUE(relay.Client.Tick(relay.ClientNow() + 10 * Second).empty());
    EXPECT_TRUE(relay.Therapist.Send(TStartCommand{}).empty());
}

TEST(RemoteSession, ARelayThatRepeatsAltersAndInventsChangesNothing)
{
    TSimulatedRelay relay(Code, Code);
    relay.RunFor(3 * Second);
    // The altered copy comes ahead of the real one, so if it moved the session on in any way, the
    // real message would be lost. Of the five deliveries exactly one may count.
    relay.Carry = [](const TNatsDelivery& d) {
        TNatsDelivery flipped = d;
        flipped.Payload[flipped.Payload.size() / 2] ^= 0x10;
        TNatsDelivery invented = d;
        invented.Payload = std::string(d.Payload.size(), '\x01');
        return std::vector<TNatsDelivery>{flipped, d, d, invented, d};
    };
    const std::vector<TRemoteMessage> sent = {TStartCommand{}, TSpeedCommand{3}, TColorCommand{0}, TStopCommand{}};
    for (const TRemoteMessage& message : sent)
        relay.Post(TRole::Therapist, relay.Therapist.Send(message));
    relay.RunFor(2 * Second);
    EXPECT_EQ(relay.ToClient, sent);
    ExpectBoth(relay, TLinkState::Up);
}

} // namespace
