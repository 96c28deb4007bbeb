#pragma once

// NATS's text protocol, the part a client of one relay needs: what it sends (CONNECT, PUB, SUB,
// UNSUB, PING, PONG) and what the server sends back (INFO, MSG, PING, PONG, +OK, -ERR). No I/O:
// the transport feeds the parser whatever bytes arrived and sends what the encoder returns.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TNatsKind { Info, Msg, Ping, Pong, Ok, Err };

struct TNatsFrame {
    static TNatsFrame Of(TNatsKind kind, std::string body = {});
    static TNatsFrame Msg(std::string subject, std::string sid, std::string replyTo, std::string body);

    TNatsKind Kind = TNatsKind::Ping;
    std::string Subject; // MSG
    std::string Sid;     // MSG
    std::string ReplyTo; // MSG, empty without one
    std::string Body;    // MSG's payload, INFO's JSON, -ERR's message without its quotes

    friend bool operator==(const TNatsFrame&, const TNatsFrame&) = default;
};

enum class TNatsError {
    None,
    LineTooLong,     // no line end within the line limit
    PayloadTooLarge, // a MSG announcing more than the payload limit
    UnknownOperation,
    MalformedFrame, // a known operation with wrong arguments, or a payload not followed by CRLF
};

struct TNatsLimits {
    std::size_t MaxLine = 4096;
    std::size_t MaxPayload = 64 * 1024;
};

// Fed arbitrary chunks of the server's stream. It holds at most one line and one payload, so
// whatever the server sends, memory stays bounded. The first fault is final: the stream has no
// point after garbage where framing can be trusted again, so the connection must be dropped.
class TNatsParser {
public:
    explicit TNatsParser(TNatsLimits limits = {});

    // Appends the frames completed by these bytes; returns the fault, if any (then, and ever
    // after, nothing more is parsed).
    TNatsError Feed(std::string_view bytes, std::vector<TNatsFrame>& frames);
    TNatsError Error() const { return FError; }

private:
    // Parses what FPending holds; false when it needs more bytes or failed.
    bool ParseOne(std::vector<TNatsFrame>& frames);
    bool ParseLine(std::string_view line, std::vector<TNatsFrame>& frames);
    bool ParseMsgHeader(const std::vector<std::string_view>& fields);
    bool TakePayload(std::vector<TNatsFrame>& frames);
    bool Fail(TNatsError error);

    TNatsLimits FLimits;
    std::string FPending;
    std::optional<TNatsFrame> FMessage; // a MSG whose payload is still arriving
    std::size_t FPayloadSize = 0;
    TNatsError FError = TNatsError::None;
};

struct TNatsConnectOptions {
    std::string Name = "vislamp";
    std::string Version;
    bool Echo = false; // a client never needs its own messages back
};

// Each returns one whole frame. Subjects and sids are the program's own; one that could break
// the framing (empty, or with white space or control bytes) throws std::invalid_argument.
std::string NatsConnect(const TNatsConnectOptions& options);
std::string NatsPub(std::string_view subject, std::string_view payload);
std::string NatsSub(std::string_view subject, std::string_view sid);
std::string NatsUnsub(std::string_view sid, std::optional<std::uint32_t> afterMessages = {});
std::string NatsPing();
std::string NatsPong();

// The server's max_payload from its INFO JSON, when it names one.
std::optional<std::size_t> NatsInfoMaxPayload(std::string_view infoJson);
