// When each frame of the tone stream is heard, from the engine's late and lumpy readings.
#include "winhost/StreamClock.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::chrono_literals;
using TClock = TStreamClock::TClock;

constexpr int Rate = 48000;
constexpr std::int64_t Period = Rate / 100; // the engine takes 10 ms at a time
constexpr auto Latency = 20ms;

// Microseconds between two moments, for readable failures.
double Apart(TClock::time_point a, TClock::time_point b)
{
    return std::chrono::duration<double, std::micro>(a - b).count();
}

TEST(StreamClockTest, TheEarliestOfLateReadingsGivesEachFramesMoment)
{
    const TClock::time_point start = TClock::time_point() + 1000s;
    TStreamClock clock(Rate, Latency);
    clock.Restart(start);
    // Each period is read after a wake 0.2 to 3 ms late; one of them, early on, only 0.05 ms.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> late(200, 3000);
    for (int k = 1; k <= 20; ++k) {
        const auto wake = k == 4 ? 50us : std::chrono::microseconds(late(random));
        clock.Read(start + k * 10ms + wake, k * Period);
    }
    EXPECT_NEAR(Apart(clock.HeardAt(0), start + Latency), 50, 1);
    EXPECT_NEAR(Apart(clock.HeardAt(Rate), start + 1s + Latency), 50, 1);
    EXPECT_EQ(clock.FrameHeardAt(start + 1s + Latency + 50us), Rate);
    EXPECT_EQ(clock.FrameHeardAt(start), -Rate / 50 - 2); // 20 ms and 50 us before frame 0
}

TEST(StreamClockTest, AnEngineThatHasNotBegunSaysNothingOfItsPace)
{
    const TClock::time_point start = TClock::time_point() + 5s;
    TStreamClock clock(Rate, Latency);
    clock.Restart(start);
    EXPECT_EQ(clock.HeardAt(0), start + Latency); // a guess until the first reading
    // It waits two periods before it takes the first, as Wine's driver does.
    clock.Read(start + 10ms, 0);
    clock.Read(start + 20ms, 0);
    EXPECT_EQ(clock.HeardAt(0), start + Latency);
    clock.Read(start + 30ms, Period);
    EXPECT_EQ(clock.HeardAt(0), start + 20ms + Latency);
    clock.Read(start + 40ms, Period); // nothing new taken
    clock.Read(start + 52ms, 2 * Period);
    EXPECT_EQ(clock.HeardAt(0), start + 20ms + Latency);
    // A new start forgets the old stream.
    clock.Restart(start + 1s);
    EXPECT_EQ(clock.HeardAt(Period), start + 1s + 10ms + Latency);
}

TEST(StreamClockTest, AnEngineClockThatDriftsIsFollowed)
{
    const TClock::time_point start = TClock::time_point() + 5s;
    TStreamClock clock(Rate, Latency);
    clock.Restart(start);
    // 0.1 % slow: after two seconds its frames come 2 ms later than at first.
    std::int64_t taken = 0;
    for (int k = 1; k <= 200; ++k) {
        taken += Period;
        clock.Read(start + k * 10010us, taken);
    }
    EXPECT_NEAR(Apart(clock.HeardAt(taken), start + 2002ms + Latency), 0, 260);
}

TEST(StreamClockTest, ADayLongStreamStaysExact)
{
    const TClock::time_point start = TClock::time_point() + 5s;
    TStreamClock clock(192000, Latency);
    clock.Restart(start);
    const std::int64_t day = 192000LL * 86400;
    clock.Read(start + 86400s, day);
    EXPECT_EQ(clock.HeardAt(day + 192), start + 86400s + 1ms + Latency);
    EXPECT_EQ(clock.FrameHeardAt(start + 86400s + 1ms + Latency), day + 192);
}

} // namespace
