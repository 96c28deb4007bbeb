// The settings dialog: what it shows for a record, what OK, Cancel and the
// close box write back, the lamp-count box's commit rules and its keyboard.
#include "dialogs/SettingDlg.h"
#include "lightbar/Layout.h"
#include "qthost/HostDialogs.h"
#include "qthost/Resources.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// QTest::qWaitForWindowActive counts a dialog as active while its owner still is.
bool WaitUntilActive(QWidget& window)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

// Colour 2, which is the button Rblue, 20 lamps and room for at most 38. The numbers expected in
// the tests below follow from these.
constexpr TLampSettings Original{2, 20, 38};

class SettingFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterResources();
        // A known size and place for the owner, against which the centring of the dialog is
        // checked.
        FOwner.setGeometry(0, 0, 1920, 1080);
        FOwner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FOwner));
    }

    TSettingForm& Open(TLampSettings settings = Original)
    {
        // The form is given this member and writes to it on OK, so the tests read their results
        // here and not from the argument.
        FSettings = settings;
        // The new form is built before the previous one is destroyed. A reference returned by an
        // earlier Open is dead after this line.
        FForm = std::make_unique<TSettingForm>(&FOwner, FSettings);
        FForm->show();
        EXPECT_TRUE(WaitUntilActive(*FForm));
        return *FForm;
    }

    template <typename TWidget>
    TWidget& Child(const char* name)
    {
        auto* widget = FForm->findChild<TWidget*>(name);
        // Throwing makes a renamed or missing component fail the test with its name, where a null
        // pointer would crash the whole run.
        if (widget == nullptr)
            throw std::runtime_error(std::string("no component ") + name);
        return *widget;
    }

    void Click(const char* name) { QTest::mouseClick(&Child<QWidget>(name), Qt::LeftButton); }

    void TypeCount(const char* text)
    {
        auto& box = Child<QSpinBox>("Enumlamp");
        box.setFocus();
        // Selecting and deleting first means the typed text replaces the old count instead of
        // joining it. An empty text leaves the box empty, and nothing is committed here in either
        // case.
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClicks(&box, text);
    }

    QWidget FOwner;
    TLampSettings FSettings;
    // Declared last so that it is destroyed first, while the owner and the settings record it was
    // given still exist.
    std::unique_ptr<TSettingForm> FForm;
};

TEST_F(SettingFormTest, HasTheDescribedFormWithTheFocusOnOk)
{
    TSettingForm& form = Open();
    EXPECT_EQ(form.objectName(), "SettingForm");
    EXPECT_EQ(form.windowTitle(), "設定");
    EXPECT_EQ(form.size(), QSize(259, 146));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.font().pointSize(), 8);
    EXPECT_EQ(form.frameGeometry().center(), FOwner.geometry().center());
    EXPECT_EQ(QApplication::focusWidget(), &Child<QWidget>("BTNok"));
    EXPECT_EQ(Child<QWidget>("Enumlamp").geometry(), QRect(68, 83, 45, 21));
    EXPECT_EQ(Child<QLabel>("Lnumlamp").text(), "ランプの数");
    EXPECT_EQ(Child<QPushButton>("BTNok").text(), "OK(&O)");
    // Every row of the colour table has its picture: one left out would show a blank.
    for (const TLampColor& color : LampColors) {
        const std::string name = "I" + std::string(color.Name);
        EXPECT_EQ(Child<QLabel>(name.c_str()).pixmap().size(), QSize(40, 40)) << name;
    }
    for (const char* name : {"BTNok", "BTNcancel"}) {
        // QDialog sends Enter to a default button even when the focus is elsewhere. With both
        // properties off, Enter in the count box or on a radio button cannot close the dialog.
        EXPECT_FALSE(Child<QPushButton>(name).isDefault()) << name;
        EXPECT_FALSE(Child<QPushButton>(name).autoDefault()) << name;
    }
}

TEST_F(SettingFormTest, TabVisitsButtonsThenTheColourThenTheCount)
{
    // The radio buttons are one stop, at the checked one; the arrows move within them.
    Open();
    // Focus starts on BTNok, so the first Tab goes to BTNcancel. The list runs past one full round
    // to show that the order wraps, and ends on Rblue for the arrow key below.
    for (const char* name : {"BTNcancel", "Rblue", "Enumlamp", "BTNok", "BTNcancel", "Rblue"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_TRUE(Child<QRadioButton>("Rgreen").isChecked());
    Click("BTNok");
    EXPECT_EQ(FSettings.Color, 1);
}

TEST_F(SettingFormTest, ChecksTheRadioButtonOfTheColourAndNoneForAnUnknownOne)
{
    // Each colour of the table, and one past either end.
    for (int color = -1; color <= LampColorCount; ++color) {
        Open(TLampSettings{color, 20, 38});
        for (int button = 0; button < LampColorCount; ++button) {
            const std::string name = "R" + std::string(LampColors[std::size_t(button)].Name);
            // For -1 and for LampColorCount no button index matches, so each button must be
            // unchecked.
            EXPECT_EQ(Child<QRadioButton>(name.c_str()).isChecked(), button == color)
                << "colour " << color << ", " << name;
        }
    }
}

TEST_F(SettingFormTest, CountBoxRunsFromFiveToTheMaximumAndStartsAtTheSmallerCount)
{
    // The count 50 exceeds the maximum 38, so the box opens at 38.
    Open(TLampSettings{1, 50, 38});
    auto& box = Child<QSpinBox>("Enumlamp");
    EXPECT_EQ(box.minimum(), 5);
    EXPECT_EQ(box.maximum(), 38);
    EXPECT_EQ(box.value(), 38);
}

TEST_F(SettingFormTest, OkWithoutChangesLeavesTheRecordAsItWas)
{
    TSettingForm& form = Open();
    Click("BTNok");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(FSettings, Original);
}

TEST_F(SettingFormTest, OkStoresTheChosenColourAndCount)
{
    Open();
    Click("Rgreen");
    TypeCount("12");
    Click("BTNok");
    EXPECT_EQ(FSettings, (TLampSettings{1, 12, 38}));
}

TEST_F(SettingFormTest, ThePicturesDoNotSelectAColour)
{
    Open();
    Click("Iorange");
    Click("BTNok");
    // Still the colour from Original, although the picture of another one was clicked.
    EXPECT_EQ(FSettings.Color, 2);
}

TEST_F(SettingFormTest, CancelAndTheCloseBoxWriteNothingBack)
{
    for (const bool byCloseBox : {false, true}) {
        SCOPED_TRACE(byCloseBox ? "close box" : "Cancel");
        // Opening again resets the record to Original, so the second round does not depend on what
        // the first one left.
        TSettingForm& form = Open();
        Click("Rgreen");
        TypeCount("12");
        if (byCloseBox)
            form.close();
        else
            Click("BTNcancel");
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Rejected);
        EXPECT_EQ(FSettings, Original);
    }
}

TEST_F(SettingFormTest, TypedCountIsStoredOnlyWhenInRange)
{
    // Clicking OK takes the focus from the box; its mnemonic leaves the text uncommitted.
    const struct {
        const char* Typed;
        // A count out of range falls back to the 20 the dialog opened with and is not moved to the
        // nearest limit: 39 gives 20, not 38, and 4 gives 20, not 5.
        int Stored;
    } cases[] = {{"12", 12}, {"38", 38}, {"5", 5}, {"99", 20}, {"39", 20}, {"4", 20}, {"", 20}, {"123456", 20}};
    for (const bool byMnemonic : {false, true}) {
        for (const auto& test : cases) {
            Open();
            TypeCount(test.Typed);
            if (byMnemonic)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
            else
                Click("BTNok");
            // A mnemonic animates the click, which lands a moment later.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !FForm->isVisible(); }));
            EXPECT_EQ(FSettings.Count, test.Stored) << "typed \"" << test.Typed << "\", by mnemonic " << byMnemonic;
        }
    }
}

TEST_F(SettingFormTest, EscDoesNothingWhereverTheFocusIs)
{
    TSettingForm& form = Open();
    for (const char* name : {"BTNok", "BTNcancel", "Rblue", "Enumlamp"}) {
        Child<QWidget>(name).setFocus();
        // QDialog normally rejects on Escape, so the form has to suppress this for each kind of
        // control that can hold the focus.
        QTest::keyClick(&Child<QWidget>(name), Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible()) << name;
    }
    Click("BTNok");
    EXPECT_EQ(FSettings, Original);
}

TEST_F(SettingFormTest, EnterPressesTheFocusedButtonOnly)
{
    TSettingForm& form = Open();
    Click("Rgreen");
    for (const char* name : {"Rorange", "Enumlamp"}) {
        Child<QWidget>(name).setFocus();
        QTest::keyClick(&Child<QWidget>(name), Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << name;
    }
    Child<QWidget>("BTNcancel").setFocus();
    // The Enter key of the keypad has its own key code and must press the button just as Return
    // does. The green chosen above is then discarded with the cancel.
    QTest::keyClick(&Child<QWidget>("BTNcancel"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(FSettings, Original);

    Open();
    Click("Rgreen");
    Child<QWidget>("BTNok").setFocus();
    QTest::keyClick(&Child<QWidget>("BTNok"), Qt::Key_Return);
    // Read through FForm, because the reference form still names the first dialog, which the
    // second Open destroyed.
    EXPECT_EQ(FForm->result(), QDialog::Accepted);
    EXPECT_EQ(FSettings.Color, 1);
}

// Finds the dialog by object name, since RunSettingsDialog does not hand out its form. Returns
// null while none is showing, which callers use both to wait for it and to confirm that it has
// gone.
QWidget* VisibleTopLevel(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// The host's entry point: modal, active (so it has the keyboard), and true only on OK.
TEST_F(SettingFormTest, HostRunsTheFormModallyAndReportsOk)
{
    for (const char* button : {"BTNok", "BTNcancel"}) {
        SCOPED_TRACE(button);
        TLampSettings settings = Original;
        bool activeAndModal = false;
        // Queued before the call that blocks, so that it runs inside the dialog's modal loop and
        // can work the controls from there.
        QTimer::singleShot(0, [&] {
            QWidget* form = nullptr;
            (void)QTest::qWaitFor([&] {
                return (form = VisibleTopLevel("SettingForm")) != nullptr && QApplication::activeWindow() == form;
            });
            if (form == nullptr)
                return;
            // Must be read before the clicks, because the chosen button closes the dialog and ends
            // both states.
            activeAndModal = QApplication::activeWindow() == form && QApplication::activeModalWidget() == form;
            QTest::mouseClick(form->findChild<QRadioButton*>("Rgreen"), Qt::LeftButton);
            QTest::mouseClick(form->findChild<QPushButton*>(button), Qt::LeftButton);
            // Never leave the modal loop running when a click went astray.
            if (form->isVisible())
                form->close();
        });
        const bool confirmed = RunSettingsDialog(&FOwner, settings);
        EXPECT_TRUE(activeAndModal);
        EXPECT_EQ(confirmed, std::string(button) == "BTNok");
        // Green is chosen in both rounds, so the cancelled one shows that the caller's record
        // keeps its colour.
        EXPECT_EQ(settings.Color, confirmed ? 1 : Original.Color);
        EXPECT_EQ(VisibleTopLevel("SettingForm"), nullptr);
    }
}

} // namespace
