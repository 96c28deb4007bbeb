// Any bytes from the relay: as its text protocol, cut into reads anywhere; as a message inside
// the secure channel; as a key-exchange message. Nothing may crash or grow without bound, the
// parser must not depend on where the reads were cut, and the schema must be canonical (what it
// accepts, it writes back byte for byte).
#include "remote/NatsCodec.h"
#include "remote/Pake.h"
#include "remote/RemoteMessage.h"
#include "remote/RemoteSession.h"
#include "remote/SecureChannel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

struct TParsed {
    std::vector<TNatsFrame> Frames;
    TNatsError Error = TNatsError::None;
};

TParsed Parse(std::string_view stream, std::size_t chunk)
{
    TNatsParser parser({.MaxLine = 256, .MaxPayload = 1024});
    TParsed parsed;
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        parsed.Error = parser.Feed(stream.substr(at, chunk), parsed.Frames);
    return parsed;
}

void FuzzServerStream(std::uint8_t chunk, std::string_view stream)
{
    const TParsed whole = Parse(stream, stream.size() + 1);
    const TParsed split = Parse(stream, std::size_t(chunk % 16) + 1);
    Check(whole.Frames == split.Frames && whole.Error == split.Error, "frames depend on where reads were cut");
    for (const TNatsFrame& frame : whole.Frames)
        Check(frame.Body.size() <= 1024 || frame.Kind != TNatsKind::Msg, "payload over the limit");
}

void FuzzSchema(std::string_view bytes)
{
    if (const auto message = DecodeRemoteMessage(bytes))
        Check(EncodeRemoteMessage(*message) == bytes, "an accepted message is not written back the same");
}

TSessionKeys FixedKeys(TRole self)
{
    TSessionKeys keys;
    keys.Self = self;
    keys.Send.Bytes.fill(1);
    keys.Receive.Bytes.fill(2);
    keys.Room = "vl.00";
    return keys;
}

void FuzzChannel(std::string_view bytes)
{
    TSecureChannel channel(FixedKeys(TRole::Client));
    // Forging a tag is out of a fuzzer's reach; what matters is that no input crashes Open.
    Check(!channel.Open(bytes), "a forged message opened");
    TRoomHandshake therapist(TRole::Therapist, *TRoomCode::Parse("1234567890"));
    therapist.Take(bytes);
    therapist.Take(bytes);
    Check(therapist.State() != THandshakeState::Done, "a handshake finished without the code");

    // The same bytes arriving, twice, on every subject a session listens to.
    TRemoteSession session(TRole::Client, *TRoomCode::Parse("1234567890"));
    std::vector<TRelayOut> answers;
    for (int round = 0; round < 2; ++round)
        for (const std::string& subject : session.InboundSubjects())
            Check(!session.Receive({subject, std::string(bytes)}, 1'000'000, answers),
                  "a session took a made-up message");
    Check(session.State(1'000'000) != TLinkState::Up, "a session came up without the code");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: FuzzServerStream(data[0], rest); break;
    case 1: FuzzSchema(rest); break;
    default: FuzzChannel(rest); break;
    }
    return 0;
}
