// The schema is the only thing a peer's program can make this one act on, so every message
// that is not exactly what this version sends is refused whole.
#include "remote/RemoteMessage.h"

#include "lightbar/Layout.h"
#include "lightbar/Session.h"

#include <gtest/gtest.h>

namespace {

// A valid state close to its edges: 29 is the last index in a row of 30, and SweepStart is too
// large for 32 bits, so a field stored too narrow would not survive the round trip.
const TClientLamp Running{.Running = true,
                          .Color = 2,
                          .Count = 30,
                          .LampIndex = 29,
                          .StepMicroseconds = 16'667,
                          .SweepStart = 86'400'000'000,
                          .Passes = 12,
                          .ElapsedMilliseconds = 95'000,
                          .Sets = 3};

TEST(RemoteMessage, EveryKindSurvivesTheRoundTripAtItsLimits)
{
    // The ends of the allowed ranges, to catch a decoder that is one too strict. Zero is a legal
    // value for both limits, while speed and volume start at 1.
    const std::vector<TRemoteMessage> messages = {TStartCommand{},
                                                  TStopCommand{},
                                                  TSpeedCommand{1},
                                                  TSpeedCommand{SpeedLevelCount},
                                                  TColorCommand{LampColorCount - 1},
                                                  TCountCommand{MinLampCount},
                                                  TCountCommand{MaxRemoteLampCount},
                                                  TSoundCommand{true, MaxTonePitch, MaxToneVolume},
                                                  TSoundCommand{false, MinTonePitch, 1},
                                                  TLimitsCommand{MaxPassesPerSet, MaxSetSeconds},
                                                  TLimitsCommand{0, 0},
                                                  Running,
                                                  THeartbeat{.Sent = INT64_MAX, .EchoSent = 1, .EchoReceived = 0}};
    for (const TRemoteMessage& message : messages) {
        // Several entries share a kind, so the trace narrows a failure to the kind, not to the
        // exact entry.
        SCOPED_TRACE(message.index());
        const std::string bytes = EncodeRemoteMessage(message);
        // The version is the first byte, so a reader can tell a foreign schema before it
        // interprets anything else.
        EXPECT_EQ(bytes[0], char(RemoteSchemaVersion));
        EXPECT_LE(bytes.size(), 40u);
        EXPECT_EQ(DecodeRemoteMessage(bytes), message);
    }
}

TEST(RemoteMessage, RefusesAnythingElse)
{
    // The altered samples below start from valid encodings and differ in one byte, so that byte
    // alone must be the reason for the refusal.
    const std::string speed = EncodeRemoteMessage(TSpeedCommand{5});
    const std::string state = EncodeRemoteMessage(Running);
    std::string laterVersion = speed;
    laterVersion[0] = char(RemoteSchemaVersion + 1);
    std::string lampOutsideRow = state;
    lampOutsideRow[6] = char(30); // LampIndex 30 of 30 lamps
    std::string notABool = state;
    // Byte 2 is the first after version and kind, here the Running flag. Taking 2 as true would
    // let two different byte strings mean the same message.
    notABool[2] = 2;
    // The explicit length in the kind samples is needed because a plain literal would end at the
    // zero byte. The out-of-range values go through the encoder, and it is the decoder's answer to
    // the result that is checked. The long sample is a valid message with one byte too many, so
    // trailing data is refused as well.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"empty", ""},
        {"version alone", speed.substr(0, 1)},
        {"later version", laterVersion},
        {"kind zero", std::string("\x01\x00", 2)},
        {"unknown kind", std::string("\x01\x7f", 2)},
        {"short", state.substr(0, state.size() - 1)},
        {"long", speed + '\0'},
        {"speed zero", EncodeRemoteMessage(TSpeedCommand{0})},
        {"speed above the gauge", EncodeRemoteMessage(TSpeedCommand{SpeedLevelCount + 1})},
        {"no such colour", EncodeRemoteMessage(TColorCommand{LampColorCount})},
        {"too few lamps", EncodeRemoteMessage(TCountCommand{MinLampCount - 1})},
        {"pitch too low", EncodeRemoteMessage(TSoundCommand{true, MinTonePitch - 1, 50})},
        {"silent volume", EncodeRemoteMessage(TSoundCommand{true, 500, 0})},
        {"negative passes", EncodeRemoteMessage(TLimitsCommand{-1, 0})},
        {"lamp outside the row", lampOutsideRow},
        {"bool of two", notABool},
        {"negative clock", EncodeRemoteMessage(THeartbeat{-1, 0, 0})},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(DecodeRemoteMessage(bytes), std::nullopt);
    }
}

} // namespace
