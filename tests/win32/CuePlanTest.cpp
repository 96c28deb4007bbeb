// The next cue's tone, told ahead and placed once: never twice for one step, never lost.
#include "winhost/CuePlan.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using TPlannedTone = TCuePlan::TPlannedTone;

const TCuePlan::TClock::time_point Due = TCuePlan::TClock::time_point() + 100s;

TPlannedTone Tone(TCueSide side, TCuePlan::TClock::duration late = {})
{
    return {side, TTone{}, Due + late};
}

TEST(CuePlanTest, AToneToldAheadIsPlacedOnceAndTheStepsOwnCueFindsItThere)
{
    TCuePlan plan;
    plan.Expect(Tone(TCueSide::Right));
    ASSERT_NE(plan.Waiting(), nullptr);
    EXPECT_EQ(plan.Waiting()->At, Due);
    plan.Placed();
    EXPECT_EQ(plan.Waiting(), nullptr);
    // Told again after every call, a little later each time as the ticks' lateness varies.
    plan.Expect(Tone(TCueSide::Right, 3ms));
    EXPECT_EQ(plan.Waiting(), nullptr);
    plan.ExpectNothing(); // and the step came: the next step brings no cue
    EXPECT_FALSE(plan.Play(Tone(TCueSide::Right, 2ms)));
    // That was the step's one tone: the next time the same ear is asked for, it is placed.
    EXPECT_TRUE(plan.Play(Tone(TCueSide::Right, 2ms)));
}

TEST(CuePlanTest, AToneNotYetPlacedGoesInWithTheStepsCueAndNotAgain)
{
    TCuePlan plan;
    plan.Expect(Tone(TCueSide::Left));
    const std::optional<TPlannedTone> now = plan.Play(Tone(TCueSide::Left, 1ms));
    ASSERT_TRUE(now);
    EXPECT_EQ(now->At, Due + 1ms);
    EXPECT_EQ(plan.Waiting(), nullptr);
}

TEST(CuePlanTest, ANewSpeedMovesTheToneWhileItWaits)
{
    TCuePlan plan;
    plan.Expect(Tone(TCueSide::Left));
    plan.Expect(Tone(TCueSide::Left, 250ms));
    ASSERT_NE(plan.Waiting(), nullptr);
    EXPECT_EQ(plan.Waiting()->At, Due + 250ms);
    // Once in the stream it stays; a cue that then moves is placed anew, and heard twice.
    plan.Placed();
    plan.Expect(Tone(TCueSide::Left, 300ms));
    ASSERT_NE(plan.Waiting(), nullptr);
    EXPECT_EQ(plan.Waiting()->At, Due + 300ms);
}

TEST(CuePlanTest, NoCueComingDropsAWaitingToneAndAStopDropsEverything)
{
    TCuePlan plan;
    plan.Expect(Tone(TCueSide::Left));
    plan.ExpectNothing();
    EXPECT_EQ(plan.Waiting(), nullptr);
    EXPECT_TRUE(plan.Play(Tone(TCueSide::Left)));

    plan.Expect(Tone(TCueSide::Right));
    plan.Placed();
    plan.Clear(); // the stream stopped, and what was in it went with it
    EXPECT_EQ(plan.Waiting(), nullptr);
    EXPECT_TRUE(plan.Play(Tone(TCueSide::Right)));
}

TEST(CuePlanTest, ACueOfTheOtherEarOrAnotherStepIsPlacedAndTheToldOneWaitsOn)
{
    TCuePlan plan;
    plan.Expect(Tone(TCueSide::Right));
    EXPECT_TRUE(plan.Play(Tone(TCueSide::Left)));
    EXPECT_TRUE(plan.Play(Tone(TCueSide::Right, -80ms)));
    ASSERT_NE(plan.Waiting(), nullptr);
    EXPECT_EQ(plan.Waiting()->At, Due);
}

} // namespace
