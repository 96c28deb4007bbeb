#include "FormFixture.h"

namespace {

class OverlayTest : public FormTest {
protected:
    void SetUp() override { Create(); }

    // The menu on the screen, the pointer over its area but over no button.
    void ShowMenu()
    {
        MoveTo(2, 2);
        Form->FormPaint();
    }
    // The fake host draws each caption as a solid box: its colour at the caption's centre.
    TColor CaptionColor(int button) const
    {
        const TRect& rect = Form->ButtonRect(TMenuButton(button));
        return Form->Screen().Pixel((rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2);
    }
    int CaptionWidth(int button) const
    {
        const TRect& rect = Form->ButtonRect(TMenuButton(button));
        const int y = (rect.Top + rect.Bottom) / 2;
        int width = 0;
        for (int x = rect.Left; x < rect.Right; ++x)
            width += Form->Screen().Pixel(x, y) != Black;
        return width;
    }
    // Segment k of the gauge (0 the lowest) at its core.
    bool SegmentLit(int k) const { return Form->Screen().Pixel(120, 38 + 12 * (9 - k) + 5) == Rgb(184, 255, 255); }
};

TEST_F(OverlayTest, MenuCaptionsAreWhiteAndCentredWhileIdle)
{
    ShowMenu();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CaptionColor(i), White) << i;
    // Captions are centred by their measured size: "開始" is two glyphs, "バージョン情報" seven.
    EXPECT_EQ(CaptionWidth(1), 2 * TFakeHost::GlyphWidth);
    EXPECT_EQ(CaptionWidth(5), 7 * TFakeHost::GlyphWidth);
    const TRect& version = Form->ButtonRect(TMenuButton::Version);
    EXPECT_EQ(Form->Screen().Pixel(version.Left + (88 - 42) / 2, 8 + (20 - 12) / 2), White);
    EXPECT_EQ(Form->Screen().Pixel(version.Left + (88 - 42) / 2 - 1, 8 + (20 - 12) / 2), Black);
}

TEST_F(OverlayTest, SettingsAndAllOnAreGreyAndStartReadsStopWhileRunning)
{
    Form->ToggleRun();
    ShowMenu();
    const TColor expected[] = {White, White, White, DisabledCaptionColor, DisabledCaptionColor, White};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(CaptionColor(i), expected[i]) << i;
    EXPECT_EQ(CaptionWidth(1), 2 * TFakeHost::GlyphWidth);
}

TEST_F(OverlayTest, LeavingHidesTheMenuAndCloseBox)
{
    MoveTo(1910, 5);
    Form->FormPaint();
    ASSERT_EQ(Form->Screen().Pixel(1896, 0), Rgb(97, 0, 0));
    MoveTo(900, 500);
    Form->FormPaint();
    EXPECT_EQ(Form->Screen().Pixel(1896, 0), Black);
    MoveTo(20, 20);
    Form->FormPaint();
    ASSERT_EQ(CaptionColor(0), White);
    MoveTo(900, 500);
    Form->FormPaint();
    EXPECT_EQ(CaptionColor(0), Black);
}

TEST_F(OverlayTest, GaugeLightsTheSegmentsUpToTheLevel)
{
    for (int level : {6, 10, 1}) {
        SCOPED_TRACE(level);
        Create();
        ASSERT_TRUE(Form->ChangeSpeed(level));
        Form->FormKeyDown(TKey::R, {.Ctrl = true});
        Form->FormPaint();
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(SegmentLit(k), k < level) << k;
        // The panel's corner, and the top segment's edge, lit or not.
        EXPECT_EQ(Form->Screen().Pixel(104, 30), GaugePanelColor);
        EXPECT_EQ(Form->Screen().Pixel(115, 39), level == 10 ? Rgb(128, 197, 193) : Rgb(66, 66, 66));
    }
}

TEST_F(OverlayTest, LampsNeverLandOnTheGaugePanel)
{
    Dir.Write("Vislamp.ini", "[Pref]\nPos=100\n"); // the bar runs across the gauge panel
    Create();
    Form->ToggleRun();
    Form->ShowSpeedGauge();
    const TRect panel{104, 30, 157, 167};
    int farthest = 0;
    for (int tick = 0; tick < 9 * 40; ++tick) {
        Form->TMmainTimer();
        Form->FormPaint();
        for (int y = panel.Top; y < panel.Bottom; y += 3)
            for (int x = panel.Left; x < panel.Right; x += 3)
                ASSERT_NE(Form->Screen().Pixel(x, y), Black) << tick << " at " << x << "," << y;
        ASSERT_TRUE(SegmentLit(5));
        ASSERT_FALSE(SegmentLit(6));
        farthest = std::max(farthest, Form->ControlState().LitLamp);
    }
    // The sweep went past lamp 1 (65..105), which straddles the panel's left edge, and lamp 2,
    // under it.
    EXPECT_GT(farthest, 3);
}

TEST_F(OverlayTest, AllOnShowsEveryLampOnTheScreenOnly)
{
    ASSERT_TRUE(Form->ChangeLampCount(5));
    Form->FormPaint();
    const TBitmap screenBefore = Form->Screen();
    const int repaintsBefore = Host.RepaintRequests;
    Form->ShowAllLamps();
    EXPECT_EQ(LitLampsOnScreen(Form->Screen(), TestSupport::Layout::FiveLampRow()), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Form->Screen().Pixel(5, TestSupport::Layout::DefaultBarTop), Black); // the idle frame is gone too
    EXPECT_EQ(Host.RepaintRequests, repaintsBefore);
    // The picture behind is untouched: the next paint brings the idle bar back.
    MoveTo(900, 500);
    Form->FormMouseLeave();
    Form->FormPaint();
    EXPECT_TRUE(std::equal(screenBefore.Bits(), screenBefore.Bits() + 1920 * 1080, Form->Screen().Bits()));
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
