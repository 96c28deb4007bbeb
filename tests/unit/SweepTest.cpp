#include "FormFixture.h"

#include <cmath>

namespace {

class SweepTest : public FormTest {
protected:
    void SetUp() override { Create(); }

    void StartWithLamps(int count)
    {
        ASSERT_TRUE(Form->ChangeLampCount(count));
        ASSERT_TRUE(Form->StartSet());
    }
    int Lit() { return ShownLamp(*Form); }
};

TEST_F(SweepTest, FiveLampsRunThereAndBackWithTheFirstLitForTwoPeriods)
{
    StartWithLamps(5);
    std::vector<int> lit{Lit()};
    for (int step = 0; step < 17; ++step) {
        ASSERT_EQ(TicksToNextStep(), 9);
        lit.push_back(Lit());
    }
    EXPECT_EQ(lit, (std::vector<int>{0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0}));
}

TEST_F(SweepTest, StepsComeEveryPeriodInTicks)
{
    const std::pair<int, int> levelTicks[] = {{1, 50}, {2, 40}, {5, 10}, {6, 9}, {8, 6}, {10, 4}};
    for (const auto& [level, ticks] : levelTicks) {
        SCOPED_TRACE(level);
        while (Form->ControlState().SpeedLevel != level)
            Form->FormKeyDown(Form->ControlState().SpeedLevel < level ? TKey::Up : TKey::Down, {});
        StartWithLamps(38);
        EXPECT_EQ(TicksToNextStep(), ticks);
        EXPECT_EQ(TicksToNextStep(), ticks);
        ASSERT_TRUE(Form->StopSet());
    }
}

TEST_F(SweepTest, RestartBeginsAtLampZeroMovingRight)
{
    StartWithLamps(5);
    for (int step = 0; step < 7; ++step) // now on the way back
        TicksToNextStep();
    ASSERT_EQ(SweepDirection, -1);
    Form->ToggleRun();
    Form->ToggleRun();
    EXPECT_EQ(Lit(), 0);
    TicksToNextStep();
    EXPECT_EQ(Lit(), 0);
    TicksToNextStep();
    EXPECT_EQ(Lit(), 1);
}

TEST_F(SweepTest, SpeedChangeTakesEffectAtTheNextTickReachingTheNewThreshold)
{
    StartWithLamps(38);
    Tick(5); // level 6 counts to 9
    for (int i = 0; i < 4; ++i)
        Form->FormKeyDown(TKey::Up, {}); // level 10 counts to 4, already passed
    EXPECT_EQ(TicksToNextStep(), 1);
    Tick(2);
    for (int i = 0; i < 9; ++i)
        Form->FormKeyDown(TKey::Down, {}); // level 1 counts to 50
    EXPECT_EQ(TicksToNextStep(), 48);
}

TEST_F(SweepTest, ExactlyOneLampShowsWhileRunning)
{
    StartWithLamps(38);
    for (int step = 0; step < 100; ++step) {
        TicksToNextStep();
        ASSERT_GE(Lit(), 0);
    }
    ASSERT_TRUE(Form->StopSet());
    EXPECT_EQ(Host.Timer, TTimerState::Disabled);
    EXPECT_FALSE(Running());
}

struct TLampPixels {
    int Color;
    TColor Centre; // lit image's centre, exact white would be r = 0
    TColor Rim;    // roughly the rim colour
};

// The first lamp of a five-lamp row, lit at the start and unlit two steps later, as the
// screen shows it: white at the centre, the colour's rim near the edge, a black margin.
TEST_F(SweepTest, ALampShowsTheImageOfItsStateAndColour)
{
    const TLampPixels cases[] = {{0, White, Rgb(255, 128, 0)},
                                 {1, White, Rgb(102, 255, 102)},
                                 {2, White, Rgb(86, 255, 255)}};
    static_assert(std::size(cases) == LampColorCount);
    const TestSupport::Layout::TLampRow row = TestSupport::Layout::FiveLampRow();
    const TPoint at{row.Lefts[0], row.BarTop + 5};
    for (const TLampPixels& lamp : cases) {
        SCOPED_TRACE(lamp.Color);
        ASSERT_TRUE(Form->ChangeColor(lamp.Color));
        StartWithLamps(5);
        Form->FormPaint();
        const TBitmap& screen = Form->Screen();
        const TColor centre = screen.Pixel(at.X + 19, at.Y + 19);
        EXPECT_GE(RedOf(centre) + GreenOf(centre) + BlueOf(centre), 3 * 250);
        // Near the edge, wholly inside the disc: white + (rim - white) x (r / 18)^1.8.
        const TColor rim = screen.Pixel(at.X + 3, at.Y + 19);
        const double fade = std::pow(std::hypot(16.5, 0.5) / 18.0, 1.8);
        const auto expected = [&](int rimChannel) { return 255.0 + (rimChannel - 255) * fade; };
        EXPECT_NEAR(RedOf(rim), expected(RedOf(lamp.Rim)), 2);
        EXPECT_NEAR(GreenOf(rim), expected(GreenOf(lamp.Rim)), 2);
        EXPECT_NEAR(BlueOf(rim), expected(BlueOf(lamp.Rim)), 2);
        EXPECT_EQ(screen.Pixel(at.X + 1, at.Y + 19), Black); // margin
        EXPECT_EQ(screen.Pixel(at.X + 19, at.Y + 38), Black);
        // Lamp 0 shows for two periods, then lamp 1 takes over.
        TicksToNextStep();
        TicksToNextStep();
        ASSERT_EQ(Lit(), 1);
        EXPECT_EQ(screen.Pixel(at.X + 19, at.Y + 19), Black);
        ASSERT_TRUE(Form->StopSet());
    }
}

} // namespace
