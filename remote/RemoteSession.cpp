/*
 * Runs one side of a session from the first handshake message to sealed traffic. Until FChannel
 * exists, messages travel on the room's subjects through TakeHandshake; after that, Send, Tick and
 * TakeSealed use the session's subjects. Tick has to be called regularly, because it sends the
 * hello, the repeats and the heartbeats. The state is worked out on demand from the handshake, the
 * channel and the time last heard.
 */
#include "remote/RemoteSession.h"

TRemoteSession::TRemoteSession(TRole role, const TRoomCode& code)
    : FRole(role), FRoomRoot(RoomSubjectRoot(code.Nameplate())), FHandshake(role, code)
{
    // The hello is stored as if it were an answer, so the first Tick sends it and later ones
    // repeat it.
    if (role == TRole::Client)
        FLastAnswer = FHandshake.Start();
}

std::string TRemoteSession::Subject(const std::string& root, TRole sender) const
{
    // Each side publishes under its own suffix and listens under the other's.
    return root + (sender == TRole::Therapist ? ".t" : ".c");
}

std::vector<std::string> TRemoteSession::InboundSubjects() const
{
    std::vector<std::string> subjects;
    // A client is keyed before its finish is known to have arrived. If that was lost, the
    // therapist's reply comes again on the room's subject and must still be heard.
    if (!FHeardSealed)
        subjects.push_back(Subject(FRoomRoot, Other()));
    if (Keyed())
        subjects.push_back(Subject(FSessionRoot, Other()));
    return subjects;
}

std::vector<TRelayOut> TRemoteSession::Tick(std::int64_t now)
{
    std::vector<TRelayOut> out;
    if (FHandshake.State() == THandshakeState::Failed)
        return out;
    // The client's hello and the therapist's reply go again until the next message shows
    // they arrived; the client's finish goes again when the reply does (in TakeHandshake).
    if (!Keyed() && !FLastAnswer.empty() && now >= FNextRepeat) {
        out.push_back({Subject(FRoomRoot, FRole), FLastAnswer});
        FNextRepeat = now + RepeatInterval;
    }
    if (Keyed() && now >= FNextHeartbeat) {
        // FEcho supplies the two echo times; only Sent is new.
        THeartbeat heartbeat = FEcho;
        heartbeat.Sent = now;
        out.push_back({Subject(FSessionRoot, FRole), FChannel->Seal(EncodeRemoteMessage(heartbeat))});
        FNextHeartbeat = now + HeartbeatInterval;
    }
    return out;
}

std::optional<TRemoteMessage> TRemoteSession::Receive(const TNatsDelivery& delivery, std::int64_t now,
                                                      std::vector<TRelayOut>& out)
{
    if (delivery.Subject == Subject(FRoomRoot, Other())) {
        TakeHandshake(delivery.Payload, now, out);
        return std::nullopt;
    }
    if (Keyed() && delivery.Subject == Subject(FSessionRoot, Other()))
        return TakeSealed(delivery.Payload, now);
    return std::nullopt;
}

void TRemoteSession::TakeHandshake(const std::string& message, std::int64_t now, std::vector<TRelayOut>& out)
{
    // This comes before the state check, so a repeat is answered even after the exchange is done
    // or has failed.
    if (message == FLastTaken) {
        // Our answer was lost: the same answer again, never a second run of the exchange.
        if (!FLastAnswer.empty())
            out.push_back({Subject(FRoomRoot, FRole), FLastAnswer});
        return;
    }
    if (FHandshake.State() != THandshakeState::Waiting)
        return;
    FLastTaken = message;
    FLastAnswer = FHandshake.Take(message);
    if (!FLastAnswer.empty())
        out.push_back({Subject(FRoomRoot, FRole), FLastAnswer});
    // The answer has just gone out, so Tick waits a full interval before repeating it.
    FNextRepeat = now + RepeatInterval;
    if (const std::optional<TSessionKeys> keys = FHandshake.Keys()) {
        FChannel = std::make_unique<TSecureChannel>(*keys);
        FSessionRoot = keys->Room;
        FLastHeard = now; // the message that completed the exchange came from the other side
        // The first heartbeat is due at once, which lets the other side hear a sealed message and
        // drop the room's subject.
        FNextHeartbeat = now;
    }
}

std::optional<TRemoteMessage> TRemoteSession::TakeSealed(const std::string& sealed, std::int64_t now)
{
    const std::optional<std::string> plain = FChannel->Open(sealed);
    if (!plain)
        return std::nullopt;
    // Whatever the channel opens counts as a sign of life, even if it does not decode below.
    FLastHeard = now;
    FHeardSealed = true;
    std::optional<TRemoteMessage> message = DecodeRemoteMessage(*plain);
    if (const auto* heartbeat = message ? std::get_if<THeartbeat>(&*message) : nullptr) {
        TakeHeartbeat(*heartbeat, now);
        return std::nullopt;
    }
    return message;
}

void TRemoteSession::TakeHeartbeat(const THeartbeat& heartbeat, std::int64_t now)
{
    // An echo of 0 means the other side had no heartbeat from here yet, so there is no round to
    // measure.
    if (heartbeat.EchoSent != 0)
        FClock.Add({.Sent = heartbeat.EchoSent,
                    .PeerReceived = heartbeat.EchoReceived,
                    .PeerSent = heartbeat.Sent,
                    .Received = now});
    // Sent stays 0 here because Tick fills it in.
    FEcho = {.Sent = 0, .EchoSent = heartbeat.Sent, .EchoReceived = now};
}

std::vector<TRelayOut> TRemoteSession::Send(const TRemoteMessage& message)
{
    // A message sent too early is dropped, not queued.
    if (!Keyed())
        return {};
    return {{Subject(FSessionRoot, FRole), FChannel->Seal(EncodeRemoteMessage(message))}};
}

TLinkState TRemoteSession::State(std::int64_t now) const
{
    if (FHandshake.State() == THandshakeState::Failed)
        return TLinkState::Failed;
    if (!Keyed())
        return TLinkState::Joining;
    // Silence of exactly LinkTimeout already counts as Down.
    return now - FLastHeard < LinkTimeout ? TLinkState::Up : TLinkState::Down;
}
