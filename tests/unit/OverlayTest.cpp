#include "FormFixture.h"
#include "tests/support/FormProbe.h"

using ProbeFormTest = TFormTestOf<TFormProbe>;

namespace {

class OverlayTest : public ProbeFormTest {
protected:
    void SetUp() override { Create(); }

    // The fake host draws each caption as a solid box: its colour at the caption's centre.
    TColor CaptionColor(int button) const
    {
        const TRect& rect = Form->FButtonRects[std::size_t(button)];
        return Form->FBackBuffer.Pixel((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    }
    int CaptionWidth(int button) const
    {
        const TRect& rect = Form->FButtonRects[std::size_t(button)];
        const int y = (rect.Top + rect.Bottom) / 2;
        int width = 0;
        for (int x = rect.Left; x < rect.Right; ++x)
            width += Form->FBackBuffer.Pixel(x, y) != Black;
        return width;
    }
    bool SegmentLit(int k) const
    {
        const TRect& segment = Form->FGaugeSegRects[std::size_t(k)];
        return Form->FBackBuffer.Pixel(segment.Left + 10, segment.Top + 5) == Rgb(184, 255, 255);
    }
};

TEST_F(OverlayTest, MenuCaptionsAreWhiteAndCentredWhileIdle)
{
    Form->DrawMenu();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CaptionColor(i), White) << i;
    // Captions are centred by their measured size: "開始" is two glyphs, "バージョン情報" seven.
    EXPECT_EQ(CaptionWidth(1), 2 * TFakeHost::GlyphWidth);
    EXPECT_EQ(CaptionWidth(5), 7 * TFakeHost::GlyphWidth);
    const TRect& version = Form->FButtonRects[5];
    EXPECT_EQ(Form->FBackBuffer.Pixel(version.Left + (88 - 42) / 2, 8 + (20 - 12) / 2), White);
    EXPECT_EQ(Form->FBackBuffer.Pixel(version.Left + (88 - 42) / 2 - 1, 8 + (20 - 12) / 2), Black);
}

TEST_F(OverlayTest, SettingsAndAllOnAreGreyAndStartReadsStopWhileRunning)
{
    Form->ToggleRun();
    Form->DrawMenu();
    const TColor expected[] = {White, White, White, DisabledCaptionColor, DisabledCaptionColor, White};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CaptionColor(i), expected[i]) << i;
    EXPECT_EQ(CaptionWidth(1), 2 * TFakeHost::GlyphWidth);
}

TEST_F(OverlayTest, HidingClearsTheMenuAndCloseBoxFromTheBackBuffer)
{
    MoveTo(1910, 5);
    ASSERT_TRUE(Form->FCloseBoxShown);
    EXPECT_EQ(Form->FBackBuffer.Pixel(1896, 0), Rgb(97, 0, 0));
    MoveTo(900, 500);
    EXPECT_FALSE(Form->FCloseBoxShown);
    EXPECT_EQ(Form->FBackBuffer.Pixel(1896, 0), Black);
    MoveTo(20, 20);
    ASSERT_EQ(CaptionColor(0), White);
    MoveTo(900, 500);
    EXPECT_FALSE(Form->FMenuShown);
    EXPECT_EQ(CaptionColor(0), Black);
}

TEST_F(OverlayTest, GaugeLightsTheSegmentsUpToTheLevel)
{
    for (int level : {6, 10, 1}) {
        SCOPED_TRACE(level);
        Form->DrawGauge(level);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(SegmentLit(k), k < level) << k;
        const TRect& top = Form->FGaugeSegRects[9];
        EXPECT_EQ(Form->FBackBuffer.Pixel(Form->FGaugeRect.Left, Form->FGaugeRect.Top), GaugePanelColor);
        EXPECT_EQ(Form->FBackBuffer.Pixel(top.Left + 5, top.Top + 1),
                  level == 10 ? Rgb(128, 197, 193) : Rgb(66, 66, 66));
    }
}

TEST_F(OverlayTest, LampsNeverLandOnTheGaugePanel)
{
    Form->FBarTop = 100; // the bar now runs across the gauge panel
    Form->FBarRect = {0, 100, 1920, 150};
    Form->ToggleRun();
    Form->ShowSpeedGauge();
    const TRect panel = Form->FGaugeRect;
    for (int tick = 0; tick < 9 * 40; ++tick) {
        Form->TMmainTimer();
        for (int y = panel.Top; y < panel.Bottom; y += 3)
            for (int x = panel.Left; x < panel.Right; x += 3)
                ASSERT_NE(Form->FBackBuffer.Pixel(x, y), Black) << tick << " at " << x << "," << y;
        ASSERT_TRUE(SegmentLit(5));
        ASSERT_FALSE(SegmentLit(6));
    }
    // The sweep went past lamp 1, which straddles the panel's left edge, and lamp 2, under it.
    EXPECT_LT(Form->LampPosition(1).X, panel.Left);
    EXPECT_GT(Form->LampPosition(1).X + 40, panel.Left);
    EXPECT_GT(Form->FCurLamp, 3);
}

TEST_F(OverlayTest, AllOnShowsEveryLampOnTheScreenOnly)
{
    Form->FLampSettings.Count = 5;
    Form->FLampGap = Form->ComputeLampGap();
    Form->FormPaint();
    const TBitmap backBefore = Form->FBackBuffer;
    Form->ShowAllLamps();
    for (int i = 0; i < 5; ++i) {
        const TPoint at = Form->LampPosition(i);
        const TColor centre = Form->Screen().Pixel(at.X + 19, at.Y + 19);
        EXPECT_GE(RedOf(centre) + GreenOf(centre) + BlueOf(centre), 3 * 250) << i;
    }
    EXPECT_EQ(Form->Screen().Pixel(5, Form->FBarRect.Top), Black); // the idle frame is gone too
    EXPECT_TRUE(std::equal(backBefore.Bits(), backBefore.Bits() + 1920 * 1080, Form->FBackBuffer.Bits()));
    EXPECT_EQ(Host.RepaintRequests, 0);
}

TEST_F(OverlayTest, AllOnDoesNothingWhileRunning)
{
    Form->ToggleRun();
    Form->FormPaint();
    const TBitmap screenBefore = Form->Screen();
    Form->ShowAllLamps();
    EXPECT_TRUE(std::equal(screenBefore.Bits(), screenBefore.Bits() + 1920 * 1080, Form->Screen().Bits()));
}

} // namespace
