/*
 * Encodes a client's NATS frames and parses the server's stream from chunks of any size. Feed tops
 * up FPending and calls ParseOne until it makes no more progress. ParseOne has two modes: without
 * FMessage it looks for a line, and with it, it waits for the payload that the last MSG header
 * announced. Any fault goes through Fail, which stops the parser for good. The encoders keep no
 * state and check subjects and sids before putting them on a line.
 */
#include "remote/NatsCodec.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A run of blanks counts as one separator, so no field is empty. The views point into the line and
// are valid only as long as it is.
std::vector<std::string_view> SplitFields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at > start)
            fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// What follows the operation's name, leading blanks dropped.
std::string_view RestAfterOperation(std::string_view line)
{
    std::size_t at = 0;
    while (at < line.size() && !IsBlank(line[at]))
        ++at;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return line.substr(at);
}

// Only the field is folded to upper case, so name must be given in capitals: "ping" matches
// "PING".
bool SameOperation(std::string_view field, std::string_view name)
{
    return std::ranges::equal(field, name,
                              [](char a, char b) { return (a >= 'a' && a <= 'z' ? char(a - 'a' + 'A') : a) == b; });
}

// The whole text must be a decimal number: "12x", "-1", an empty text and a value too large for
// size_t all give nothing.
std::optional<std::size_t> ParseSize(std::string_view text)
{
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string_view Unquoted(std::string_view text)
{
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'')
        return text.substr(1, text.size() - 2);
    return text;
}

// A subject or sid that cannot end a field early or start a new line.
std::string_view CheckedToken(std::string_view token)
{
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
    // refused as control characters.
    const bool framingSafe = !token.empty()
        && std::ranges::none_of(token, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; });
    if (!framingSafe)
        throw std::invalid_argument("a NATS subject or sid must be non-empty and without blanks");
    return token;
}

std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            constexpr char Hex[] = "0123456789abcdef";
            quoted += "\\u00";
            quoted += Hex[(c >> 4) & 0xf];
            quoted += Hex[c & 0xf];
        } else {
            quoted += c;
        }
    }
    return quoted + '"';
}

} // namespace

TNatsFrame TNatsFrame::Of(TNatsKind kind, std::string body)
{
    TNatsFrame frame;
    frame.Kind = kind;
    frame.Body = std::move(body);
    return frame;
}

TNatsFrame TNatsFrame::Msg(std::string subject, std::string sid, std::string replyTo, std::string body)
{
    TNatsFrame frame = Of(TNatsKind::Msg, std::move(body));
    frame.Subject = std::move(subject);
    frame.Sid = std::move(sid);
    frame.ReplyTo = std::move(replyTo);
    return frame;
}

TNatsParser::TNatsParser(TNatsLimits limits) : FLimits(limits)
{}

TNatsError TNatsParser::Feed(std::string_view bytes, std::vector<TNatsFrame>& frames)
{
    while (FError == TNatsError::None) {
        // Never more than the frame in progress can need: memory stays bounded by the limits.
        const std::size_t capacity = FMessage ? FPayloadSize + LineEnd.size() : FLimits.MaxLine + LineEnd.size();
        // A 5-byte payload needs 7 bytes with its CRLF, so with 3 pending at most 4 are taken. The
        // inner min keeps the unsigned subtraction from wrapping.
        const std::size_t take = std::min(bytes.size(), capacity - std::min(capacity, FPending.size()));
        FPending.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        bool parsed = false;
        // One chunk can complete several frames. A MSG header also counts as progress though it
        // adds no frame, so a payload right behind it is taken in the next round.
        while (ParseOne(frames))
            parsed = true;
        // The second condition ends the loop if a round neither took bytes nor parsed anything,
        // which would otherwise repeat forever.
        if (bytes.empty() || (take == 0 && !parsed))
            break;
    }
    return FError;
}

bool TNatsParser::ParseOne(std::vector<TNatsFrame>& frames)
{
    if (FError != TNatsError::None)
        return false;
    if (FMessage)
        return TakePayload(frames);
    const std::size_t end = FPending.find(LineEnd);
    if (end == std::string::npos || end > FLimits.MaxLine) {
        // A line of exactly MaxLine bytes is allowed, and its CRLF would be complete at MaxLine +
        // 2 bytes, 4098 by default. Holding that many without a line end therefore proves the line
        // too long.
        if (end != std::string::npos || FPending.size() >= FLimits.MaxLine + LineEnd.size())
            return Fail(TNatsError::LineTooLong);
        return false;
    }
    // A copy, because the erase below would pull the text from under the views that ParseLine
    // makes.
    const std::string line = FPending.substr(0, end);
    FPending.erase(0, end + LineEnd.size());
    return ParseLine(line, frames);
}

bool TNatsParser::ParseLine(std::string_view line, std::vector<TNatsFrame>& frames)
{
    const std::vector<std::string_view> fields = SplitFields(line);
    if (fields.empty())
        return Fail(TNatsError::UnknownOperation);
    const std::string_view operation = fields.front();
    if (SameOperation(operation, "MSG"))
        return ParseMsgHeader(fields);
    if (SameOperation(operation, "INFO") || SameOperation(operation, "-ERR")) {
        const bool info = SameOperation(operation, "INFO");
        const std::string_view rest = RestAfterOperation(line);
        // INFO must carry its JSON, while an -ERR without a text is accepted as an empty message.
        if (info && rest.empty())
            return Fail(TNatsError::MalformedFrame);
        frames.push_back(
            TNatsFrame::Of(info ? TNatsKind::Info : TNatsKind::Err, std::string(info ? rest : Unquoted(rest))));
        return true;
    }
    constexpr std::pair<std::string_view, TNatsKind> Bare[] = {{"PING", TNatsKind::Ping},
                                                               {"PONG", TNatsKind::Pong},
                                                               {"+OK", TNatsKind::Ok}};
    for (const auto& [name, kind] : Bare) {
        if (SameOperation(operation, name)) {
            if (fields.size() != 1)
                return Fail(TNatsError::MalformedFrame);
            frames.push_back(TNatsFrame::Of(kind));
            return true;
        }
    }
    return Fail(TNatsError::UnknownOperation);
}

// MSG <subject> <sid> [reply-to] <#bytes>
bool TNatsParser::ParseMsgHeader(const std::vector<std::string_view>& fields)
{
    // The size is the last field either way: "MSG a 1 5" has no reply subject, "MSG a 1 r 5" has
    // r.
    if (fields.size() != 4 && fields.size() != 5)
        return Fail(TNatsError::MalformedFrame);
    const std::optional<std::size_t> size = ParseSize(fields.back());
    if (!size)
        return Fail(TNatsError::MalformedFrame);
    // Refused on the announced size, before any of the payload is awaited.
    if (*size > FLimits.MaxPayload)
        return Fail(TNatsError::PayloadTooLarge);
    // Setting FMessage switches ParseOne to TakePayload, which uses FPayloadSize.
    FMessage = TNatsFrame::Msg(std::string(fields[1]), std::string(fields[2]),
                               fields.size() == 5 ? std::string(fields[3]) : std::string(), {});
    FPayloadSize = *size;
    return true;
}

// The payload is cut by its length, not by searching for a line end, so it may itself contain
// CRLF.
bool TNatsParser::TakePayload(std::vector<TNatsFrame>& frames)
{
    if (FPending.size() < FPayloadSize + LineEnd.size())
        return false;
    if (std::string_view(FPending).substr(FPayloadSize, LineEnd.size()) != LineEnd)
        return Fail(TNatsError::MalformedFrame);
    FMessage->Body = FPending.substr(0, FPayloadSize);
    FPending.erase(0, FPayloadSize + LineEnd.size());
    frames.push_back(std::move(*FMessage));
    FMessage.reset();
    return true;
}

// Returns false so that a parsing step can fail and stop the loop in one statement. Frames already
// handed to the caller stay there.
bool TNatsParser::Fail(TNatsError error)
{
    FError = error;
    FPending.clear();
    FPending.shrink_to_fit();
    FMessage.reset();
    return false;
}

std::string NatsConnect(const TNatsConnectOptions& options)
{
    return "CONNECT {\"verbose\":false,\"pedantic\":false,\"tls_required\":false,\"lang\":\"cpp\",\"protocol\":1,"
           "\"headers\":false,\"name\":"
        + JsonString(options.Name) + ",\"version\":" + JsonString(options.Version)
        + ",\"echo\":" + (options.Echo ? "true" : "false") + "}\r\n";
}

// The byte count frames the payload, so it needs no escaping: subject "a" with "hi" gives "PUB a
// 2", CRLF, "hi", CRLF.
std::string NatsPub(std::string_view subject, std::string_view payload)
{
    std::string frame = "PUB ";
    frame += CheckedToken(subject);
    frame += ' ' + std::to_string(payload.size()) + "\r\n";
    frame += payload;
    return frame + "\r\n";
}

std::string NatsSub(std::string_view subject, std::string_view sid)
{
    return "SUB " + std::string(CheckedToken(subject)) + ' ' + std::string(CheckedToken(sid)) + "\r\n";
}

std::string NatsUnsub(std::string_view sid, std::optional<std::uint32_t> afterMessages)
{
    std::string frame = "UNSUB " + std::string(CheckedToken(sid));
    // With a count, the server ends the subscription itself after that many messages.
    if (afterMessages)
        frame += ' ' + std::to_string(*afterMessages);
    return frame + "\r\n";
}

std::string NatsPing()
{
    return "PING\r\n";
}
std::string NatsPong()
{
    return "PONG\r\n";
}

// Searches the text for the first such key instead of parsing the JSON: from
// "max_payload":1048576, it reads the digits up to the comma. A value that does not start with a
// digit leaves ParseSize an empty text, hence no result.
std::optional<std::size_t> NatsInfoMaxPayload(std::string_view infoJson)
{
    constexpr std::string_view Key = "\"max_payload\"";
    const std::size_t at = infoJson.find(Key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = infoJson.substr(at + Key.size());
    while (!rest.empty() && (IsBlank(rest.front()) || rest.front() == ':'))
        rest.remove_prefix(1);
    const std::size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    return ParseSize(rest.substr(0, digits));
}
