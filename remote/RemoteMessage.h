#pragma once

// What a session's two programs say to each other inside the secure channel: the therapist's
// commands (those of the control window), the client's lamp state, and heartbeats both ways.
// Binary and small: version (1) | kind (1) | the kind's fields, little-endian, fixed length.
// Parsing is strict: another version, an unknown kind, a wrong length or a value out of its
// range rejects the whole message, so a peer of a newer version is refused, not misread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

inline constexpr std::uint8_t RemoteSchemaVersion = 1;
// The most lamps a client's row may hold (an 8K screen at the smallest pitch holds fewer).
inline constexpr int MaxRemoteLampCount = 1000;
inline constexpr int MaxSetSeconds = 24 * 60 * 60;
inline constexpr int MaxToneVolume = 100;

struct TStartCommand {
    friend bool operator==(const TStartCommand&, const TStartCommand&) = default;
};
struct TStopCommand {
    friend bool operator==(const TStopCommand&, const TStopCommand&) = default;
};
struct TSpeedCommand {
    int Level = 1; // 1..SpeedLevelCount
    friend bool operator==(const TSpeedCommand&, const TSpeedCommand&) = default;
};
struct TColorCommand {
    int Color = 0; // an index into LampColors
    friend bool operator==(const TColorCommand&, const TColorCommand&) = default;
};
struct TCountCommand {
    int Count = 0; // MinLampCount..MaxRemoteLampCount; the client keeps it to what fits its screen
    friend bool operator==(const TCountCommand&, const TCountCommand&) = default;
};
struct TSoundCommand {
    bool On = false;
    int Pitch = 0;  // Hz, MinTonePitch..MaxTonePitch
    int Volume = 0; // 1..MaxToneVolume
    friend bool operator==(const TSoundCommand&, const TSoundCommand&) = default;
};
struct TLimitsCommand {
    int Passes = 0;  // 0 (none)..MaxPassesPerSet
    int Seconds = 0; // 0 (none)..MaxSetSeconds
    friend bool operator==(const TLimitsCommand&, const TLimitsCommand&) = default;
};
// The client's lamp, enough for the therapist to draw it on the client's time.
struct TClientLamp {
    bool Running = false;
    int Color = 0;
    int Count = 0;
    int LampIndex = 0;                 // below Count
    std::int64_t StepMicroseconds = 0; // one step's period, 1 s at most
    std::int64_t SweepStart = 0;       // when the sweep began, on the client's clock (microseconds)
    int Passes = 0;
    std::int64_t ElapsedMilliseconds = 0;
    int Sets = 0;
    friend bool operator==(const TClientLamp&, const TClientLamp&) = default;
};
// Both ways, every second or so: the sender's clock now, and the last heartbeat it took from
// the other side (that one's Sent, and when it arrived here), which closes one NTP exchange.
struct THeartbeat {
    std::int64_t Sent = 0;
    std::int64_t EchoSent = 0; // 0 until one has arrived
    std::int64_t EchoReceived = 0;
    friend bool operator==(const THeartbeat&, const THeartbeat&) = default;
};

// The kind byte is the position here plus one: append new kinds, never reorder.
using TRemoteMessage = std::variant<TStartCommand, TStopCommand, TSpeedCommand, TColorCommand, TCountCommand,
                                    TSoundCommand, TLimitsCommand, TClientLamp, THeartbeat>;

std::string EncodeRemoteMessage(const TRemoteMessage& message);
std::optional<TRemoteMessage> DecodeRemoteMessage(std::string_view bytes);
