/*
 * Keeps the latest valid clock samples in a ring and estimates the offset from the fastest few.
 */
#include "remote/ClockOffset.h"

#include <algorithm>

void TClockOffset::Add(const TClockSample& sample)
{
    if (sample.RoundTrip() < 0 || sample.PeerSent < sample.PeerReceived || sample.Received < sample.Sent)
        return;
    FLastRoundTrip = sample.RoundTrip();
    if (FSamples.size() < Window) {
        FSamples.push_back(sample);
        return;
    }
    // Once full, FNext is the oldest sample's place.
    FSamples[FNext] = sample;
    FNext = (FNext + 1) % Window;
}

std::optional<std::int64_t> TClockOffset::Offset() const
{
    if (FSamples.empty())
        return std::nullopt;
    // Sorts a copy, since FNext relies on the ring's order.
    std::vector<TClockSample> fastest = FSamples;
    const std::size_t kept = std::min(Kept, fastest.size());
    std::ranges::partial_sort(fastest, fastest.begin() + std::ptrdiff_t(kept), {}, &TClockSample::RoundTrip);
    std::vector<std::int64_t> offsets;
    for (std::size_t k = 0; k < kept; ++k)
        offsets.push_back(fastest[k].Offset());
    std::ranges::sort(offsets);
    // The lower median: of 4 offsets index 1, of 1 or 2 index 0.
    return offsets[(offsets.size() - 1) / 2];
}

std::optional<std::int64_t> TClockOffset::LastRoundTrip() const
{
    return FLastRoundTrip;
}
