// The menu in every language, over the fake host (each glyph a 6x12 box): captions inside
// their own buttons, the hit tests where the buttons are drawn, the gauge under Speed.
#include "FormFixture.h"
#include "tests/support/Languages.h"

namespace {

class LanguageMenuTest : public FormTest {
protected:
    // The idle menu on the screen, the pointer over the menu area but no button.
    void ShowMenu()
    {
        MoveTo(2, 2);
        Form->FormPaint();
    }

    // Every caption pixel of the menu row lies inside a button; which buttons have any.
    std::vector<bool> ButtonsWithCaptions()
    {
        std::vector<bool> captioned(MenuButtonCount, false);
        const TBitmap& screen = Form->Screen();
        for (int y = 0; y < MenuRect.Bottom; ++y)
            for (int x = 0; x < screen.Width() / 2; ++x) {
                if (screen.Pixel(x, y) != White)
                    continue;
                const TMenuButton button = ButtonAt({x, y});
                EXPECT_NE(button, TMenuButton::None) << "a caption pixel outside every button at " << x << "," << y;
                if (button != TMenuButton::None)
                    captioned[std::size_t(button)] = true;
            }
        return captioned;
    }

    TMenuButton ButtonAt(TPoint p) const
    {
        for (int i = 0; i < MenuButtonCount; ++i)
            if (Form->ButtonRect(TMenuButton(i)).Contains(p))
                return TMenuButton(i);
        return TMenuButton::None;
    }

    TPoint CentreOf(TMenuButton button) const
    {
        const TRect& rect = Form->ButtonRect(button);
        return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
    }
};

TEST_F(LanguageMenuTest, CaptionsLieInsideTheirOwnButtonsWhichNeitherOverlapNorShrink)
{
    for (const std::string& language : LanguagesUnderTest()) {
        SCOPED_TRACE(language);
        TLanguageScope scope(language);
        Create();
        for (int i = 0; i < MenuButtonCount; ++i) {
            const TRect& rect = Form->ButtonRect(TMenuButton(i));
            EXPECT_GE(rect.Width(), i == 5 ? 88 : 40);
            if (i > 0) {
                EXPECT_GT(rect.Left, Form->ButtonRect(TMenuButton(i - 1)).Right);
            }
        }
        ShowMenu();
        EXPECT_EQ(ButtonsWithCaptions(), std::vector<bool>(MenuButtonCount, true));
        // Stop is drawn in the Start button's place: it fits there too.
        Form->ToggleRun();
        Form->FormMouseLeave();
        ShowMenu();
        EXPECT_TRUE(ButtonsWithCaptions()[std::size_t(TMenuButton::StartStop)]);
    }
}

TEST_F(LanguageMenuTest, ClicksHitTheButtonsWhereTheyAreDrawnAndTheGaugeOpensUnderSpeed)
{
    for (const std::string& language : {std::string("ja"), std::string("de"), std::string(PseudoLanguage)}) {
        SCOPED_TRACE(language);
        TLanguageScope scope(language);
        Create();
        int versions = 0;
        Host.VersionDialog = [&] { ++versions; };
        const TPoint about = CentreOf(TMenuButton::Version);
        MoveTo(about.X, about.Y);
        Click(about.X, about.Y);
        EXPECT_EQ(versions, 1);
        const TPoint speed = CentreOf(TMenuButton::Speed);
        MoveTo(speed.X, speed.Y);
        Click(speed.X, speed.Y);
        Form->FormPaint();
        const int left = Form->ButtonRect(TMenuButton::Speed).Left;
        EXPECT_EQ(Form->Screen().Pixel(left + 1, GaugeTop + 1), GaugePanelColor);
        EXPECT_NE(Form->Screen().Pixel(left - 1, GaugeTop + 20), GaugePanelColor);
    }
}

} // namespace
