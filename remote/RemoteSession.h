#pragma once

// One side of a remote session, above the relay client and below the hosts: the key exchange
// on the room's subjects, then sealed messages on the session's own; heartbeats both ways, the
// clock offset from them, and the link's state. No I/O and no clock: time (microseconds on
// this side's steady clock) is passed in, what to publish is returned.
//
// Lost messages: the client repeats its hello and the therapist its reply until answered, and a
// side that sees a message it has already answered answers it again, so the exchange completes
// over a relay that drops or restarts; a repeated message is never taken as a new one.

#include "remote/ClockOffset.h"
#include "remote/NatsClient.h"
#include "remote/Pake.h"
#include "remote/RemoteMessage.h"
#include "remote/SecureChannel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Joining: the exchange is under way. Up: the other side was heard within LinkTimeout.
// Down: keyed, but silent for LinkTimeout (the client then finishes its pass and stops).
// Failed: a wrong or used code, or a message that broke the exchange; final.
enum class TLinkState { Joining, Up, Down, Failed };

struct TRelayOut {
    std::string Subject;
    std::string Payload;
};

class TRemoteSession {
public:
    static constexpr std::int64_t HeartbeatInterval = 1'000'000;
    static constexpr std::int64_t LinkTimeout = 3'000'000;
    static constexpr std::int64_t RepeatInterval = 2'000'000;

    TRemoteSession(TRole role, const TRoomCode& code);

    // What to subscribe to now: the room's inbound subject while joining, then the session's
    // (and the room's as well until the other side is heard there, so that a repeated
    // handshake message still finds this side).
    std::vector<std::string> InboundSubjects() const;
    // Everything due by now: the handshake's repeats, heartbeats.
    std::vector<TRelayOut> Tick(std::int64_t now);
    // A delivery from the relay: a command or state it carried, when one is accepted; answers
    // due at once go to out. Heartbeats are the session's own and are not returned.
    std::optional<TRemoteMessage> Receive(const TNatsDelivery& delivery, std::int64_t now, std::vector<TRelayOut>& out);
    // Nothing until the session is keyed.
    std::vector<TRelayOut> Send(const TRemoteMessage& message);

    TLinkState State(std::int64_t now) const;
    // The other side's clock minus this side's, once heartbeats have gone both ways.
    std::optional<std::int64_t> ClockOffset() const { return FClock.Offset(); }
    std::optional<std::int64_t> RoundTrip() const { return FClock.LastRoundTrip(); }

private:
    void TakeHandshake(const std::string& message, std::int64_t now, std::vector<TRelayOut>& out);
    std::optional<TRemoteMessage> TakeSealed(const std::string& sealed, std::int64_t now);
    void TakeHeartbeat(const THeartbeat& heartbeat, std::int64_t now);
    std::string Subject(const std::string& root, TRole sender) const;
    TRole Other() const { return FRole == TRole::Client ? TRole::Therapist : TRole::Client; }
    bool Keyed() const { return FChannel != nullptr; }

    TRole FRole;
    std::string FRoomRoot;
    TRoomHandshake FHandshake;
    std::unique_ptr<TSecureChannel> FChannel;
    std::string FSessionRoot;
    std::string FLastTaken;  // the last handshake message answered, to recognise its repeat
    std::string FLastAnswer; // and the answer, to send again
    std::int64_t FNextRepeat = 0;
    std::int64_t FNextHeartbeat = 0;
    std::int64_t FLastHeard = 0;
    bool FHeardSealed = false;
    THeartbeat FEcho; // the last heartbeat heard: its Sent, and when it came
    TClockOffset FClock;
};
