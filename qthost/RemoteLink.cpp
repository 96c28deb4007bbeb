/*
 * Carries messages between the session, which decides what to send and which subjects to hear, and
 * the relay's socket. Sent messages, timer ticks and answers to arrivals all leave through
 * Publish. Arrivals enter through Deliver, which brings subscriptions and state up to date before
 * Received runs. FState and FShownRoundTrip hold what was last reported, so CheckState calls
 * Changed only on a difference.
 */
#include "qthost/RemoteLink.h"

namespace {

// Often enough that a lost link shows within a tenth of a second of the session's timeout.
constexpr int TickMilliseconds = 100;

} // namespace

// relay.Relay must hold an address: it is dereferenced here without a test.
TRemoteLink::TRemoteLink(TRole role, const TRoomCode& code, const TRelaySettings& relay)
    : FSession(role, code), FSocket(*relay.Relay, relay.Authorities)
{
    FSocket.connect(&FSocket, &TRelaySocket::Delivered,
                    [this](const std::string& subject, const std::string& payload) { Deliver(subject, payload); });
    // A later drop leaves the reach at Reached; a link that comes up after Unreachable still turns
    // it to Reached.
    FSocket.connect(&FSocket, &TRelaySocket::LinkChanged, [this](bool up) {
        if (up && FReach != TRelayReach::Reached) {
            FReach = TRelayReach::Reached;
            if (Changed)
                Changed();
        }
    });
    FTicker.setInterval(TickMilliseconds);
    FTicker.connect(&FTicker, &QTimer::timeout, [this] { Tick(); });
    FollowSubscriptions();
    FSocket.Open();
    FTicker.start();
}

std::int64_t TRemoteLink::Now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TRemoteLink::Send(const TRemoteMessage& message)
{
    Publish(FSession.Send(message));
}

void TRemoteLink::Tick()
{
    Publish(FSession.Tick(Now()));
    // Reported at most once, since FReach never returns to Trying.
    if (FReach == TRelayReach::Trying && std::chrono::steady_clock::now() - FOpened > ReachTimeout) {
        FReach = TRelayReach::Unreachable;
        if (Changed)
            Changed();
    }
    CheckState();
}

void TRemoteLink::Deliver(const std::string& subject, const std::string& payload)
{
    std::vector<TRelayOut> answers;
    const std::optional<TRemoteMessage> message = FSession.Receive({subject, payload}, Now(), answers);
    Publish(answers);
    FollowSubscriptions();
    // The link is up again before the message that brought it is taken.
    CheckState();
    if (message && Received)
        Received(*message);
}

void TRemoteLink::Publish(const std::vector<TRelayOut>& outs)
{
    for (const TRelayOut& out : outs)
        FSocket.Publish(out.Subject, out.Payload);
}

void TRemoteLink::FollowSubscriptions()
{
    const std::vector<std::string> wanted = FSession.InboundSubjects();
    const std::set<std::string> now(wanted.begin(), wanted.end());
    // Only differences reach the socket: going from {a, b} to {b, c} drops a, adds c and leaves b
    // subscribed throughout.
    for (const std::string& subject : FSubscribed)
        if (!now.contains(subject))
            FSocket.Unsubscribe(subject);
    for (const std::string& subject : now)
        if (!FSubscribed.contains(subject))
            FSocket.Subscribe(subject);
    FSubscribed = now;
}

void TRemoteLink::CheckState()
{
    const TLinkState state = FSession.State(Now());
    // The round trip shown is in milliseconds: a change below that is not worth a redraw.
    const std::optional<std::int64_t> roundTrip =
        FSession.RoundTrip() ? std::optional<std::int64_t>(*FSession.RoundTrip() / 1000) : std::nullopt;
    // Round trips of 41200 and 41900 microseconds both count as 41, so moving between them calls
    // nothing.
    if (state == FState && roundTrip == FShownRoundTrip)
        return;
    FState = state;
    FShownRoundTrip = roundTrip;
    if (Changed)
        Changed();
}
