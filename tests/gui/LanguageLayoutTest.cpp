// Every language, and a pseudo-language 40 % longer than English, with the Qt host's own font:
// at scales 1 and 2 every menu caption lies inside its own button and no two buttons overlap;
// every text of both dialogs fits its control, and no two controls overlap.
#include "dialogs/SettingDlg.h"
#include "dialogs/VersionDlg.h"
#include "lightbar/VislampForm.h"
#include "qthost/HostText.h"
#include "qthost/Resources.h"
#include "tests/support/FakeHost.h"
#include "tests/support/Languages.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestArtwork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fake host with the Qt host's captions: measured and drawn as the program draws them.
class TQtTextHost final : public TFakeHost {
public:
    TSize MeasureText(const std::string& text) override { return FText.Measure(text); }
    void DrawText(TBitmap& target, TPoint topLeft, const std::string& text, TColor color) override
    {
        FText.Draw(target, topLeft, text, color, Scale);
    }

private:
    THostText FText;
};

// The white caption pixels of the shown menu, each inside one button (device pixels).
void ExpectCaptionsInsideTheirButtons(const TVislampForm& form, double scale)
{
    const TScale device(scale);
    std::vector<int> pixels(MenuButtonCount, 0);
    const TBitmap& screen = form.Screen();
    const int bottom = device.ToDevice(MenuRect).Bottom;
    for (int y = 0; y < bottom; ++y)
        for (int x = 0; x < screen.Width() / 2; ++x) {
            if ((screen.Pixel(x, y) & 0xFFFFFF) != White)
                continue;
            int inside = -1;
            for (int i = 0; i < MenuButtonCount; ++i)
                if (device.ToDevice(form.ButtonRect(TMenuButton(i))).Contains({x, y}))
                    inside = i;
            ASSERT_NE(inside, -1) << "a caption pixel outside every button at " << x << "," << y;
            ++pixels[std::size_t(inside)];
        }
    for (int i = 0; i < MenuButtonCount; ++i) {
        EXPECT_GT(pixels[std::size_t(i)], 0) << "button " << i << " shows no caption";
        if (i > 0) {
            EXPECT_LT(form.ButtonRect(TMenuButton(i - 1)).Right, form.ButtonRect(TMenuButton(i)).Left);
        }
    }
}

TEST(LanguageLayoutTest, MenuCaptionsLieInsideTheirButtonsAtScalesOneAndTwo)
{
    for (const std::string& language : LanguagesUnderTest())
        for (const double scale : {1.0, 2.0}) {
            SCOPED_TRACE(language + " at scale " + std::to_string(scale));
            TLanguageScope scope(language);
            TQtTextHost host;
            host.Scale = scale;
            host.Pointer = {2, 2};
            TTempDir dir;
            TVislampForm form(host, TestArtwork(scale), dir.File("Vislamp.ini"));
            form.FormCreate();
            form.FormMouseMove({}, 2, 2);
            form.FormPaint();
            ExpectCaptionsInsideTheirButtons(form, scale);
        }
}

// A control's text as the user reads it, and the width it takes.
int ShownTextWidth(const QWidget& control)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        text = button->text().remove(QLatin1Char('&'));
    return control.fontMetrics().horizontalAdvance(text);
}

void ExpectTextsFit(const QDialog& form)
{
    const QRect client(QPoint(0, 0), form.size());
    const QList<QWidget*> controls = form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (const QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_TRUE(client.contains(control->geometry())) << "outside the dialog";
        // A push button's frame takes a few pixels each side of its caption.
        const int frame = qobject_cast<const QLabel*>(control) != nullptr ? 0 : 8;
        if (!qobject_cast<const QRadioButton*>(control)) {
            EXPECT_LE(ShownTextWidth(*control) + frame, control->width());
        }
        for (const QWidget* other : controls) {
            if (other != control && other->objectName() < control->objectName()) {
                EXPECT_FALSE(control->geometry().intersects(other->geometry())) << other->objectName().toStdString();
            }
        }
    }
}

TEST(LanguageLayoutTest, DialogTextsFitTheirControlsInEveryLanguage)
{
    RegisterResources();
    QWidget owner;
    for (const std::string& language : LanguagesUnderTest()) {
        SCOPED_TRACE(language);
        TLanguageScope scope(language);
        TLampSettings settings{1, 10, 38};
        TSettingForm settingForm(&owner, settings);
        ExpectTextsFit(settingForm);
        TVersionForm versionForm(&owner);
        ExpectTextsFit(versionForm);
        if (language == DesignLanguage) {
            EXPECT_EQ(settingForm.size(), QSize(259, 146));
            EXPECT_EQ(versionForm.size(), QSize(321, 107));
        } else if (language == PseudoLanguage) {
            EXPECT_GT(settingForm.width(), 259) << "the longer texts widen the dialog";
            EXPECT_GT(versionForm.width(), 321);
        }
    }
}

} // namespace
