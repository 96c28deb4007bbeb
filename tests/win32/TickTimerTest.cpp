// The Windows tick timer's count of owed ticks, on made-up times: a tick message handled late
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
    int UpTo;                     // ticks until the one that does work, that one included
    int Due;
};

TEST(TickTimerTest, LateTicksComeTogetherUpToTheWorkAndTheRestWithTheNextMessage)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    const TTake takes[] = {
        {5ms, 4, 0},  {10ms, 4, 1}, {19ms, 4, 0},
        {45ms, 4, 3}, // no message was posted for 20 and 30: one still waited in the queue
        {45ms, 4, 0}, {50ms, 4, 1},
        {85ms, 2, 2}, // 60, 70: the second one steps; 80 stays owed
        {86ms, 4, 1}, {90ms, 4, 1},
        {299ms, 40, 20}, // a fifth of a second is made up
    };
    for (const TTake& take : takes)
        EXPECT_EQ(timer.TakeDue(Origin + take.At, take.UpTo), take.Due) << take.At.count() << " ms";
    EXPECT_EQ(timer.WorkDueAfter(1), Origin + 300ms);
}

// Steps every 4 ticks (40 ms); a stall until 125 ms owes two of them.
TEST(TickTimerTest, AnOwedStepComesNoSoonerThanThreeQuartersOfItsTicksAfterTheLast)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    const TTake takes[] = {
        {47ms, 4, 4},  // the step of tick 4
        {125ms, 4, 4}, // the step of tick 8, late
        {126ms, 4, 3}, // tick 12 steps too, but not 30 ms after the last: held
        {135ms, 1, 0}, {149ms, 1, 0}, {150ms, 1, 1}, // three ticks of the grid after the last
        {156ms, 4, 3},                                // 13, 14, 15: no step
    };
    for (const TTake& take : takes)
        EXPECT_EQ(timer.TakeDue(Origin + take.At, take.UpTo), take.Due) << take.At.count() << " ms";
    // What a cue is timed by: when each step was, and will be, given out.
    EXPECT_EQ(timer.LastWorkDue(), Origin + 150ms);
    EXPECT_EQ(timer.WorkDueAfter(1), Origin + 180ms);
}

// Tick messages are handled a few milliseconds after their tick, by a varying amount. A sweep
// that fell 200 ms behind still steps every three ticks until it has caught up, rather than
// staying behind for as long as a message comes sooner after its tick than the last one did.
TEST(TickTimerTest, ALateSweepCatchesUpThoughEachMessageComesLateByADifferentAmount)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    const std::chrono::milliseconds lateness[] = {8ms, 3ms, 6ms, 1ms};
    int taken = 0;
    int lastStep = 0;
    int gridTick = 20;
    for (; gridTick < 100; ++gridTick) {
        const int upTo = 4 - taken % 4; // a step every four ticks
        const int due = timer.TakeDue(Origin + gridTick * 10ms + lateness[gridTick % 4], upTo);
        taken += due;
        if (due == upTo) {
            if (lastStep != 0) {
                EXPECT_EQ(gridTick - lastStep, 3) << "tick " << gridTick;
            }
            lastStep = gridTick;
        }
        if (taken == gridTick)
            break;
    }
    EXPECT_EQ(taken, gridTick) << "still behind";
    EXPECT_LE(gridTick, 64);
}

// While the last step's pixels wait to be shown, the ticks before the next step still come, and
// the step itself once they have been.
TEST(TickTimerTest, AHeldStepWaitsForItsTurnWithTheTicksBeforeItDelivered)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    EXPECT_EQ(timer.TakeDue(Origin + 45ms, 4, false), 3);
    EXPECT_EQ(timer.TakeDue(Origin + 46ms, 1, false), 0);
    EXPECT_EQ(timer.TakeDue(Origin + 46ms, 1, true), 1);
    EXPECT_EQ(timer.LastWorkDue(), Origin + 40ms);
    // Shown only at 67 ms: the step of tick 8, due at 80, is held until three ticks after that.
    timer.WorkShown(Origin + 67ms);
    EXPECT_EQ(timer.TakeDue(Origin + 85ms, 4), 3);
    EXPECT_EQ(timer.TakeDue(Origin + 90ms, 1), 1);
}

TEST(TickTimerTest, AStallLongerThanTheCatchUpLetsTheOlderTicksGoAndKeepsTheGrid)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    EXPECT_EQ(timer.TakeDue(Origin + 2003ms, 1000), TTickTimer::MaxCatchUpTicks);
    EXPECT_EQ(timer.TakeDue(Origin + 2009ms, 1000), 0);
    EXPECT_EQ(timer.TakeDue(Origin + 2010ms, 1000), 1);
}

TEST(TickTimerTest, StartingARunningTimerKeepsItsPhaseAndAStoppedOneOwesNothing)
{
    TTickTimer timer(nullptr, WM_APP);
    timer.Start(Origin);
    timer.Start(Origin + 7ms);
    EXPECT_EQ(timer.TakeDue(Origin + 10ms, 1), 1);
    timer.Stop();
    EXPECT_EQ(timer.TakeDue(Origin + 100ms, 1), 0);
    timer.Start(Origin + 104ms);
    EXPECT_EQ(timer.TakeDue(Origin + 113ms, 1), 0);
    EXPECT_EQ(timer.TakeDue(Origin + 114ms, 1), 1);
}

} // namespace
