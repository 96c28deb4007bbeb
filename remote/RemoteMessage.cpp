/*
 * Turns remote messages into bytes and back. Each kind has one Fields function listing its fields
 * with width and range; run with a TWriter it appends them, run with a TReader it fills and checks
 * them. Decoding goes from the two header bytes through DecodeKind, which picks the type, to
 * Consistent, which checks what a single field's range cannot.
 */
#include "remote/RemoteMessage.h"

#include "lightbar/Layout.h"
#include "lightbar/Session.h"

#include <limits>

namespace {

constexpr std::int64_t MaxStepMicroseconds = 1'000'000;
constexpr std::int64_t Forever = std::numeric_limits<std::int64_t>::max();

// Writes each field in the width given; the range is the reader's business.
class TWriter {
public:
    std::string Bytes;

    // The unnamed range parameters keep the signature equal to TReader's. The low byte goes first:
    // 440 in width 2 is written as B8 01.
    template <class T>
    void Field(const T& value, int width, std::int64_t, std::int64_t)
    {
        const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
        for (int k = 0; k < width; ++k)
            Bytes += char((bits >> (8 * k)) & 0xff);
    }
};

// Reads each field and checks it against its range; any fault makes the message invalid.
class TReader {
public:
    explicit TReader(std::string_view bytes) : FRest(bytes) {}

    template <class T>
    void Field(T& value, int width, std::int64_t least, std::int64_t most)
    {
        // Too few bytes leave the value as it was. FValid is not set back to true, so later fields
        // cannot rescue the message.
        if (FRest.size() < std::size_t(width)) {
            FValid = false;
            return;
        }
        std::uint64_t bits = 0;
        for (int k = 0; k < width; ++k)
            bits |= std::uint64_t(static_cast<unsigned char>(FRest[std::size_t(k)])) << (8 * k);
        FRest.remove_prefix(std::size_t(width));
        const auto number = width == 8 ? static_cast<std::int64_t>(bits) : std::int64_t(bits);
        // An 8-byte field with its top bit set turns negative here and fails its least value of 0.
        FValid = FValid && number >= least && number <= most;
        value = static_cast<T>(number);
    }
    // Bytes left over are a fault too, which fixes each kind's length.
    bool Valid() const { return FValid && FRest.empty(); }

private:
    std::string_view FRest;
    bool FValid = true;
};

// One description per message serves both directions, so the two cannot drift apart.
template <class A>
void Fields(A&, TStartCommand&)
{}
template <class A>
void Fields(A&, TStopCommand&)
{}
template <class A>
void Fields(A& a, TSpeedCommand& m)
{
    a.Field(m.Level, 1, 1, SpeedLevelCount);
}
template <class A>
void Fields(A& a, TColorCommand& m)
{
    a.Field(m.Color, 1, 0, LampColorCount - 1);
}
template <class A>
void Fields(A& a, TCountCommand& m)
{
    a.Field(m.Count, 2, MinLampCount, MaxRemoteLampCount);
}

template <class A>
void Fields(A& a, TSoundCommand& m)
{
    // Any byte but 0 or 1 is refused; the cast to bool would otherwise take 2 as true.
    a.Field(m.On, 1, 0, 1);
    a.Field(m.Pitch, 2, MinTonePitch, MaxTonePitch);
    a.Field(m.Volume, 1, 1, MaxToneVolume);
}

template <class A>
void Fields(A& a, TLimitsCommand& m)
{
    a.Field(m.Passes, 4, 0, MaxPassesPerSet);
    a.Field(m.Seconds, 4, 0, MaxSetSeconds);
}

template <class A>
void Fields(A& a, TClientLamp& m)
{
    a.Field(m.Running, 1, 0, 1);
    a.Field(m.Color, 1, 0, LampColorCount - 1);
    a.Field(m.Count, 2, MinLampCount, MaxRemoteLampCount);
    // The bound here is the largest row's, since a field's range is fixed; Consistent compares the
    // index with the actual count. Index 7 in a row of 5 passes here and fails there.
    a.Field(m.LampIndex, 2, 0, MaxRemoteLampCount - 1);
    a.Field(m.StepMicroseconds, 4, 1, MaxStepMicroseconds);
    a.Field(m.SweepStart, 8, 0, Forever);
    a.Field(m.Passes, 4, 0, std::numeric_limits<std::int32_t>::max());
    a.Field(m.ElapsedMilliseconds, 8, 0, Forever);
    a.Field(m.Sets, 4, 0, std::numeric_limits<std::int32_t>::max());
}

template <class A>
void Fields(A& a, THeartbeat& m)
{
    a.Field(m.Sent, 8, 0, Forever);
    a.Field(m.EchoSent, 8, 0, Forever);
    a.Field(m.EchoReceived, 8, 0, Forever);
}

bool Consistent(const TRemoteMessage& message)
{
    const auto* state = std::get_if<TClientLamp>(&message);
    return !state || state->LampIndex < state->Count;
}

// Steps through the variant's types at compile time until Index equals kind; nothing is read
// before the match. A kind past the last type ends in the empty result.
template <std::size_t Index = 0>
std::optional<TRemoteMessage> DecodeKind(std::size_t kind, TReader& reader)
{
    if constexpr (Index < std::variant_size_v<TRemoteMessage>) {
        if (kind != Index)
            return DecodeKind<Index + 1>(kind, reader);
        std::variant_alternative_t<Index, TRemoteMessage> message;
        Fields(reader, message);
        if (!reader.Valid())
            return std::nullopt;
        return TRemoteMessage(message);
    } else {
        return std::nullopt;
    }
}

} // namespace

std::string EncodeRemoteMessage(const TRemoteMessage& message)
{
    TWriter writer;
    // Ranges are not checked on writing: a value outside its range is sent and then refused by the
    // reader.
    writer.Bytes += char(RemoteSchemaVersion);
    writer.Bytes += char(message.index() + 1);
    // The message is copied because Fields takes a reference it may write to, as the reader needs.
    std::visit([&writer](auto fields) { Fields(writer, fields); }, message);
    return writer.Bytes;
}

std::optional<TRemoteMessage> DecodeRemoteMessage(std::string_view bytes)
{
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != RemoteSchemaVersion || bytes[1] == 0)
        return std::nullopt;
    TReader reader(bytes.substr(2));
    // Kind bytes count from 1 and variant positions from 0, so byte 3 is position 2,
    // TSpeedCommand.
    std::optional<TRemoteMessage> message = DecodeKind(static_cast<unsigned char>(bytes[1]) - 1u, reader);
    if (message && !Consistent(*message))
        return std::nullopt;
    return message;
}
