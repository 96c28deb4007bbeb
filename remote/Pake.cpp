/*
 * Runs a CPace key exchange over ristretto255, by which two sides that hold the same room code
 * reach the same key without sending the code. The client's Start sends a session id and its
 * element; TakeHello answers with the therapist's element and confirmation tag; TakeReply checks
 * that tag and returns the client's own, which TakeFinish checks. FStep and FState hold this
 * order, and Done and Failed are both final for Take. Keys gives nothing before Done.
 */
#include "remote/Pake.h"

#include <algorithm>

namespace {

constexpr std::size_t SessionIdBytes = 16;
constexpr std::size_t ElementBytes = crypto_core_ristretto255_BYTES;
// The messages are told apart by step and checked by length: hello 16 + 32 = 48 bytes, reply 32 +
// 32 = 64, finish 32.
constexpr std::size_t TagBytes = 32;
// Never a confirmation: it has the wrong length.
constexpr std::string_view AbortMessage{"\0", 1};

TRole Other(TRole role)
{
    return role == TRole::Client ? TRole::Therapist : TRole::Client;
}

// The view refers to the argument itself, not a copy, so the role must live as long as the view is
// used.
TByteView RoleBytes(const TRole& role)
{
    return {reinterpret_cast<const unsigned char*>(&role), 1};
}

template <std::size_t N>
TByteView View(const std::array<unsigned char, N>& bytes)
{
    return {bytes.data(), N};
}

} // namespace

TRoomHandshake::TRoomHandshake(TRole role, const TRoomCode& code)
    : FRole(role), FCode(code.Digits()), FChannel("vislamp/1 " + RoomSubjectRoot(code.Nameplate()))
{
    EnsureSodium();
}

TRoomHandshake::~TRoomHandshake()
{
    sodium_memzero(FCode.data(), FCode.size());
}

std::string TRoomHandshake::Start()
{
    // A second call returns nothing, so the session id and scalar are not replaced while a reply
    // to them is awaited.
    if (FRole != TRole::Client || FStep != 0)
        return {};
    randombytes_buf(FSessionId.data(), FSessionId.size());
    MakeOwnElement();
    FStep = 1;
    return std::string(AsText(View(FSessionId))) + std::string(AsText(View(FOwnElement)));
}

std::string TRoomHandshake::Take(std::string_view message)
{
    if (FState != THandshakeState::Waiting)
        return {};
    if (FRole == TRole::Therapist)
        return FStep == 0 ? TakeHello(message) : TakeFinish(message);
    // A client that has not called Start has no scalar to answer with, so an early message fails
    // the handshake.
    return FStep == 1 ? TakeReply(message) : Fail();
}

std::string TRoomHandshake::TakeHello(std::string_view message)
{
    if (message.size() != SessionIdBytes + ElementBytes)
        return Fail();
    // The session id must be in place before MakeOwnElement, which hashes it into the generator.
    std::copy_n(AsBytes(message).begin(), SessionIdBytes, FSessionId.begin());
    MakeOwnElement();
    if (!MakeSharedKey(AsBytes(message.substr(SessionIdBytes))))
        return Fail();
    FStep = 1;
    const auto tag = Confirmation(FRole);
    return std::string(AsText(View(FOwnElement))) + std::string(AsText(View(tag)));
}

std::string TRoomHandshake::TakeReply(std::string_view message)
{
    if (message.size() != ElementBytes + TagBytes || !MakeSharedKey(AsBytes(message.substr(0, ElementBytes))))
        return Fail();
    FStep = 2;
    // Different codes give different generators and so different keys, which shows here as a tag
    // that does not match.
    if (!CheckConfirmation(Other(FRole), AsBytes(message.substr(ElementBytes)))) {
        // Said out loud, so the therapist does not take the session for open.
        FState = THandshakeState::Failed;
        return std::string(AbortMessage);
    }
    FState = THandshakeState::Done;
    const auto tag = Confirmation(FRole);
    return std::string(AsText(View(tag)));
}

std::string TRoomHandshake::TakeFinish(std::string_view message)
{
    // The therapist is Done only once the client has proved that it holds the key. A wrong tag is
    // final, so one handshake allows one guess at the code.
    FState = message.size() == TagBytes && CheckConfirmation(Other(FRole), AsBytes(message)) ? THandshakeState::Done
                                                                                             : THandshakeState::Failed;
    FStep = 2;
    return {};
}

// The generator comes from the code, the channel and the session id; the element is a fresh
// scalar times it, so it reveals nothing about the code to anyone who does not hold the scalar.
void TRoomHandshake::MakeOwnElement()
{
    const auto generatorHash = DomainHash<crypto_core_ristretto255_HASHBYTES>(
        "CPaceRistretto255", {AsBytes(FCode), AsBytes(FChannel), View(FSessionId)});
    std::array<unsigned char, ElementBytes> generator{};
    crypto_core_ristretto255_from_hash(generator.data(), generatorHash.data());
    // A zero scalar cannot come from the random source in practice, and would fail below.
    crypto_core_ristretto255_scalar_random(FScalar.Bytes.data());
    if (crypto_scalarmult_ristretto255(FOwnElement.data(), FScalar.Bytes.data(), generator.data()) != 0)
        FState = THandshakeState::Failed;
}

// The intermediate key binds the shared point to the whole transcript, the client's part first.
bool TRoomHandshake::MakeSharedKey(TByteView peerElement)
{
    // MakeOwnElement reports failure only through FState, so it is checked here. The point check
    // reads 32 bytes, which both callers have ensured by the message length.
    if (FState != THandshakeState::Waiting || !crypto_core_ristretto255_is_valid_point(peerElement.data()))
        return false;
    TSecret<ElementBytes> shared;
    // Fails when the product is the identity: a peer that sent a crafted element learns nothing.
    if (crypto_scalarmult_ristretto255(shared.Bytes.data(), FScalar.Bytes.data(), peerElement.data()) != 0)
        return false;
    // Ordered by role, not by own and peer, because both sides must hash the same bytes.
    const bool client = FRole == TRole::Client;
    const TByteView clientElement = client ? View(FOwnElement) : peerElement;
    const TByteView therapistElement = client ? peerElement : View(FOwnElement);
    const TRole clientRole = TRole::Client;
    const TRole therapistRole = TRole::Therapist;
    FIntermediateKey.Bytes = DomainHash<64>("CPaceRistretto255_ISK",
                                            {View(FSessionId), View(shared.Bytes), clientElement, RoleBytes(clientRole),
                                             therapistElement, RoleBytes(therapistRole)});
    return true;
}

// The role is hashed in, so the two sides' tags differ and a side's own tag sent back to it does
// not pass.
std::array<unsigned char, 32> TRoomHandshake::Confirmation(TRole role) const
{
    return DomainHash<TagBytes>("vislamp confirmation", {RoleBytes(role)}, View(FIntermediateKey.Bytes));
}

bool TRoomHandshake::CheckConfirmation(TRole role, TByteView tag) const
{
    const auto expected = Confirmation(role);
    // The length is checked first because sodium_memcmp reads TagBytes from both; it compares in
    // constant time.
    return tag.size() == TagBytes && sodium_memcmp(expected.data(), tag.data(), TagBytes) == 0;
}

std::string TRoomHandshake::Fail()
{
    FState = THandshakeState::Failed;
    return {};
}

std::optional<TSessionKeys> TRoomHandshake::Keys() const
{
    if (FState != THandshakeState::Done)
        return std::nullopt;
    const TByteView key = View(FIntermediateKey.Bytes);
    const TRole other = Other(FRole);
    TSessionKeys keys;
    keys.Self = FRole;
    // The sender's role names the direction: the client's Send and the therapist's Receive both
    // hash the client's role, so they are equal.
    keys.Send.Bytes = DomainHash<SessionKeyBytes>("vislamp direction key", {RoleBytes(FRole)}, key);
    keys.Receive.Bytes = DomainHash<SessionKeyBytes>("vislamp direction key", {RoleBytes(other)}, key);
    // No role goes in here, so both sides arrive at the same room.
    keys.Room = "vl." + HexOf(View(DomainHash<16>("vislamp session subject", {}, key)));
    return keys;
}
