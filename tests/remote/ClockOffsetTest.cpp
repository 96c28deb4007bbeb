// The therapist draws the client's lamp on the client's clock, so the offset estimate must hold
// when the network's delay jitters and its two directions differ from one exchange to the next.
#include "remote/ClockOffset.h"

#include <gtest/gtest.h>

#include <random>

namespace {

constexpr std::int64_t Millisecond = 1000;

// One exchange over legs of the given lengths, the peer's clock ahead by offset.
TClockSample Exchange(std::int64_t at, std::int64_t offset, std::int64_t up, std::int64_t hold, std::int64_t down)
{
    return {.Sent = at,
            .PeerReceived = at + up + offset,
            .PeerSent = at + up + hold + offset,
            .Received = at + up + hold + down};
}

TEST(ClockOffset, FindsAnInjectedOffsetThroughJitter)
{
    struct TCase {
        std::int64_t Offset;
        std::int64_t BaseDelay;
        std::int64_t Jitter;
    };
    for (const TCase c : {TCase{123'456'789, 5 * Millisecond, 40 * Millisecond},
                          TCase{-3'600'000'000, 150 * Millisecond, 300 * Millisecond}, TCase{0, 0, 20 * Millisecond}}) {
        SCOPED_TRACE(c.Offset);
        std::mt19937_64 random(7);
        std::uniform_int_distribution<std::int64_t> jitter(0, c.Jitter);
        TClockOffset estimate;
        std::int64_t worstSingle = 0;
        for (int k = 0; k < 60; ++k) {
            const TClockSample sample = Exchange(k * 1'000'000 + 5'000'000'000, c.Offset, c.BaseDelay + jitter(random),
                                                 jitter(random) / 10, c.BaseDelay + jitter(random));
            worstSingle = std::max(worstSingle, std::abs(sample.Offset() - c.Offset));
            estimate.Add(sample);
        }
        ASSERT_TRUE(estimate.Offset());
        // Far better than believing any one exchange: the shortest round trips are the most even.
        EXPECT_LE(std::abs(*estimate.Offset() - c.Offset), c.Jitter / 8);
        EXPECT_GT(worstSingle, c.Jitter / 4);
    }
}

TEST(ClockOffset, LeavesOutImpossibleSamplesAndFollowsAChange)
{
    TClockOffset estimate;
    EXPECT_FALSE(estimate.Offset());
    estimate.Add({.Sent = 100, .PeerReceived = 50, .PeerSent = 40, .Received = 120}); // answered before asked
    estimate.Add({.Sent = 100, .PeerReceived = 0, .PeerSent = 500, .Received = 200}); // held longer than the trip
    EXPECT_FALSE(estimate.Offset());
    // A new offset (the client's clock was set) wins once the old samples leave the window.
    for (int k = 0; k < int(TClockOffset::Window); ++k)
        estimate.Add(Exchange(k * Millisecond, 10 * Millisecond, Millisecond, 0, Millisecond));
    EXPECT_EQ(estimate.Offset(), 10 * Millisecond);
    for (int k = 0; k < int(TClockOffset::Window); ++k)
        estimate.Add(Exchange(k * Millisecond, 90 * Millisecond, 2 * Millisecond, 0, 2 * Millisecond));
    EXPECT_EQ(estimate.Offset(), 90 * Millisecond);
    EXPECT_EQ(estimate.LastRoundTrip(), 4 * Millisecond);
}

} // namespace
