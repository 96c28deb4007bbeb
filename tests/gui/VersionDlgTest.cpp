// The version dialog: its texts and picture, and a keyboard on which only
// the OK button acts.
#include "dialogs/VersionDlg.h"
#include "qthost/Resources.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QTest::qWaitForWindowActive counts a dialog as active while its owner still is.
bool WaitUntilActive(QWidget& window)
{
    return QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; });
}

class VersionFormTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests use FForm and FOk
    // without checking them for null.
    void SetUp() override
    {
        RegisterResources();
        FOwner.setGeometry(0, 0, 1920, 1080);
        FOwner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FOwner));
        FForm = std::make_unique<TVersionForm>(&FOwner);
        FForm->show();
        ASSERT_TRUE(WaitUntilActive(*FForm));
        FOk = FForm->findChild<QPushButton*>("OKBtn");
        ASSERT_NE(FOk, nullptr);
    }

    QString LabelText(const char* name) const
    {
        // A missing label reads as an empty text, so a renamed child fails the comparison instead
        // of crashing the test.
        const auto* label = FForm->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    // Declared before FForm so that it is destroyed after it. The other way round, an owner acting
    // as the form's Qt parent would delete the form and the unique_ptr would then delete it again.
    QWidget FOwner;
    std::unique_ptr<TVersionForm> FForm;
    // Borrowed: the button belongs to the form and lives as long as it does.
    QPushButton* FOk = nullptr;
};

TEST_F(VersionFormTest, ShowsPictureNameVersionAndCopyright)
{
    EXPECT_EQ(FForm->objectName(), "VersionForm");
    EXPECT_EQ(FForm->windowTitle(), "バージョン情報");
    EXPECT_EQ(FForm->size(), QSize(321, 107));
    EXPECT_EQ(FForm->minimumSize(), FForm->maximumSize());
    // The owner covers 0..1919 by 0..1079, so QRect's integer division puts its centre at (959,
    // 539), and the dialog's frame must share that point.
    EXPECT_EQ(FForm->frameGeometry().center(), FOwner.geometry().center());
    EXPECT_EQ(LabelText("Lversion"), "Vislamp Version 1.0");
    EXPECT_TRUE(LabelText("Lcopyright").startsWith("Copyright (C) "));
    const auto* picture = FForm->findChild<QLabel*>("Iapp");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->geometry(), QRect(12, 8, 48, 48));
    EXPECT_EQ(picture->pixmap().size(), QSize(48, 48));
    EXPECT_EQ(FOk->text(), "OK");
}

TEST_F(VersionFormTest, OkIsTheOnlyFocusableControl)
{
    EXPECT_EQ(QApplication::focusWidget(), FOk);
    QTest::keyClick(FOk, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), FOk);
}

TEST_F(VersionFormTest, EscDoesNotCloseButEnterAndClickDo)
{
    QTest::keyClick(FOk, Qt::Key_Escape);
    EXPECT_TRUE(FForm->isVisible());
    QTest::keyClick(FOk, Qt::Key_Return);
    EXPECT_FALSE(FForm->isVisible());

    // Closing has only hidden the form, so the same object and button serve again once the window
    // is active.
    FForm->show();
    ASSERT_TRUE(WaitUntilActive(*FForm));
    QTest::mouseClick(FOk, Qt::LeftButton);
    EXPECT_FALSE(FForm->isVisible());
}

} // namespace
