// The relay client's parser sees whatever the network delivers: frames split anywhere, several
// in one read, garbage, and frames far larger than announced or allowed.
#include "remote/NatsCodec.h"

#include <gtest/gtest.h>

namespace {

struct TParsed {
    std::vector<TNatsFrame> Frames;
    TNatsError Error = TNatsError::None;
};

// Each Feed appends to the same frame list, while the error is overwritten by the last call. That
// loses nothing, because a parser that has failed keeps returning its first error. The chunk must
// be above zero or the loop would never advance.
TParsed ParseInChunks(std::string_view stream, std::size_t chunk, TNatsLimits limits = {})
{
    TNatsParser parser(limits);
    TParsed parsed;
    for (std::size_t at = 0; at < stream.size(); at += chunk)
        parsed.Error = parser.Feed(stream.substr(at, chunk), parsed.Frames);
    return parsed;
}

// Takes the subject, the subscription number, the reply subject (empty if there is none) and the
// payload, in that order.
const auto Msg = TNatsFrame::Msg;
TNatsFrame Of(TNatsKind kind, std::string body = {})
{
    return TNatsFrame::Of(kind, std::move(body));
}

struct TServerCase {
    const char* Name;
    std::string Stream;
    std::vector<TNatsFrame> Frames;
    TNatsError Error = TNatsError::None;
};

// Frames completed before a fault are still expected. Sizes count raw bytes: the 13 of the nested
// payload are "PING" and "MSG a" with their CRLFs, so neither may be read as a frame. The binary
// stream states its length, 28, because a plain literal would end at the NUL. In the last case a
// lone line feed ends no line, so the PINGs yield no frames and everything counts as one overlong
// line.
const std::vector<TServerCase> ServerCases = {
    {"info", "INFO {\"max_payload\":4096}\r\n", {Of(TNatsKind::Info, "{\"max_payload\":4096}")}},
    {"ping pong ok", "PING\r\nPONG\r\n+OK\r\n", {Of(TNatsKind::Ping), Of(TNatsKind::Pong), Of(TNatsKind::Ok)}},
    {"lower case and tabs", "ping\r\nmsg\ta.b  7 3\r\nabc\r\n", {Of(TNatsKind::Ping), Msg("a.b", "7", "", "abc")}},
    {"msg with reply", "MSG vl.x.c 1 _INBOX.9 5\r\nhello\r\n", {Msg("vl.x.c", "1", "_INBOX.9", "hello")}},
    {"payload holding a frame",
     "MSG s 1 13\r\nPING\r\nMSG a\r\n\r\nPONG\r\n",
     {Msg("s", "1", "", "PING\r\nMSG a\r\n"), Of(TNatsKind::Pong)}},
    {"empty and binary payloads",
     std::string("MSG s 1 0\r\n\r\nMSG s 1 2\r\n\0\xff\r\n", 28),
     {Msg("s", "1", "", ""), Msg("s", "1", "", std::string("\0\xff", 2))}},
    {"err quoted",
     "-ERR 'Permissions Violation for Subscription to \"x\"'\r\n",
     {Of(TNatsKind::Err, "Permissions Violation for Subscription to \"x\"")}},
    {"frames before garbage kept", "PONG\r\nHELLO\r\nPING\r\n", {Of(TNatsKind::Pong)}, TNatsError::UnknownOperation},
    {"empty line", "\r\n", {}, TNatsError::UnknownOperation},
    {"ping with argument", "PING now\r\n", {}, TNatsError::MalformedFrame},
    {"info without json", "INFO\r\n", {}, TNatsError::MalformedFrame},
    {"msg missing sid", "MSG s 3\r\nabc\r\n", {}, TNatsError::MalformedFrame},
    {"msg too many fields", "MSG s 1 r x 3\r\nabc\r\n", {}, TNatsError::MalformedFrame},
    {"msg size not a number", "MSG s 1 -3\r\n", {}, TNatsError::MalformedFrame},
    {"msg size overflows", "MSG s 1 99999999999999999999999\r\n", {}, TNatsError::MalformedFrame},
    {"payload longer than announced", "MSG s 1 2\r\nabc\r\n", {}, TNatsError::MalformedFrame},
    {"payload too large", "MSG s 1 65537\r\n", {}, TNatsError::PayloadTooLarge},
    {"line too long", std::string(5000, 'P'), {}, TNatsError::LineTooLong},
    {"bare line feeds", "PING\nPING\n" + std::string(4100, 'x'), {}, TNatsError::LineTooLong},
};

TEST(NatsParser, ServerLinesWholeOrSplitAnywhere)
{
    for (const TServerCase& c : ServerCases) {
        // The whole stream at once, then pieces small enough to cut through keywords, sizes and
        // payloads; single bytes also part each CR from its LF.
        for (const std::size_t chunk : {c.Stream.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
            SCOPED_TRACE(std::string(c.Name) + ", chunks of " + std::to_string(chunk));
            const TParsed parsed = ParseInChunks(c.Stream, std::max<std::size_t>(chunk, 1));
            EXPECT_EQ(parsed.Frames, c.Frames);
            EXPECT_EQ(parsed.Error, c.Error);
        }
    }
}

TEST(NatsParser, AFaultIsFinal)
{
    TNatsParser parser;
    std::vector<TNatsFrame> frames;
    EXPECT_EQ(parser.Feed("BOGUS\r\n", frames), TNatsError::UnknownOperation);
    // After a fault the parser can't know where the next frame starts, so even a valid PING gets
    // the old error and adds no frame.
    EXPECT_EQ(parser.Feed("PING\r\n", frames), TNatsError::UnknownOperation);
    EXPECT_TRUE(frames.empty());
}

TEST(NatsParser, OneHugeReadIsRefusedAtTheLimitNotAfterIt)
{
    // A payload within limits split over reads arrives whole; one past the limit fails as soon as
    // its header is read, before any of its bytes are held.
    const TNatsLimits limits{.MaxLine = 64, .MaxPayload = 1000};
    const std::string body(1000, 'z');
    // The stream is 14 + 1000 + 2 + 6 = 1022 bytes, so it takes four reads and the payload touches
    // all of them. The PING behind it shows that the parser found the payload's exact end.
    const TParsed fits = ParseInChunks("MSG s 1 1000\r\n" + body + "\r\nPING\r\n", 333, limits);
    ASSERT_EQ(fits.Frames.size(), 2u);
    EXPECT_EQ(fits.Frames[0].Body, body);
    EXPECT_EQ(ParseInChunks("MSG s 1 1001\r\n" + std::string(100'000, 'z'), 100'000, limits).Error,
              TNatsError::PayloadTooLarge);
    // With no CRLF in it, the whole read counts as one line, far beyond the 64 bytes allowed.
    EXPECT_EQ(ParseInChunks(std::string(10'000'000, 'z'), 10'000'000, limits).Error, TNatsError::LineTooLong);
}

TEST(NatsEncoder, FramesAsTheServerExpectsThem)
{
    // The announced 4 covers the NUL and the CRLF inside the payload. The total is 15 bytes of
    // header, 4 of payload and 2 of closing CRLF, hence 21.
    EXPECT_EQ(NatsPub("vl.ab.t", std::string("\0x\r\n", 4)), std::string("PUB vl.ab.t 4\r\n\0x\r\n\r\n", 21));
    EXPECT_EQ(NatsSub("vl.ab.c", "1"), "SUB vl.ab.c 1\r\n");
    EXPECT_EQ(NatsUnsub("1"), "UNSUB 1\r\n");
    // In the NATS protocol the optional count ends the subscription after that many messages.
    EXPECT_EQ(NatsUnsub("1", 5), "UNSUB 1 5\r\n");
    const std::string connect = NatsConnect({.Name = "vis\"lamp", .Version = "1.0", .Echo = false});
    EXPECT_EQ(connect.rfind("CONNECT {", 0), 0u);
    // A quote in the name has to be escaped, or it would end the JSON string early.
    EXPECT_NE(connect.find("\"name\":\"vis\\\"lamp\""), std::string::npos);
    EXPECT_NE(connect.find("\"echo\":false"), std::string::npos);
    EXPECT_EQ(connect.substr(connect.size() - 3), "}\r\n");
}

TEST(NatsEncoder, RefusesTokensThatWouldBreakTheFraming)
{
    // An empty token would leave a field out, a space or tab would add one, and a CRLF would end
    // the line and start a second command.
    for (const std::string_view bad : {"", "a b", "a\r\nPUB x 1", "a\tb", "a\x7f"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(NatsPub(bad, "x"), std::invalid_argument);
        EXPECT_THROW(NatsSub("ok", bad), std::invalid_argument);
    }
}

TEST(NatsInfo, MaxPayload)
{
    // The space after the colon is accepted. A missing or non-numeric value gives no limit at all,
    // which a caller can tell apart from a limit of zero.
    EXPECT_EQ(NatsInfoMaxPayload(R"({"server_id":"x","max_payload": 4096,"proto":1})"), 4096u);
    EXPECT_EQ(NatsInfoMaxPayload(R"({"server_id":"x"})"), std::nullopt);
    EXPECT_EQ(NatsInfoMaxPayload(R"({"max_payload":"big"})"), std::nullopt);
}

} // namespace
