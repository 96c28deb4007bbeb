#pragma once

// How far the client's clock is from the therapist's, from heartbeat round trips, as NTP does
// it: each exchange gives four timestamps, and the exchanges with the shortest round trips are
// the ones whose two legs were most nearly equal, so only those few are believed.

#include <cstdint>
#include <optional>
#include <vector>

// Microseconds: Sent and Received on this side's clock, the other two on the peer's.
struct TClockSample {
    std::int64_t Sent = 0;
    std::int64_t PeerReceived = 0;
    std::int64_t PeerSent = 0;
    std::int64_t Received = 0;

    std::int64_t RoundTrip() const { return (Received - Sent) - (PeerSent - PeerReceived); }
    // The peer's clock minus this side's, if both legs took as long.
    std::int64_t Offset() const { return ((PeerReceived - Sent) + (PeerSent - Received)) / 2; }
};

class TClockOffset {
public:
    static constexpr std::size_t Window = 32; // the latest samples considered
    static constexpr std::size_t Kept = 4;    // of those, the shortest round trips believed

    // A sample with a negative round trip or a peer that answered before it was asked is
    // impossible on sane clocks and is left out.
    void Add(const TClockSample& sample);
    // Peer's clock minus this side's: the median offset of the kept samples.
    std::optional<std::int64_t> Offset() const;
    // The latest sample's round trip, for the link's display.
    std::optional<std::int64_t> LastRoundTrip() const;

private:
    std::vector<TClockSample> FSamples; // a ring of the latest Window
    std::size_t FNext = 0;
    std::optional<std::int64_t> FLastRoundTrip;
};
