#pragma once

// The key exchange over the room code: CPace on ristretto255 (libsodium's group operations).
//
// Why CPace and not SPAKE2: SPAKE2 needs two fixed group elements M and N whose discrete
// logarithms nobody may know; whoever made them badly (or on purpose) can test every code
// offline. CPace hashes the code into the generator itself, so there is no such constant to
// trust, each side sends one element and does one scalar multiplication, and ristretto255
// gives a prime-order group without cofactor checks. Either way an eavesdropper or the relay
// learns nothing that lets it test a guess offline: each guess costs a run against a live peer.
//
// Roles: the client speaks first (it knows the therapist is waiting), so it is CPace's
// initiator and chooses the session id. Three messages on the room's subjects:
//   client -> therapist  hello:  session id (16) | client's element (32)
//   therapist -> client  reply:  therapist's element (32) | therapist's confirmation (32)
//   client -> therapist  finish: client's confirmation (32)
// Each side checks the other's confirmation, so a wrong code fails on both sides: when the
// reply does not check out, the client sends a one-byte abort in place of its finish, so the
// therapist learns it too (and, if that is lost, never opens the session without a finish).

#include "remote/RoomCode.h"
#include "remote/Sodium.h"

#include <optional>
#include <string>

enum class TRole : unsigned char { Therapist = 'T', Client = 'C' };

inline constexpr std::size_t SessionKeyBytes = 32;

// What a finished exchange gives one side.
struct TSessionKeys {
    TRole Self = TRole::Client;
    TSecret<SessionKeyBytes> Send;    // this side's messages
    TSecret<SessionKeyBytes> Receive; // the other side's
    // The subject root for the session after the exchange: drawn from the shared key, so the
    // relay cannot link it to the nameplate and nobody else can find it.
    std::string Room;
};

enum class THandshakeState { Waiting, Done, Failed };

class TRoomHandshake {
public:
    TRoomHandshake(TRole role, const TRoomCode& code);
    ~TRoomHandshake();
    TRoomHandshake(const TRoomHandshake&) = delete;
    TRoomHandshake& operator=(const TRoomHandshake&) = delete;

    // The client's hello; empty for the therapist, who answers instead.
    std::string Start();
    // The other side's next message; returns this side's answer ("" when none is due). Anything
    // out of turn, malformed or not proving the code fails the exchange for good: a code is
    // single use.
    std::string Take(std::string_view message);

    THandshakeState State() const { return FState; }
    // Only once Done.
    std::optional<TSessionKeys> Keys() const;

private:
    std::string TakeHello(std::string_view message);
    std::string TakeReply(std::string_view message);
    std::string TakeFinish(std::string_view message);
    void MakeOwnElement();
    bool MakeSharedKey(TByteView peerElement);
    std::array<unsigned char, 32> Confirmation(TRole role) const;
    bool CheckConfirmation(TRole role, TByteView tag) const;
    std::string Fail();

    TRole FRole;
    std::string FCode;
    std::string FChannel;
    std::array<unsigned char, 16> FSessionId{};
    TSecret<crypto_core_ristretto255_SCALARBYTES> FScalar;
    std::array<unsigned char, crypto_core_ristretto255_BYTES> FOwnElement{};
    TSecret<64> FIntermediateKey;
    THandshakeState FState = THandshakeState::Waiting;
    int FStep = 0; // messages handled so far
};
