#include "FormFixture.h"
#include "tests/support/FormProbe.h"

#include <cmath>

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

class SweepTest : public ProbeFormTest {
protected:
    void SetUp() override { Create(); }

    void StartWithLamps(int count)
    {
        Form->FLampSettings.Count = count;
        Form->FLampGap = Form->ComputeLampGap();
        Form->StartSweep();
    }
};

TEST_F(SweepTest, FiveLampsRunThereAndBackWithTheFirstLitForTwoPeriods)
{
    StartWithLamps(5);
    std::vector<int> lit{Form->LitLamp()};
    for (int step = 0; step < 17; ++step) {
        ASSERT_EQ(TicksToNextStep(), 9);
        lit.push_back(Form->LitLamp());
    }
    EXPECT_EQ(lit, (std::vector<int>{0, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0}));
}

TEST_F(SweepTest, StepsComeEveryPeriodInTicks)
{
    const std::pair<int, int> levelTicks[] = {{1, 50}, {2, 40}, {5, 10}, {6, 9}, {8, 6}, {10, 4}};
    for (const auto& [level, ticks] : levelTicks) {
        SCOPED_TRACE(level);
        while (Form->FSpeedLevel != level)
            Form->FormKeyDown(Form->FSpeedLevel < level ? TKey::Up : TKey::Down, {});
        EXPECT_EQ(Form->FStepPeriod, SpeedPeriods[std::size_t(level)]);
        StartWithLamps(38);
        EXPECT_EQ(TicksToNextStep(), ticks);
        EXPECT_EQ(TicksToNextStep(), ticks);
        Form->StopSweep();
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
    EXPECT_EQ(Form->LitLamp(), 0);
    TicksToNextStep();
    EXPECT_EQ(Form->LitLamp(), 0);
    TicksToNextStep();
    EXPECT_EQ(Form->LitLamp(), 1);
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
        ASSERT_EQ(Form->CountLitLamps(), 1);
    }
    Form->StopSweep();
    EXPECT_EQ(Host.Timer, TTimerState::Disabled);
    EXPECT_FALSE(Form->FRunning);
}

struct TLampPixels {
    int Color;
    TColor Centre; // lit image's centre, exact white would be r = 0
    TColor Rim;    // roughly the rim colour
};

TEST_F(SweepTest, DrawLampUsesTheImageOfStateAndColour)
{
    const TLampPixels cases[] = {{0, White, Rgb(255, 128, 0)},
                                 {1, White, Rgb(102, 255, 102)},
                                 {2, White, Rgb(86, 255, 255)}};
    static_assert(std::size(cases) == LampColorCount);
    for (const TLampPixels& lamp : cases) {
        SCOPED_TRACE(lamp.Color);
        Form->FLampSettings.Color = lamp.Color;
        Form->DrawLamp(3, TLampState::Lit);
        const TPoint at = Form->LampPosition(3);
        const TBitmap& buffer = Form->FBackBuffer;
        const TColor centre = buffer.Pixel(at.X + 19, at.Y + 19);
        EXPECT_GE(RedOf(centre) + GreenOf(centre) + BlueOf(centre), 3 * 250);
        // Near the edge, wholly inside the disc: white + (rim - white) x (r / 18)^1.8.
        const TColor rim = buffer.Pixel(at.X + 3, at.Y + 19);
        const double fade = std::pow(std::hypot(16.5, 0.5) / 18.0, 1.8);
        const auto expected = [&](int rimChannel) { return 255.0 + (rimChannel - 255) * fade; };
        EXPECT_NEAR(RedOf(rim), expected(RedOf(lamp.Rim)), 2);
        EXPECT_NEAR(GreenOf(rim), expected(GreenOf(lamp.Rim)), 2);
        EXPECT_NEAR(BlueOf(rim), expected(BlueOf(lamp.Rim)), 2);
        EXPECT_EQ(buffer.Pixel(at.X + 1, at.Y + 19), Black); // margin
        EXPECT_EQ(buffer.Pixel(at.X + 19, at.Y + 38), Black);
        Form->DrawLamp(3, TLampState::Unlit);
        EXPECT_EQ(buffer.Pixel(at.X + 19, at.Y + 19), Black);
    }
}

TEST_F(SweepTest, DrawLampIgnoresNoLampAndUnknownState)
{
    const TBitmap before = Form->FBackBuffer;
    Form->DrawLamp(-1, TLampState::Lit);
    Form->DrawLamp(2, static_cast<TLampState>(3));
    EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 1920 * 1080, Form->FBackBuffer.Bits()));
}

} // namespace
