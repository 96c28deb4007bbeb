// The Windows tick timer's count of owed ticks, on made-up times: one tick message handled late
// stands for every tick that fell due since the last, on the grid from the start.
#include "winhost/TickTimer.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using TClock = TTickTimer::TClock;

const TClock::time_point Origin = TClock::time_point{} + 1h;

struct TTake {
    std::chrono::milliseconds At; // after Start
    int Due;
};

TEST(TickTimerTest, TicksHandledLateComeTogetherAndKeepTheGrid)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    const TTake takes[] = {
        {5ms, 0},  {10ms, 1}, {19ms, 0},
        {45ms, 3}, // the messages for 20 and 30 were never posted: one still waited in the queue
        {50ms, 1}, {50ms, 0}, {59ms, 0}, {60ms, 1},
        {299ms, 23}, // a stall of a quarter second is still made up
    };
    for (const TTake& take : takes)
        EXPECT_EQ(timer.TakeDue(Origin + take.At), take.Due) << take.At.count() << " ms";
    EXPECT_EQ(timer.DueAfter(1), Origin + 300ms);
}

TEST(TickTimerTest, AStallLongerThanTheCatchUpLetsTheRestGoAndStartsTheGridAfresh)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    EXPECT_EQ(timer.TakeDue(Origin + 2003ms), TTickTimer::MaxCatchUpTicks);
    EXPECT_EQ(timer.TakeDue(Origin + 2012ms), 0);
    EXPECT_EQ(timer.TakeDue(Origin + 2013ms), 1);
}

TEST(TickTimerTest, StartingARunningTimerKeepsItsPhaseAndAStoppedOneOwesNothing)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    timer.Start(Origin + 7ms);
    EXPECT_EQ(timer.TakeDue(Origin + 10ms), 1);
    timer.Stop();
    EXPECT_EQ(timer.TakeDue(Origin + 100ms), 0);
    timer.Start(Origin + 104ms);
    EXPECT_EQ(timer.TakeDue(Origin + 113ms), 0);
    EXPECT_EQ(timer.TakeDue(Origin + 114ms), 1);
}

} // namespace
